#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/player/shipFixture.h"

namespace {

// A station facing +y at the origin's south and nothing else to meet for a while.
const char* kOpenLevel =
    "FieldSize = {40, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, OuterRadius = 3,\n"
    "   LaunchPosition = true},\n"
    "  {Type = 0, Pos = {30, 30, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 2, Pos = {-30, 30, 0}, Radius = 0.5, Energy = 20},\n"
    "}\n";

}  // namespace

TEST_F(ShipTest, HeadingsGiveTheNoseAndTurnTheShortWay) {
    play(kOpenLevel);
    ship().setHeading(0.0f);
    EXPECT_NEAR(ship().transform.rows[2].y, 1.0f, 1e-6f);
    ship().setHeading(1.5707964f);
    EXPECT_NEAR(ship().transform.rows[2].x, 1.0f, 1e-6f);
    EXPECT_NEAR(ship().getHeading(), 1.5707964f, 1e-6f);
}

TEST_F(ShipTest, TheLaunchTakes23StepsAndEndsAtTheSpeedFloor) {
    play(kOpenLevel);
    EXPECT_FLOAT_EQ(ship().position.y, -10.0f + 1.5f + 0.4f + 0.1f);
    // The aim lock holds the first second: A does nothing yet.
    step(5);
    pressPad(gaInputManager::kPadA);
    step();
    EXPECT_EQ(ship().state, gaShip::kDocked);
    launchWithPad();
    EXPECT_EQ(ship().state, gaShip::kLaunching);
    EXPECT_FALSE(world().timerStopped);
    int steps = 0;
    while (ship().state == gaShip::kLaunching && steps < 100) {
        step();
        ++steps;
    }
    EXPECT_EQ(steps, 23);
    EXPECT_NEAR(ship().velocity.y, 2.875f, 1e-4f);
    EXPECT_NEAR(ship().speedCap, 2.875f, 1e-4f);
    EXPECT_FLOAT_EQ(ship().getFuel(), 1.0f);
    step();
    EXPECT_FLOAT_EQ(ship().speedCap, 3.0f);
}

