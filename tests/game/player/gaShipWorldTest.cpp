#include <gtest/gtest.h>

#include "game/core/gaShipStatus.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/world/gaObjectMine.h"
#include "game/world/gaWorldShip.h"
#include "tests/game/player/shipFixture.h"

namespace {

// A launch station, a hot sun that pulls nothing beyond its surface, a small planet that can
// shade the ship from it, a quick mine and a belt of breakable rocks, all far enough apart that a
// test puts the ship where it wants it.
const char* kWorldLevel =
    "FieldSize = {60, 60}\nShieldRestoreRate = 6\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'Sun', Pos = {30, 0, 0}, Radius = 2, OuterRadius = 2.5, HeatRadius = 12,\n"
    "   Energy = 90, ExpendRate = 0, ShieldMaxDecrement = 40, ShieldMinDecrement = 10,\n"
    "   Flare = {MaxDistance = 30, Duration = 4, MinForce = 50, MaxForce = 50},\n"
    "   Nova = {MaxDistance = 40, Duration = 4, MinForce = 10, MaxForce = 10}},\n"
    "  {Type = 1, Name = 'Shade', Pos = {30, -4, 0}, Radius = 1, OuterRadius = 1.2},\n"
    "  {Type = 7, Name = 'Mine', Pos = {-30, 0, 0}, Radius = 1, OuterRadius = 4,\n"
    "   TriggerTime = 0.5},\n"
    "  {Type = 4, Name = 'Belt', Pos = {0, 30, 0}, InnerRadius = 4, OuterRadius = 8, Seed = 3,\n"
    "   NumAsteroidsToCreate = 40, Destructible = true},\n"
    "  {Type = 2, Pos = {50, 50, 0}, Radius = 0.5, Energy = 20},\n"
    "}\n";

}  // namespace

class ShipWorldTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        play(kWorldLevel);
        launchWithPad();
        step(30);
        ASSERT_EQ(ship().state, gaShip::kFlying);
    }
    void place(const elVec3& at) {
        ship().position = ship().previousPosition = at;
        ship().velocity = elVec3();
    }
};

// The ship serves the level's objects and the HUD from its making to its end.
TEST_F(ShipWorldTest, TheShipServesTheWorldAndTheHud) {
    EXPECT_EQ(gaWorldShip::get(), static_cast<gaWorldShip*>(&ship()));
    ASSERT_EQ(gaShipStatus::get(), static_cast<gaShipStatus*>(&ship()));
    ship().fuel = 0.2f;
    step();
    const gaShipStatus& status = *gaShipStatus::get();
    EXPECT_FLOAT_EQ(status.getFuel(), 0.2f);
    EXPECT_TRUE(status.isFuelLow());
    EXPECT_EQ(status.getShipPosition(), ship().position);
    gaPlayerList::destroy();
    EXPECT_EQ(gaWorldShip::get(), nullptr);
    EXPECT_EQ(gaShipStatus::get(), nullptr);
}

// A mine the ship lingers by counts down and kills the real ship.
TEST_F(ShipWorldTest, AMineKillsTheShip) {
    const uint32_t deaths = gaSaveGameManager::instance()->getStats().shipsDestroyed;
    place(elVec3(-30.0f, 2.5f, 0.0f));
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kExploding; }, 30));
    EXPECT_EQ(dynamic_cast<gaObjectMine&>(object("Mine")).state, gaObjectMine::kExploded);
    EXPECT_EQ(gaSaveGameManager::instance()->getStats().shipsDestroyed, deaths + 1);
}

// A flare's band pushes the ship away from the sun and burns its shield; the flare counts once.
TEST_F(ShipWorldTest, AShockWaveDamagesAndPushesTheShip) {
    const uint32_t surfs = gaSaveGameManager::instance()->getStats().solarSurfs;
    // Outside the heat radius, so that only the wave burns.
    place(elVec3(30.0f, 20.0f, 0.0f));
    step();
    ASSERT_GT(20.0f, sun(0).heatRadius);
    sun(0).startEvent(gaObjectSun::kFlare);
    ASSERT_TRUE(stepUntil([&] { return ship().damageTaken > 0.0f; }, 90));
    EXPECT_LT(ship().getShield(), 100.0f);
    EXPECT_GT(ship().velocity.y, 0.0f);
    EXPECT_TRUE(ship().hitThisStep);
    ASSERT_TRUE(stepUntil([&] { return !sun(0).hasLiveWave(); }, 150));
    EXPECT_EQ(ship().flareStreak, 1);
    EXPECT_EQ(gaSaveGameManager::instance()->getStats().solarSurfs, surfs + 1);
}

// The sun's heat reaches the ship once per step, and not at all through a body in between.
TEST_F(ShipWorldTest, SunExposureCountsOncePerStep) {
    place(elVec3(30.0f, 8.0f, 0.0f));
    step();
    ASSERT_TRUE(sun(0).exposed);
    const float damage = ship().damageTaken;
    const float heat = ship().heatTime;
    step(30);
    // One second of the drain at 8 units out, from 40 a second at the surface to 10 at the
    // heat radius.
    const float t = (8.0f - 2.0f) / (sun(0).heatRadius - 2.0f);
    EXPECT_NEAR(ship().damageTaken - damage, 40.0f + t * (10.0f - 40.0f), 0.05f);
    EXPECT_NEAR(ship().heatTime - heat, 1.0f, 1e-3f);
    EXPECT_TRUE(ship().exposedToSun);
    // Behind the small planet the sun cannot see the ship.
    place(elVec3(30.0f, -8.0f, 0.0f));
    step(2);
    EXPECT_FALSE(sun(0).exposed);
    EXPECT_FALSE(ship().exposedToSun);
    const float shaded = ship().damageTaken;
    step(10);
    EXPECT_FLOAT_EQ(ship().damageTaken, shaded);
}

// A nova's front breaks the rocks of a destructible belt it reaches, and only those.
TEST_F(ShipWorldTest, ANovaBreaksTheBeltsRocksItReaches) {
    auto& belt = dynamic_cast<gaAsteroidBelt&>(object("Belt"));
    const auto standing = [&] {
        int count = 0;
        for (const auto& rock : belt.asteroids) count += rock->isActive() ? 1 : 0;
        return count;
    };
    const int before = standing();
    ASSERT_GT(before, 0);
    place(elVec3(-10.0f, -20.0f, 0.0f));
    sun(0).startEvent(gaObjectSun::kNova);
    ASSERT_TRUE(stepUntil([&] { return !sun(0).hasLiveWave(); }, 150));
    // The front stops short of 42 from the sun, which cuts through the ring (34 to 50 out):
    // the rocks well inside it break, those beyond it stand.
    int reachable = 0;
    for (const auto& rock : belt.asteroids) {
        const float d = elVec3::distance(rock->position, sun(0).position);
        if (d < 40.0f - rock->radius) {
            EXPECT_FALSE(rock->isActive()) << d;
            ++reachable;
        } else if (d > 42.0f + rock->radius) {
            EXPECT_TRUE(rock->isActive()) << d;
        }
    }
    EXPECT_GT(reachable, 0);
    EXPECT_LT(standing(), before);
    EXPECT_GT(standing(), 0);
}
