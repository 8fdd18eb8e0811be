#include <gtest/gtest.h>

#include "tests/game/player/shipFixture.h"

namespace {

const char* kPointerLevel =
    "FieldSize = {40, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'Sun', Pos = {8, 4, 0}, Radius = 2, Energy = 50, ExpendRate = 0},\n"
    "  {Type = 2, Name = 'P', Pos = {-15, 15, 0}, Radius = 0.5, Energy = 20},\n"
    "  {Type = 2, Pos = {15, 15, 0}, Radius = 0.5, Energy = 30},\n"
    "}\n";

}  // namespace

// The mouse through the main view's camera: points on the screen reach the level's plane.
class ShipPointerTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        useScreen();
        play(kPointerLevel);
    }
};

TEST_F(ShipPointerTest, ADragAimsTheStationLikeASlingAndTheReleaseLaunches) {
    struct Case {
        int32_t inverted;
        float expectedX;
    };
    // The ship leaves away from the dragged point, or toward it with inverted thrust.
    for (const Case c : {Case{0, -1.0f}, Case{1, 1.0f}}) {
        SCOPED_TRACE(c.inverted);
        TearDown();
        SetUp();
        input().invertThrust = c.inverted;
        step(31);
        const elVec3 home = object("Home").position;
        for (int i = 0; i < 20; ++i) {
            touchAt(home + elVec3(5.0f, 0.0f, 0.0f));
            step();
        }
        EXPECT_TRUE(input().touches.size() == 1);
        EXPECT_NEAR(ship().transform.rows[2].x, c.expectedX, 0.02f);
        EXPECT_EQ(ship().state, gaShip::kDocked);
        releaseTouch();
        step();
        ASSERT_EQ(ship().state, gaShip::kLaunching);
        step(25);
        EXPECT_NEAR(ship().velocity.normalisedSafe().x, c.expectedX, 0.02f);
    }
}

TEST_F(ShipPointerTest, AClickBoostsAwayAndAClickOnASunFiresTheTowedPlasma) {
    launchWithPad();
    step(30);
    ASSERT_EQ(ship().state, gaShip::kFlying);
    // A click on empty space beside the ship boosts it away from the point.
    touchAt(ship().position + elVec3(4.0f, 0.0f, 0.0f));
    step();
    ASSERT_EQ(ship().impulses.size(), 1u);
    EXPECT_NEAR(ship().impulses[0].direction.x, -1.0f, 0.02f);
    releaseTouch();
    step(20);
    ASSERT_TRUE(ship().impulses.empty());

    // Towing plasma, a click on the sun fires it there and boosts nothing.
    ship().collectPlasma(&plasma("P"), true);
    step();
    touchAt(sun(0).position);
    step();
    EXPECT_EQ(events().back(), "fired");
    EXPECT_EQ(plasma("P").plasmaState, gaObjectPlasma::kFired);
    const elVec3 towards = (sun(0).position - ship().position).normalisedSafe();
    EXPECT_GT(elVec3::dot(plasma("P").velocity.normalisedSafe(), towards), 0.98f);
    EXPECT_TRUE(ship().impulses.empty());
    // Held on, the press boosts nothing for 0.75 s.
    step(20);
    EXPECT_TRUE(ship().impulses.empty());
    step(5);
    EXPECT_FALSE(ship().impulses.empty());
}