TEST_F(ShipTest, ABoostAddsHalfAUnitOverHalfASecondForOnePercentOfFuel) {
    play(kOpenLevel);
    launchWithPad();
    step(40);
    ship().velocity = elVec3(0.0f, 1.0f, 0.0f);
    ship().speedCap = 3.0f;
    ship().boost(elVec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(ship().impulses[0].strength, 0.5f);
    std::vector<float> pushes;
    while (!ship().impulses.empty() && pushes.size() < 20) {
        const float before = ship().velocity.x;
        step();
        pushes.push_back(ship().velocity.x - before);
    }
    EXPECT_TRUE(ship().impulses.empty());
    EXPECT_NEAR(ship().velocity.x, 0.5f, 1e-4f);
    // Fifteen steps of a sine's rise: the push is strongest as the impulse starts.
    ASSERT_EQ(pushes.size(), 15u);
    EXPECT_GT(pushes.front(), 10.0f * pushes.back());
    EXPECT_NEAR(ship().getFuel(), 0.99f, 1e-5f);
    EXPECT_NEAR(ship().fuelUsed, 1.0f, 1e-3f);
}

TEST_F(ShipTest, BoostCostAndStrengthDependOnFuelAndTheTowedPlasma) {
    play(kOpenLevel);
    launchWithPad();
    step(30);
    // Infinite fuel burns nothing.
    ship().setInfiniteFuel(true);
    ship().boost(elVec3(1.0f, 0.0f, 0.0f));
    step(16);
    EXPECT_FLOAT_EQ(ship().getFuel(), 1.0f);
    EXPECT_FLOAT_EQ(ship().fuelUsed, 0.0f);
    // A heavy plasma lowers the floor of the cap and the push.
    gaObjectPlasma& heavy = static_cast<gaObjectPlasma&>(*world().objects[2]);
    heavy.mass = 2.0f;
    ship().collectPlasma(&heavy, false);
    EXPECT_FLOAT_EQ(ship().boostStrengthBase(), 0.5f);
    ship().boost(elVec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(ship().impulses.back().strength, 0.5f / 3.0f * 0.5f);
    // The last fuel burns inside an impulse and the ship dies in that step.
    ship().setInfiniteFuel(false);
    ship().fuel = 0.005f;
    step(16);
    EXPECT_EQ(ship().state, gaShip::kExploding);
}

TEST_F(ShipTest, SpeedAboveTheCruiseCapDecaysAtThreePerSecond) {
    play(kOpenLevel);
    launchWithPad();
    step(30);
    ship().velocity = elVec3(0.0f, 6.0f, 0.0f);
    ship().speedCap = 6.0f;
    step(6);
    EXPECT_NEAR(ship().speedCap, 5.4f, 1e-3f);
    EXPECT_NEAR(ship().velocity.length(), ship().speedCap, 1e-3f);
    step(30);
    EXPECT_NEAR(ship().speedCap, 4.8f, 1e-4f);
    EXPECT_NEAR(ship().velocity.length(), 4.8f, 1e-3f);
}

TEST_F(ShipTest, TheFieldsEdgePushesTheShipBack) {
    play(kOpenLevel);
    launchWithPad();
    step(30);
    ship().position = elVec3(39.8f, 0.0f, 0.0f);
    ship().velocity = elVec3(3.0f, 0.0f, 0.0f);
    step();
    EXPECT_NEAR(ship().velocity.x, 3.0f - 5.0f / 30.0f, 1e-4f);
    // The ship strikes the right wall, which shows beside it; the far wall stays unseen.
    const gaFieldWalls& walls = ship().getWalls();
    EXPECT_EQ(walls.getImpactWall(), 1);
    EXPECT_GT(walls.getWall(1)->alpha, 200);
    EXPECT_EQ(walls.getWall(0)->alpha, 0);
}

TEST_F(ShipTest, HoldingThrustBoostsEverySixthStep) {
    play(kOpenLevel);
    launchWithPad();
    step(30);
    pad().sticks[0] = elVec2{1.0f, 0.0f};
    pad().down = gaInputManager::kPadA;
    std::vector<int> boosts;
    for (int i = 0; i < 14; ++i) {
        step();
        // A boost this step has just set the boost timer to 2.5.
        if (ship().boostTime > 2.45f) boosts.push_back(i);
    }
    EXPECT_EQ(boosts, (std::vector<int>{0, 6, 12}));
    // With boosting forbidden nothing boosts and the arrow stays hidden.
    ship().allowBoosting(false);
    ship().impulses.clear();
    step(10);
    EXPECT_TRUE(ship().impulses.empty());
    EXPECT_FLOAT_EQ(ship().arrowTargetAlpha, 0.0f);
}

TEST_F(ShipTest, ALevelWithoutALaunchStationFliesFromItsSpawnAndRunsItsClock) {
    play(
        "FieldSize = {30, 20}\nSpawnLocation = {2, 3}\nobjects = {\n"
        "{Type = 0, Pos = {10, 5, 0}, Radius = 3, Energy = 90, ExpendRate = 0},\n"
        "{Type = 2, Pos = {-20, 10, 0}, Radius = 0.5, Energy = 20}}\n");
    EXPECT_EQ(ship().state, gaShip::kFlying);
    EXPECT_FLOAT_EQ(ship().position.x, 2.0f);
    EXPECT_FLOAT_EQ(ship().position.y, 3.0f);
    step(30);
    EXPECT_FALSE(world().timerStopped);
    EXPECT_GT(world().levelTime, 0.9f);
}

// The ship is caught into an orbit within a body's capture radius: a dwarf planet's
// "OrbitRadius", anything else's outer radius. Other objects are always caught within the outer
// radius, so a packet running along the dwarf's orbit radius flies on.
TEST_F(ShipTest, TheShipIsCaughtWithinTheCaptureRadius) {
    play(
        "FieldSize = {40, 40}\nobjects = {\n"
        "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
        "{Type = 0, Pos = {30, 30, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n"
        "{Type = 1, Name = 'Dwarf', Resource = 'BE/Planets/Dwarf/Dwarf', Pos = {-15, 10, 0},\n"
        " Radius = 1, OuterRadius = 3, OrbitRadius = 6, Mass = 5},\n"
        "{Type = 1, Name = 'Plain', Pos = {15, 10, 0}, Radius = 1, OuterRadius = 3, Mass = 5},\n"
        "{Type = 2, Name = 'Loose', Pos = {-10, 10, 0}, Velocity = {0, 3, 0}, Radius = 0.5,\n"
        " Energy = 20}}\n");
    step();
    EXPECT_EQ(object("Loose").attachedTo, nullptr);
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kFlying; }, 60));
    const struct {
        const char* body;
        float distance;
        bool caught;
    } cases[] = {
        {"Dwarf", 5.0f, true},
        {"Dwarf", 6.5f, false},
        {"Plain", 2.5f, true},
        {"Plain", 5.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " at " + std::to_string(c.distance));
        ship().leaveOrbit();
        ship().captureCooldown = 0.0f;
        // Running along the body's circle at that distance.
        const elVec3 at = object(c.body).position + elVec3(c.distance, 0.0f, 0.0f);
        ship().position = ship().previousPosition = at;
        ship().velocity = elVec3(0.0f, 3.0f, 0.0f);
        step();
        EXPECT_EQ(ship().attachedTo == &object(c.body), c.caught);
    }
}
