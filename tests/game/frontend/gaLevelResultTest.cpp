/*
 * Exercises the level-result rules the results screen relies on: text and analytics keys per
 * finish reason, star thresholds, storing a won attempt's best value and points in the save's
 * progression chunk, where Next leads, and which secret playlist a result newly opens. Fixture
 * tests load the campaign, apply its save data and clear the dirty flag before each check, so each
 * test can see whether its own call marked the progression. The free tests call static functions
 * and need no campaign.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaLevelResult.h"
#include "tests/game/frontend/campaignFixture.h"

namespace {

class LevelResult : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        ASSERT_TRUE(load());
        campaign.applySaveData();
        // Applying the save data may leave the progression dirty; clearing it lets a test tell
        // whether its own store set the flag.
        save.getProgression().dirty = false;
    }
    gaSaveGameChunkProgression& results() { return save.getProgression(); }
    gaLevelResult result;
};

TEST(FinishReason, KeysAndAnalyticsValuesByCode) {
    struct Case {
        int32_t reason;
        float shield, fuel;
        const char* key;
        const char* analytics;
    } const cases[] = {
        {1, 1, 1, "SubTitleSunDied", "FAIL_SunDied"},
        {2, 1, 1, "SubTitlteSunExploded", "FAIL_SunExploded"},
        {3, 1, 1, "SubTitleNoStation", "FAIL_NoStation"},
        {4, 1, 1, "SubTitleOutOfEnergy", "FAIL_OutOfEnergy"},
        {5, 1, 1, "SubTitleOutOfTime", "FAIL_OutOfTime"},
        {6, 0, 0, "SubTitleOutOfShield", "FAIL_OutOfLives"},  // the shield is named first
        {6, 0.5f, -1, "SubTitleOutOfFuel", "FAIL_OutOfLives"},
        {6, 0.5f, 0.5f, "SubTitleOutOfLives", "FAIL_OutOfLives"},
        {7, 0, 0, "TitleWon", "WON_Balance"},
        {0, 1, 1, "", "UNKNOWN"},
        {8, 1, 1, "", "UNKNOWN"},
    };
    // For reason 6 the key is chosen from shield then fuel: a shield of 0 names the shield even
    // with fuel also 0, shield 0.5 with fuel -1 names the fuel, and both above 0 give the general
    // key; codes 0 and 8 get an empty key and UNKNOWN.
    for (const Case& c : cases) {
        EXPECT_STREQ(gaFinishReason::getTextKey(c.reason, c.shield, c.fuel), c.key) << c.reason;
        EXPECT_STREQ(gaFinishReason::getAnalyticsValue(c.reason), c.analytics) << c.reason;
    }
}

TEST(LevelResultStars, ThresholdsKeepTheBetterRatingWhenEqual) {
    struct Case {
        float value, target0, target1;
        int32_t stars;
    } const cases[] = {
        {45, 45, 60, 3}, {50, 45, 60, 2}, {60, 45, 60, 2}, {61, 45, 60, 1}, {61, -1, 60, 2},
        {61, -1, -1, 3}, {50, 45, -1, 2}, {-1, 45, 60, 3}, {0, 0, 0, 3},  // outside the campaign
                                                                          // both targets are 0
        {std::numeric_limits<float>::quiet_NaN(), 45, 60, 1},
        {std::numeric_limits<float>::infinity(), 45, 60, 1},
    };
    for (const Case& c : cases) {
        // The table reads as: at or below target0 gives 3, at or below target1 gives 2, otherwise
        // 1, with a negative target passed over, so 61 against -1 and 60 gives 2; NaN and infinity
        // both get 1.
        EXPECT_EQ(gaLevelResult::computeStars(c.value, c.target0, c.target1), c.stars)
            << c.value << " " << c.target0 << " " << c.target1;
    }
}

TEST_F(LevelResult, StoresAWonValueOnlyWhenLowerAndUnlocksTheNextLevel) {
    result.levelTime = 50.0f;
    // A level never won holds -1, and a failed attempt leaves it and the next level's lock
    // untouched.
    EXPECT_FALSE(result.storeBestResult(gaFinishReason::kOutOfTime, 2));
    EXPECT_FLOAT_EQ(results().bestResult[2], -1.0f);
    EXPECT_FALSE(campaign.getLevel(3).unlocked);

    EXPECT_TRUE(result.storeBestResult(gaFinishReason::kWon, 2));
    EXPECT_FLOAT_EQ(results().bestResult[2], 50.0f);
    EXPECT_TRUE(results().dirty);
    EXPECT_EQ(campaign.getLevel(2).stars, 2);
    EXPECT_TRUE(campaign.getLevel(3).unlocked);

    results().dirty = false;
    // Only a strictly lower value is stored: 50 against 50 and 60 against 50 both return false and
    // leave dirty clear, while 40 replaces it and lifts level 2 to three stars.
    EXPECT_FALSE(result.storeBestResult(gaFinishReason::kWon, 2));  // equal stores nothing
    result.levelTime = 60.0f;
    EXPECT_FALSE(result.storeBestResult(gaFinishReason::kWon, 2));
    EXPECT_FALSE(results().dirty);
    result.levelTime = 40.0f;
    EXPECT_TRUE(result.storeBestResult(gaFinishReason::kWon, 2));
    EXPECT_EQ(campaign.getLevel(2).stars, 3);
}

TEST_F(LevelResult, StoredValueFollowsTheGoalKind) {
    result.levelTime = 10.0f;
    result.fuelUsed = 0.4f;
    result.trackedFuelUsed = 0.2f;
    result.damageTaken = 30.0f;
    // Fuel keeps the tracked use, damage the damage, a scripted level 0.
    ASSERT_TRUE(result.storeBestResult(gaFinishReason::kWon, 3));
    EXPECT_FLOAT_EQ(results().bestResult[3], 0.2f);
    ASSERT_TRUE(result.storeBestResult(gaFinishReason::kWon, 4));
    EXPECT_FLOAT_EQ(results().bestResult[4], 30.0f);
    ASSERT_TRUE(result.storeBestResult(gaFinishReason::kWon, 0));
    EXPECT_FLOAT_EQ(results().bestResult[0], 0.0f);
    // The stars rate the shown value: the fuel used, not the tracked one.
    EXPECT_EQ(result.getStars(3), 3 - 1);  // 0.4 is above 0.25 and below 0.5
    // Outside the campaign nothing is stored.
    EXPECT_FALSE(result.storeBestResult(gaFinishReason::kWon, -1));
    EXPECT_FALSE(result.storeBestResult(gaFinishReason::kWon, campaign.getLevelCount()));
}

TEST_F(LevelResult, BestScoreKeepsTheHigherPointsOfAWin) {
    // A best kept for level 7 shows that totalBest sums the levels' bests: 1200 for level 2 plus
    // 100 gives 1300.
    results().bestScore[7] = 100;
    result.points = 1200;
    gaLevelResult::Score lost = result.settleBestScore(gaFinishReason::kSunDied, 2);
    EXPECT_EQ(lost.previousBest, 0u);
    EXPECT_EQ(results().bestScore[2], 0u);
    EXPECT_FALSE(results().dirty);

    gaLevelResult::Score won = result.settleBestScore(gaFinishReason::kWon, 2);
    EXPECT_EQ(won.previousBest, 0u);
    EXPECT_TRUE(won.newHighScore);
    EXPECT_EQ(results().bestScore[2], 1200u);
    EXPECT_EQ(won.totalBest, 1300u);
    EXPECT_TRUE(results().dirty);

    result.points = 1000;
    gaLevelResult::Score lower = result.settleBestScore(gaFinishReason::kWon, 2);
    EXPECT_EQ(lower.previousBest, 1200u);
    EXPECT_FALSE(lower.newHighScore);
    EXPECT_EQ(results().bestScore[2], 1200u);

    // Outside the campaign the previous best is 0 and nothing is kept.
    gaLevelResult::Score freePlay = result.settleBestScore(gaFinishReason::kWon, -1);
    EXPECT_EQ(freePlay.previousBest, 0u);
    EXPECT_TRUE(freePlay.newHighScore);
    EXPECT_EQ(freePlay.totalBest, 1300u);
}

TEST_F(LevelResult, NextLeadsToTheNextUnlockedLevelTheCreditsOrQuit) {
    int32_t next = 0;
    // Nothing after level 2 is unlocked yet: Next acts as Quit, never as level -1.
    EXPECT_EQ(gaLevelResult::findNext(2, next), gaLevelResult::Next::quit);
    // The out parameter is still written as -1, so the returned kind must be checked before it is
    // used.
    EXPECT_EQ(next, -1);
    EXPECT_EQ(gaLevelResult::findNext(-1, next), gaLevelResult::Next::quit);

    complete(2, 40.0f);
    EXPECT_EQ(gaLevelResult::findNext(2, next), gaLevelResult::Next::level);
    EXPECT_EQ(next, 3);

    // The secret playlist's levels are skipped from outside it.
    complete(3, 0.1f);
    complete(4, 10.0f);
    campaign.unlockLevel(5);
    EXPECT_EQ(gaLevelResult::findNext(4, next), gaLevelResult::Next::level);
    // Level 5 is unlocked, yet from level 4 the search passes over 5 and 6 to reach 7, while from
    // 5, inside that playlist, it moves on to 6.
    EXPECT_EQ(next, 7);
    complete(5, 10.0f);
    EXPECT_EQ(gaLevelResult::findNext(5, next), gaLevelResult::Next::level);
    EXPECT_EQ(next, 6);

    // The last level of the last playlist that is not secret is the final one.
    EXPECT_EQ(gaLevelResult::findNext(9, next), gaLevelResult::Next::credits);
}

TEST(LevelResultBonus, FirstNewlyOpenedOfTheFirstFourSecretPlaylists) {
    struct Case {
        bool before[5];
        bool after[5];
        int32_t index;
    } const cases[] = {
        {{}, {}, -1},
        {{}, {false, true, false, false, false}, 1},
        {{true}, {true, false, true}, 2},
        {{}, {false, false, false, false, true}, -1},  // only the fifth
        {{true, true}, {true, true}, -1},
    };
    // The answer is the lowest index among the first four flags that went from closed to open, so
    // an already open playlist is passed over, {true} to {true, false, true} gives 2, and a change
    // at index 4 alone gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(gaLevelResult::findBonusPlaylist(c.before, c.after), c.index);
}

}  // namespace
