#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/core/gaTimeScaleBlend.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/world/gaSunWave.h"
#include "tests/game/world/worldFixture.h"

namespace {

class SunWaveTest : public WorldTest {
protected:
    void TearDown() override {
        gaTimeScaleBlend::instance().stop();
        gaGame::instance()->timeScale = 1.0f;
        WorldTest::TearDown();
    }
};

// A HUD that records how long it was asked to glitch.
class GlitchHUD : public gaHUDManager {
public:
    void buildSunIndicators() override {}
    void reset() override {}
    void update() override {}
    void setVisible(bool) override {}
    void setObjectDisplay(bool) override {}
    void releaseHeldItem() override {}
    void glitch(float seconds) override { glitches.push_back(seconds); }
    std::vector<float> glitches;
};

constexpr const char* kWaveHooks = R"(
    trace = ""
    function objectDestroyed(name) trace = trace .. name .. ";" end
    function flareEnded() trace = trace .. "ended;" end
)";

}  // namespace

// The front runs from the sun's surface to MaxDistance beyond it over the duration, and the
// script hears "flareEnded" once, at the end.
TEST_F(SunWaveTest, TheFrontGrowsAtAConstantSpeedAndEndsOnce) {
    ASSERT_TRUE(load(std::string(kWaveHooks) + R"(objects = {
        {Type = 0, Radius = 3, Energy = 100, HasUpperEnergyLimit = false,
         Flare = {MaxDistance = 20, Duration = 4}}})"));
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    const uint32_t flares = stats.flares;
    GlitchHUD hud;
    gaHUDManager* const before = gaHUDManager::get();
    gaHUDManager::set(&hud);
    sun(0).triggerFlare(gaObjectSun::kFlare);
    gaHUDManager::set(before);
    EXPECT_EQ(hud.glitches, std::vector<float>{1.2f}) << "every wave's start shakes the HUD";
    EXPECT_EQ(stats.flares, flares + 1);
    ASSERT_EQ(sun(0).waves.size(), 1u);
    const gaSunWave& wave = *sun(0).waves[0];
    EXPECT_FLOAT_EQ(wave.radius, 3.0f);
    step(30);
    EXPECT_NEAR(wave.radius, 8.0f, 1e-3f);
    EXPECT_TRUE(sun(0).hasLiveWave());
    step(89);
    EXPECT_NEAR(wave.radius, 22.833f, 1e-2f);
    EXPECT_EQ(trace(), "");
    step(2);
    EXPECT_TRUE(sun(0).waves.empty());
    EXPECT_EQ(trace(), "ended;");
}

// The band behind the front pushes the ship outwards, from MinForce at its inner edge to
// MaxForce at the front, scaled down over the last 30 % of the wave; a boosting ship is burnt
// and thrown out of its orbit but not pushed.
TEST_F(SunWaveTest, TheBandPushesAndBurnsTheShip) {
    ASSERT_TRUE(load(R"(objects = {{Type = 0, Radius = 3, Energy = 100,
        HasUpperEnergyLimit = false, ShieldMaxDecrement = 30}})"));
    struct Case {
        float radius;  // the front after the step
        float time;    // seconds into the 4 s wave after the step
        bool boosting;
        bool hit;
        float push;  // velocity gained in the step
    };
    constexpr float dt = 1.0f / 30.0f;
    const Case cases[] = {
        {9.9f, 1.5f, false, false, 0.0f},               // the front has not reached the ship
        {10.3f, 1.5f, false, true, 37.0f * dt},         // near the front: near MaxForce
        {13.0f, 1.5f, false, true, 10.0f * dt},         // at the inner edge: MinForce
        {11.5f, 1.5f, false, true, 25.0f * dt},         // halfway
        {10.3f, 3.4f, false, true, 37.0f * 0.5f * dt},  // faded to half
        {13.5f, 1.5f, false, false, 0.0f},              // the band has passed
        {10.3f, 1.5f, true, true, 0.0f},                // boosting
    };
    ship.position = elVec3(10, 0, 0);
    for (const Case& c : cases) {
        ship.velocity.setZero();
        ship.boosting = c.boosting;
        ship.orbitsLeft = 0;
        ship.damage = 0.0f;
        ship.hitThisStep = !c.hit;
        gaSunWave wave(sun(0), 4.0f, 20.0f, 10.0f, 40.0f, 3.0f, gaObjectSun::kFlare);
        wave.radius = c.radius - 5.0f * dt;
        wave.time = c.time - dt;
        wave.update();
        EXPECT_NEAR(ship.velocity.x, c.push, 1e-4f) << c.radius << " " << c.time;
        EXPECT_EQ(ship.orbitsLeft, c.hit ? 1 : 0) << c.radius;
        EXPECT_NEAR(ship.damage, c.hit ? 1.0f : 0.0f, 1e-5f) << c.radius;
        if (c.radius >= 10.0f) {
            EXPECT_EQ(ship.hitThisStep, c.hit) << c.radius;
        }
        EXPECT_EQ(wave.shipHit, c.hit);
    }
    EXPECT_EQ(ship.flaresSurvived, 5);
}

