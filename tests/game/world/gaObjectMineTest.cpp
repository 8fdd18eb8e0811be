/*
 * Tests for the mine object's states (idle, arming, disarming, exploded), its countdown, beep
 * pitch and blink rate, the blast's effect on ship, save-game stats and script, reset, and load
 * checks. The fixture creates level sounds before each world and destroys them first on teardown,
 * so the mine's arm, disarm and beep channels exist while it runs. Helpers read the beep's pitch
 * and search the sounds recorded so far.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/gaLevelSounds.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/world/gaObjectMine.h"
#include "tests/game/world/worldFixture.h"

namespace {

class MineTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gaLevelSounds::create()->setup();
    }
    void TearDown() override {
        gaLevelSounds::destroy();
        WorldTest::TearDown();
    }
    float beepPitch() const {
        const elSSP<elAudio>& beep = gaLevelSounds::get()->channel(gaLevelSounds::kMineBeep).sound;
        // A pitch of -1 means the beep channel holds no sound.
        return beep ? beep->pitch : -1.0f;
    }
    gaObjectMine& mine() { return *static_cast<gaObjectMine*>(world.levelObject(1)); }
    bool played(const char* name) const {
        const std::vector<std::string> names = sounds();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

constexpr const char* kLevel = R"(
    trace = ""
    function objectDestroyed(name) trace = trace .. name .. ";" end
    objects = {
        {Type = 0, Pos = {0, 80, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false},
        {Type = 7, Name = "Mine", Pos = {0, 0, 0}, Radius = 1, OuterRadius = 4},
    })";

}  // namespace

// Arming, disarming at five times the speed, re-arming where the count stood, and the blast.
TEST_F(MineTest, TheCountRunsDownInsideAndBackUpOutside) {
    ASSERT_TRUE(load(kLevel));
    ASSERT_EQ(mine().state, gaObjectMine::kIdle);
    EXPECT_EQ(mine().model, "BE/Mines/mines");
    // Exactly on the outer radius is outside.
    ship.position = elVec3(4, 0, 0);
    // The ship sits exactly on OuterRadius 4 for five steps and the mine must stay idle.
    step(5);
    EXPECT_EQ(mine().state, gaObjectMine::kIdle);
    ship.position = elVec3(2, 0, 0);
    step();
    EXPECT_EQ(mine().state, gaObjectMine::kArming);
    EXPECT_FLOAT_EQ(mine().countdown, 3.0f);
    EXPECT_TRUE(played("sfx/mine/mine_arm"));
    step(87);  // 2.9 s inside
    EXPECT_NEAR(mine().countdown, 0.1f, 1e-4f);
    // The pitch is the elapsed share of the count: 2.9 s of 3 gives 0.9667.
    EXPECT_NEAR(beepPitch(), 2.9f / 3.0f, 1e-4f) << "the beep rises toward an octave";
    // The blink rate climbs from 5 toward 10 as the count falls: 5 + 5 × (1 − 0.1/3) ≈ 9.833.
    EXPECT_NEAR(mine().blinkRate, 5.0f + 5.0f * (1.0f - 0.1f / 3.0f), 1e-3f);
    ship.position = elVec3(10, 0, 0);
    step();
    EXPECT_EQ(mine().state, gaObjectMine::kDisarming);
    EXPECT_TRUE(played("sfx/mine/mine_disarm"));
    step(15);  // half a second outside
    // Half a second outside at five times the speed gives back 2.5 s, so 0.1 + 2.5 = 2.6.
    EXPECT_NEAR(mine().countdown, 2.6f, 1e-4f);
    ship.position = elVec3(0, 2, 0);
    step();
    EXPECT_EQ(mine().state, gaObjectMine::kArming);
    // Coming back inside resumes arming from 2.6 rather than restarting at 3.
    EXPECT_NEAR(mine().countdown, 2.6f, 1e-4f);

    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    const uint32_t before = stats.minesDetonated;
    // With the entering step, 78 counting steps cover the 2.6 s left; the ship is still alive
    // there and has died two steps later.
    step(77);
    EXPECT_EQ(ship.deaths, 0);
    step(2);
    EXPECT_EQ(mine().state, gaObjectMine::kExploded);
    EXPECT_FALSE(mine().isActive());
    EXPECT_EQ(ship.deaths, 1);
    EXPECT_FALSE(ship.diedFailed);  // the script's hooks decide
    EXPECT_EQ(stats.minesDetonated, before + 1);
    EXPECT_EQ(trace(), "Mine;");
    EXPECT_TRUE(played("sfx/player/explode"));

    world.reset(true);
    EXPECT_EQ(mine().state, gaObjectMine::kIdle);
    // A reset restores the full 3 s count and reactivates the mine.
    EXPECT_FLOAT_EQ(mine().countdown, 3.0f);
    EXPECT_TRUE(mine().isActive());
}

// A ship that leaves a fully disarmed mine leaves it resting, its light slowing back to 1.
TEST_F(MineTest, ADisarmedMineRests) {
    ASSERT_TRUE(load(kLevel));
    ship.position = elVec3(1, 0, 0);
    step(31);
    ship.position = elVec3(9, 0, 0);
    step(8);  // 1 s of count back at five times the speed takes 6 steps
    EXPECT_EQ(mine().state, gaObjectMine::kIdle);
    EXPECT_FLOAT_EQ(mine().countdown, 3.0f);
    step(60);
    EXPECT_NEAR(mine().blinkRate, 1.0f, 1e-3f);
}

// While the game stands still (a zero step) the count does not move.
TEST_F(MineTest, APausedMineDoesNotCount) {
    ASSERT_TRUE(load(kLevel));
    ship.position = elVec3(1, 0, 0);
    step(10);
    const float left = mine().countdown;
    // A zero scaled step time stands for a paused game; steps still run, but the count must not
    // move.
    gaGame::scaledStepTime = 0.0f;
    step(30);
    EXPECT_FLOAT_EQ(mine().countdown, left);
    EXPECT_EQ(mine().state, gaObjectMine::kArming);
}

// A mine without a trigger time blows up on its first counting step, without a NaN.
TEST_F(MineTest, TriggerTimeZeroAndHighDetailLight) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Pos = {0, 80, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false},
        {Type = 7, Resource = "BE/Mines/MinesHD", Radius = 1, OuterRadius = 4, TriggerTime = 0},
        {Type = 7, Pos = {20, 0, 0}, Radius = 1, OuterRadius = 4}})"));
    EXPECT_TRUE(mine().highDetailLight);
    EXPECT_FALSE(static_cast<gaObjectMine*>(world.levelObject(2))->highDetailLight);
    ship.position = elVec3(1, 0, 0);
    // With TriggerTime 0 the first counting step both arms and detonates, and the blink rate,
    // derived from the count, must stay finite.
    step(2);
    EXPECT_EQ(mine().state, gaObjectMine::kExploded);
    EXPECT_EQ(ship.deaths, 1);
    EXPECT_TRUE(std::isfinite(mine().blinkRate));
}

TEST_F(MineTest, BadMinesFailTheLoad) {
    // A negative trigger time, a string trigger time and an auto-set with a negative orbit
    // distance must each reject the whole level.
    for (const char* entry : {"{Type = 7, TriggerTime = -1}", "{Type = 7, TriggerTime = 'x'}",
                              "{AutoSet = 7, NumItems = 3, OrbitDistance = -2}"}) {
        // Clearing the world before each load keeps one failed entry from affecting the next.
        world.clear();
        EXPECT_FALSE(load(std::string("objects = {{Type = 0}, ") + entry + "}")) << entry;
    }
}
