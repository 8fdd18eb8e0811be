#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/frontend/gaSaveGameManager.h"
#include "tests/game/player/shipFixture.h"

namespace {

// A launch station, a second station to refuel at, a hot sun, a deadly rock, a wide planet and a
// belt, far enough apart that a test puts the ship where it wants it.
const char* kHazardLevel =
    "FieldSize = {60, 60}\nShieldRestoreRate = 6\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 3, Name = 'Depot', Pos = {-30, 0, 0}, Radius = 1, OuterRadius = 4},\n"
    "  {Type = 0, Name = 'Sun', Pos = {30, 0, 0}, Radius = 2, HeatRadius = 12, Energy = 90,\n"
    "   ExpendRate = 0, ShieldMaxDecrement = 40, ShieldMinDecrement = 10},\n"
    "  {Type = 1, Name = 'Rock', Pos = {0, 30, 0}, Radius = 1, KillPlayer = true},\n"
    "  {Type = 1, Name = 'Moon', Pos = {-30, 30, 0}, Radius = 1, Mass = 5},\n"
    "  {Type = 10, Name = 'Wide', Pos = {30, 30, 0}, Radius = 1, Mass = 5},\n"
    "  {Type = 4, Name = 'Belt', Pos = {0, -40, 0}, InnerRadius = 4, OuterRadius = 8, Seed = 3,\n"
    "   NumAsteroidsToCreate = 40},\n"
    "  {Type = 2, Pos = {50, 50, 0}, Radius = 0.5, Energy = 20},\n"
    "}\n";

}  // namespace

class ShipHazardTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        play(kHazardLevel);
        launchWithPad();
        step(30);
        ASSERT_EQ(ship().state, gaShip::kFlying);
    }
    // Puts the ship in flight at a place with a velocity.
    void place(const elVec3& at, const elVec3& velocity) {
        ship().position = ship().previousPosition = at;
        ship().velocity = velocity;
        ship().speedCap = std::max(3.0f, velocity.length());
    }
};

TEST_F(ShipHazardTest, TheFirstUpdateAfterAResetClampsTheShieldTo100) {
    ship().resetForAttempt(true);
    EXPECT_FLOAT_EQ(ship().getShield(), 200.0f);
    step();
    EXPECT_FLOAT_EQ(ship().getShield(), 100.0f);
}

TEST_F(ShipHazardTest, OrbitingAStationRefuels) {
    ship().fuel = 0.9f;
    // Along the depot's ring, so that its gravity captures the ship.
    place(elVec3(-30.0f, 3.0f, 0.0f), elVec3(3.0f, 0.0f, 0.0f));
    step();
    ASSERT_EQ(ship().attachedTo, &object("Depot"));
    // 0.1 fuel at 0.15 per second: 0.667 s, 20 steps.
    ASSERT_TRUE(stepUntil([&] { return ship().getFuel() >= 1.0f; }, 30));
    EXPECT_NEAR(ship().fuelRefilled, 0.1f, 1e-4f);
    EXPECT_FALSE(ship().refuelSoundOn);
    EXPECT_LT(ship().orbitRadius, 3.0f);
    // The world emptied for another level leaves the ship no pointer to the station it orbited.
    world().clear();
    EXPECT_EQ(ship().attachedTo, nullptr);
    ship().resetForAttempt(true);
    EXPECT_EQ(ship().state, gaShip::kFlying);
}

TEST_F(ShipHazardTest, TheHeatOfAVisibleSunDrainsTheShieldAndItRecoversOutside) {
    // The drain runs from 40 per second at the sun's surface to 10 at its heat radius.
    place(elVec3(30.0f, 2.6f, 0.0f), elVec3());
    step();
    const float full = ship().getShield();
    step();
    const gaObjectSun& hot = sun(0);
    const float t = (2.6f - hot.radius) / (hot.heatRadius - hot.radius);
    EXPECT_NEAR(full - ship().getShield(), (40.0f + t * (10.0f - 40.0f)) / 30.0f, 1e-3f);
    EXPECT_TRUE(ship().heatSoundOn);
    EXPECT_GT(ship().damageTaken, 1.0f);
    // Out of the heat the level's restore rate brings it back.
    place(elVec3(0.0f, 10.0f, 0.0f), elVec3());
    ship().shield = 50.0f;
    step();
    const float low = ship().getShield();
    step(30);
    EXPECT_NEAR(ship().getShield(), low + 6.0f, 0.3f);
    EXPECT_FALSE(ship().heatSoundOn);
}

TEST_F(ShipHazardTest, EachCauseOfDeathExplodesTheShip) {
    struct Case {
        const char* what;
        elVec3 at;
        float fuel;
        float shield;
    };
    const Case cases[] = {
        {"sun", elVec3(30.0f, 2.4f, 0.0f), 1.0f, 100.0f},
        {"deadly rock", elVec3(0.0f, 31.2f, 0.0f), 1.0f, 100.0f},
        {"shield", elVec3(30.0f, 3.0f, 0.0f), 1.0f, 0.5f},
        {"asteroid", elVec3(), 1.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        elVec3 at = c.at;
        if (std::string(c.what) == "asteroid") {
            auto& belt = dynamic_cast<gaAsteroidBelt&>(object("Belt"));
            ASSERT_FALSE(belt.asteroids.empty());
            at = belt.asteroids[0]->position;
        }
        place(at, elVec3());
        ship().shield = c.shield;
        ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kExploding; }, 3));
        // 1.5 s later the death resolves: without "playerDied" the level is failed.
        step(46);
        EXPECT_EQ(ship().state, gaShip::kOut);
        EXPECT_EQ(world().getFinishReason(), 6);
    }
}

