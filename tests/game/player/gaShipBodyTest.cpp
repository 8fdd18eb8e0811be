#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysWorld.h"
#include "tests/game/player/shipFixture.h"
#include "tests/game/world/barBodyFile.h"

namespace {

// A bar-shaped rock (6 long along x and 1 thick at radius 1), a round rock without a physics
// file and one whose file is damaged, far apart; a sun and a plasma keep the level going.
const char* kBodyLevel =
    "FieldSize = {60, 60}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'Sun', Pos = {40, -30, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 1, Name = 'Bar', Pos = {0, 30, 0}, Radius = 1, Mass = 5, Resource = 'Rocks/Bar'},\n"
    "  {Type = 1, Name = 'Ball', Pos = {-30, 30, 0}, Radius = 1, Mass = 5},\n"
    "  {Type = 1, Name = 'Junk', Pos = {30, 30, 0}, Radius = 1, Mass = 5,\n"
    "   Resource = 'Rocks/Junk'},\n"
    "  {Type = 2, Pos = {50, 50, 0}, Radius = 0.5, Energy = 20},\n"
    "}\n";

}  // namespace

class ShipBodyTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        files.add("graphics/rocks/bar.bullet", barBodyFile());
        files.add("graphics/rocks/junk.bullet", std::string(300, '\x7f'));
        play(kBodyLevel);
        launchWithPad();
        step(30);
        ASSERT_EQ(ship().state, gaShip::kFlying);
    }
    // Puts the ship in flight there, its body with it.
    void place(const elVec3& at, const elVec3& velocity) {
        ship().position = ship().previousPosition = at;
        ship().transform.translation() = at;
        ship().velocity = velocity;
        ship().placePhysicsBody();
    }

    elPhysWorld physics{1.0f / 30.0f};
};

// The ship's body is a sphere of its radius that goes where the ship goes, for the level.
TEST_F(ShipBodyTest, TheShipCarriesASphereOfItsRadius) {
    ASSERT_NE(ship().physicsBody, nullptr);
    const elVec3 size = ship().physicsBody->localBoundsSize();
    EXPECT_NEAR(size.x, 0.8f, 1e-3f);
    EXPECT_NEAR(size.z, 0.8f, 1e-3f);
    step(5);
    const elVec3 at = ship().physicsBody->transform().translation();
    EXPECT_NEAR(elVec3::distance(at, ship().position), 0.0f, 1e-5f);
    ASSERT_NE(object("Bar").physicsBody, nullptr);
    EXPECT_EQ(object("Ball").physicsBody, nullptr);
    EXPECT_EQ(object("Junk").physicsBody, nullptr);
    ship().releaseVisuals();
    EXPECT_EQ(ship().physicsBody, nullptr);
}

// Against a body of its own shape the ship touches where the shapes meet, which for the bar is
// farther out along its length and closer in across it than the radii say; a rock without a
// body, or whose physics file gave none, is touched by distance.
TEST_F(ShipBodyTest, TouchesFollowTheShapeWhenBothHaveBodies) {
    struct Case {
        const char* rock;
        elVec3 offset;
        bool touches;
    };
    const Case cases[] = {
        {"Bar", {2.5f, 0.0f, 0.0f}, true},    // near its end: beyond the radii, on the bar
        {"Bar", {-3.2f, 0.0f, 0.0f}, true},   // the other end
        {"Bar", {0.0f, 1.2f, 0.0f}, false},   // across it: within the radii, off the bar
        {"Bar", {3.6f, 0.0f, 0.0f}, false},   // past its end
        {"Bar", {0.0f, 0.85f, 0.0f}, true},   // on its side
        {"Ball", {0.0f, 1.2f, 0.0f}, true},   // by distance
        {"Ball", {2.5f, 0.0f, 0.0f}, false},  //
        {"Junk", {0.0f, 1.2f, 0.0f}, true},   // a damaged file leaves the distance test
        {"Junk", {2.5f, 0.0f, 0.0f}, false},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rock) + " at " + std::to_string(c.offset.x) + ", " +
                     std::to_string(c.offset.y));
        gaLevelObject& rock = object(c.rock);
        place(rock.position + c.offset, elVec3());
        EXPECT_EQ(ship().touches(rock), c.touches);
    }
}

// Through the world's own pass: flying at the bar's end the ship is stopped where it meets the
// bar, not pulled in to the radii's distance; flying at its side it comes closer than the radii
// before it meets it.
TEST_F(ShipBodyTest, TheWorldsPassBouncesTheShipOffTheShape) {
    const elVec3 bar = object("Bar").position;
    place(bar + elVec3(2.5f, 0.0f, 0.0f), elVec3(-3.0f, 0.0f, 0.0f));
    step();
    EXPECT_EQ(ship().state, gaShip::kFlying);
    EXPECT_NEAR(ship().position.x - bar.x, 2.4f, 0.02f);
    EXPECT_GT(ship().velocity.x, -1e-3f);

    place(bar - elVec3(0.0f, 1.3f, 0.0f), elVec3(0.0f, 3.0f, 0.0f));
    step();
    EXPECT_NEAR(ship().velocity.y, 3.0f, 0.05f);
    EXPECT_GT(ship().position.y, bar.y - 1.25f);
    // It meets the side a few steps on and is stopped outside the bar.
    ASSERT_TRUE(stepUntil([&] { return ship().velocity.y < 1.0f; }, 10));
    EXPECT_GE(bar.y - ship().position.y, 0.9f);
    EXPECT_EQ(ship().state, gaShip::kFlying);
}
