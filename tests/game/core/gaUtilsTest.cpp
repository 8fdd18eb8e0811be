/*
 * Tests game helpers: time texts that round and clamp, a stick dead zone, stepping a value or a
 * point towards a target at a rate times the scaled step time, and attempt counting in the save
 * stats through player resets. The wrappers format into fixed buffers and return the text as a
 * u16string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/gaPlayerList.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/game/core/gameFixture.h"

namespace {

// The widest expected text, "99:59.99", takes 8 characters plus the terminator.
std::u16string levelTime(float s) {
    char16_t b[16];
    formatLevelTime(s, b);
    return b;
}

std::u16string playTime(float s) {
    char16_t b[128];
    formatPlayTime(s, b);
    return b;
}

using UtilsTest = GameTest;

}  // namespace

TEST_F(UtilsTest, TimeTextsRoundAndClamp) {
    EXPECT_EQ(levelTime(83.456f), u"1:23.46");
    // 59.999 rounds to 60.00 seconds, which carries into the minute.
    EXPECT_EQ(levelTime(59.999f), u"1:00.00");
    EXPECT_EQ(levelTime(-3.0f), u"0:00.00");
    EXPECT_EQ(levelTime(7200.0f), u"99:59.99");
    EXPECT_EQ(levelTime(NAN), u"0:00.00");
    EXPECT_EQ(playTime(3725.4f), u"1:02:05");
    EXPECT_EQ(playTime(400000.0f), u"99:59:59");
    EXPECT_EQ(playTime(NAN), u"0:00:00");
}

TEST_F(UtilsTest, DeadZoneAndSteppingTowardsATarget) {
    EXPECT_FLOAT_EQ(applyDeadZone(-0.5f, 0.2f, 0.8f), -0.5f);
    EXPECT_FLOAT_EQ(applyDeadZone(0.1f, 0.2f, 0.8f), 0.0f);
    EXPECT_FLOAT_EQ(applyDeadZone(0.9f, 0.2f, 0.8f), 1.0f);

    gaGame::scaledStepTime = 0.5f;
    float v = 2.0f;
    EXPECT_TRUE(approachAtRate(v, 2.0f, 1.0f));
    EXPECT_FLOAT_EQ(v, 2.0f);
    // A rate of 1 per second times the 0.5 s step allows 0.5 per call, so 2 moves to 1.5 towards 0
    // and is not there yet.
    EXPECT_FALSE(approachAtRate(v, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(v, 1.5f);
    // The remaining 0.3 lies within the 0.5 allowed, so the value lands on 1.2 and reports
    // arrival.
    EXPECT_TRUE(approachAtRate(v, 1.2f, 1.0f));
    EXPECT_FLOAT_EQ(v, 1.2f);

    elVec3 p(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(moveTowards(p, p, 1.0f));
    // Speed 2 times the 0.5 s step moves 1 unit along the 3-4-5 direction, to (0.6, 0.8).
    EXPECT_FALSE(moveTowards(p, elVec3(3.0f, 4.0f, 0.0f), 2.0f));
    EXPECT_FLOAT_EQ(p.x, 0.6f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);
    // The remaining distance is 4, and 10 times 0.5 gives 5, so the point reaches the target.
    EXPECT_TRUE(moveTowards(p, elVec3(3.0f, 4.0f, 0.0f), 10.0f));
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    // Time scale 0: nothing moves.
    gaGame::scaledStepTime = 0.0f;
    EXPECT_FALSE(approachAtRate(v, 5.0f, 1.0f));
    EXPECT_FLOAT_EQ(v, 1.2f);
}

// Every reset counts an attempt of the selected galaxy; free play (galaxy -1) and galaxies
// without a counter write nothing into the save data.
TEST_F(UtilsTest, AttemptsCountOnlyForGalaxiesWithACounter) {
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    stats.reset();
    stats.dirty = false;
    gaPlayerList players;
    gaLevelSelection& selection = gaLevelSelection::instance();
    for (int32_t galaxy : {-1, 4, 5, 100}) {
        selection.galaxy = galaxy;
        players.resetAll(true);
    }
    EXPECT_FALSE(stats.dirty);
    for (uint32_t count : stats.galaxyAttempts) EXPECT_EQ(count, 0u);
    selection.galaxy = 2;
    players.resetAll(true);
    players.resetAll(false);
    // Full and partial resets each count one attempt.
    EXPECT_EQ(stats.galaxyAttempts[2], 2u);
    EXPECT_TRUE(stats.dirty);
    // Restores the shared selection so the galaxy set here does not leak into later tests.
    selection = gaLevelSelection();
    // No ship exists: nothing to make one.
    EXPECT_EQ(players.createPlayer(), nullptr);
    EXPECT_EQ(players.firstPlayer(), nullptr);
}