TEST_F(ShipHazardTest, BouncesPushTheShipBackAlongTheNormal) {
    // Head-on into a plain body: the push cancels the approach.
    place(elVec3(-30.0f, 28.7f, 0.0f), elVec3(0.0f, 3.0f, 0.0f));
    ship().touch(object("Moon"), false);
    EXPECT_NEAR(ship().velocity.length(), 0.0f, 1e-5f);
    EXPECT_NEAR(ship().position.y, 30.0f - 1.4f, 1e-5f);
    // A wide body sends it back reflected, 2 faster.
    place(elVec3(30.0f, 28.7f, 0.0f), elVec3(0.0f, 3.0f, 0.0f));
    ship().touch(object("Wide"), false);
    EXPECT_NEAR(ship().velocity.y, -5.0f, 1e-5f);
    // Launching into a sun is survived; flying into it is not.
    ship().state = gaShip::kLaunching;
    place(elVec3(30.0f, 2.4f, 0.0f), elVec3());
    ship().touch(*world().suns[0], false);
    EXPECT_EQ(ship().state, gaShip::kLaunching);
}

TEST_F(ShipHazardTest, FlyingIntoAPlanetOrAStationStopsTheShipAtItsSurface) {
    // Through the world's own contact pass: a ship that has flown into a body is put back on its
    // surface and its approach cancelled; it lives on.
    for (const char* name : {"Moon", "Depot"}) {
        SCOPED_TRACE(name);
        gaLevelObject& body = object(name);
        const float contact = body.getRadius() + ship().getRadius();
        place(body.position - elVec3(0.0f, contact - 0.1f, 0.0f), elVec3(0.0f, 3.0f, 0.0f));
        step();
        EXPECT_EQ(ship().state, gaShip::kFlying);
        EXPECT_NEAR(elVec3::distance(ship().position, body.position), contact, 1e-4f);
        // Nothing is left of the approach; a body's pull may still ease the ship round it.
        const elVec3 inward = (body.position - ship().position).normalisedSafe();
        EXPECT_LT(elVec3::dot(ship().velocity, inward), 1e-3f);
    }
}

TEST_F(ShipHazardTest, PlayerDiedDecidesWhatADeathDoes) {
    // "killPlayer" resolves at once; a script that answers false keeps the level going.
    const std::string hook = "function playerDied() return false end";
    ASSERT_TRUE(
        gaLevelScriptHost::instance()->getContext()->runBuffer(hook.c_str(), hook.size(), "hook"));
    ship().die(false, false, true);
    step(46);
    EXPECT_EQ(ship().state, gaShip::kOut);
    EXPECT_EQ(world().endState, 0);
    // A pending respawn keeps the sooner time.
    ship().setDelayedRespawn(false, nullptr, 1.0f);
    ship().setDelayedRespawn(false, nullptr, 3.0f);
    EXPECT_FLOAT_EQ(ship().getRespawnTimer(), 1.0f);
    // Respawning at an object puts the ship in flight where that object started.
    ship().setDelayedRespawn(false, &object("Moon"), 0.5f);
    step(16);
    EXPECT_EQ(ship().state, gaShip::kFlying);
    EXPECT_NEAR(ship().position.y, 30.0f, 1e-4f);
    EXPECT_EQ(events().back(), "respawned");
}

TEST_F(ShipHazardTest, LowFuelAndShieldWarnWithHysteresis) {
    ship().fuel = 0.25f;
    step();
    EXPECT_TRUE(ship().fuelWarning);
    EXPECT_TRUE(gaSaveGameManager::instance()->getStats().lowFuelTutorialShown);
    ship().fuel = 0.32f;
    step();
    EXPECT_TRUE(ship().fuelWarning);
    ship().fuel = 0.36f;
    step();
    EXPECT_FALSE(ship().fuelWarning);
    EXPECT_FLOAT_EQ(ship().fuelWarningTime, 2.0f);
}

TEST(ShipPoints, ResultsAgainstTheTargets) {
    struct Case {
        float value;
        float targets[3];
        int32_t points;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {45.0f, {30.0f, 60.0f, 90.0f}, 1100},
        {0.0f, {30.0f, 60.0f, 90.0f}, 3600},
        {90.0f, {30.0f, 60.0f, 90.0f}, 100},
        {500.0f, {30.0f, 60.0f, 90.0f}, 100},
        // Unset targets and equal targets have no span: their terms count nothing.
        {45.0f, {-1.0f, -1.0f, -1.0f}, 100},
        {20.0f, {30.0f, 30.0f, 30.0f}, 766},
        {nan, {30.0f, 60.0f, 90.0f}, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gaShip::pointsFor(c.value, c.targets), c.points) << c.value;
    }
}