// A body between the sun and the ship shields the ship from the wave, even from a super-nova.
TEST_F(SunWaveTest, AShadowedShipIsSafe) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 3, Energy = 100, HasUpperEnergyLimit = false},
        {Type = 1, Pos = {6, 0, 0}, Radius = 1}})"));
    ship.position = elVec3(10, 0, 0);
    sun(0).updateExposure(ship.position);
    EXPECT_FALSE(sun(0).exposed);
    gaSunWave wave(sun(0), 4.0f, 20.0f, 10.0f, 40.0f, 3.0f, gaObjectSun::kSuperNova);
    wave.radius = 12.0f;
    wave.update();
    EXPECT_EQ(ship.deaths, 0);
    ship.position = elVec3(0, 10, 0);
    sun(0).updateExposure(ship.position);
    EXPECT_TRUE(sun(0).exposed);
    wave.update();
    EXPECT_EQ(ship.deaths, 1);
}

// A nova's front destroys the destructible objects it reaches; a super-nova's everything.
TEST_F(SunWaveTest, NovasAndSuperNovasDestroyWhatTheyReach) {
    ASSERT_TRUE(load(std::string(kWaveHooks) + R"(objects = {
        {Type = 0, Name = "Sun", Radius = 3, Energy = 100, HasUpperEnergyLimit = false,
         Nova = {MaxDistance = 10, Duration = 1}},
        {Type = 1, Name = "Rock", Pos = {6, 0, 0}, Radius = 1, Destructible = true},
        {Type = 1, Name = "Planet", Pos = {-6, 0, 0}, Radius = 1},
        {Type = 1, Name = "Far", Pos = {0, 40, 0}, Radius = 1, Destructible = true}})"));
    sun(0).triggerFlare(gaObjectSun::kNova);
    step(31);
    EXPECT_FALSE(object("Rock").isActive());
    EXPECT_TRUE(object("Planet").isActive());
    EXPECT_TRUE(object("Far").isActive());
    EXPECT_EQ(trace(), "Rock;ended;");
    sun(0).triggerFlare(gaObjectSun::kSuperNova);
    step(31);
    EXPECT_FALSE(object("Planet").isActive());
    EXPECT_TRUE(object("Sun").isActive());
}

// Data can make a wave without duration: it ends at once instead of dividing by zero.
TEST_F(SunWaveTest, AWaveWithoutDurationEndsAtOnce) {
    ASSERT_TRUE(load(std::string(kWaveHooks) + R"(objects = {
        {Type = 0, Radius = 3, Energy = 100, HasUpperEnergyLimit = false,
         Flare = {MaxDistance = 20}}})"));
    ship.position = elVec3(3.5f, 0, 0);
    sun(0).triggerFlare(gaObjectSun::kFlare);
    step();
    EXPECT_TRUE(sun(0).waves.empty());
    EXPECT_EQ(trace(), "ended;");
    EXPECT_TRUE(finite(ship.velocity));
    EXPECT_EQ(ship.velocity, elVec3());
}

// The last nova of a level (no plasma left) slows the game to 0.1 over half a second; at 20 %
// of the wave the game returns to full speed over half the wave's duration.
TEST_F(SunWaveTest, TheLastNovaPlaysInSlowMotion) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 3, Energy = 100, HasUpperEnergyLimit = false,
         Nova = {MaxDistance = 10, Duration = 2}}})"));
    gaTimeScaleBlend& blend = gaTimeScaleBlend::instance();
    sun(0).triggerFlare(gaObjectSun::kNova);
    EXPECT_EQ(blend.active, 1);
    EXPECT_FLOAT_EQ(blend.to, 0.1f);
    EXPECT_FLOAT_EQ(blend.duration, 0.5f);
    blend.stop();
    gaGame::instance()->timeScale = 0.1f;
    step(11);
    EXPECT_EQ(blend.active, 0);
    step(2);
    EXPECT_EQ(blend.active, 1);
    EXPECT_FLOAT_EQ(blend.to, 1.0f);
    EXPECT_FLOAT_EQ(blend.duration, 1.0f);
}

TEST_F(SunWaveTest, TheEnergyReadoutNeverConvertsANonNumber) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float energy;
        int32_t shown;
    } cases[] = {{99.01f, 100},  {100.0f, 100},      {-0.5f, 0},     {inf, 99999},
                 {-inf, -99999}, {std::nanf(""), 0}, {3.0e9f, 99999}};
    for (const auto& c : cases) EXPECT_EQ(gaObjectSun::readoutValue(c.energy), c.shown);
}
