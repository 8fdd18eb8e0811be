#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/player/shipFixture.h"

namespace {

const char* kStationLevel =
    "FieldSize = {40, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Pos = {30, 30, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 2, Pos = {-30, 30, 0}, Radius = 0.5, Energy = 20},\n"
    "}\n";

}  // namespace

TEST_F(ShipTest, ThePadAimTurnsTheStationFastFarAndSlowNear) {
    play(kStationLevel);
    auto& home = static_cast<gaObjectStation&>(object("Home"));
    step(31);
    // 90 degrees from the nose: the full pad rate, 2.4434610 rad/s.
    pad().sticks[0] = elVec2{1.0f, 0.0f};
    step();
    EXPECT_NEAR(ship().getHeading(), 2.4434610f / 30.0f, 1e-4f);
    EXPECT_TRUE(ship().stationTurning);
    // Near the target the rate falls toward 0.17453293 rad/s.
    ship().setHeading(1.5707964f - 0.01f);
    step();
    EXPECT_NEAR(ship().getHeading(),
                1.5707964f - 0.01f +
                    (0.17453293f + (2.4434610f - 0.17453293f) * 0.01f / 0.7853982f) / 30.0f,
                1e-4f);
    ASSERT_TRUE(stepUntil([&] { return !ship().stationTurning; }, 30));
    EXPECT_NEAR(ship().getHeading(), 1.5707964f, 1e-4f);
    // The station turns with the aim and the ship sits on its rim along it.
    EXPECT_NEAR(home.getFacing().x, 1.0f, 1e-4f);
    EXPECT_NEAR(ship().position.x, 2.0f, 1e-3f);
    pad().sticks[0] = elVec2{0.0f, 0.0f};
    pressPad(gaInputManager::kPadA);
    step(30);
    EXPECT_EQ(ship().state, gaShip::kFlying);
    EXPECT_GT(ship().velocity.x, 2.8f);
    EXPECT_NEAR(ship().velocity.y, 0.0f, 1e-3f);
}

TEST_F(ShipTest, DragAndReleaseLaunchesAndTwoFingersCancel) {
    play(kStationLevel);
    step(31);
    // Two touches (a turn of the wheel; the right button gives three, which ask for the pause)
    // cancel the drag: the release launches nothing.
    mouse().down = {elInputCode::mouseLeft};
    step(3);
    mouse().wheel = 1;
    step();
    mouse().wheel = 0;
    EXPECT_TRUE(ship().multiTouch);
    mouse().down.clear();
    step(2);
    EXPECT_EQ(ship().state, gaShip::kDocked);
    // A drag and its release launch the ship.
    mouse().down = {elInputCode::mouseLeft};
    step(5);
    mouse().down.clear();
    step();
    EXPECT_EQ(ship().state, gaShip::kLaunching);
    EXPECT_EQ(events(), (std::vector<std::string>{"launched"}));
}
