/*
 * Checks that best level scores from the save are summed per playlist, and that a later, lower sum
 * never replaces the stored one.
 */
#include <gtest/gtest.h>

#include "game/frontend/gaLeaderboardScores.h"
#include "tests/game/frontend/campaignFixture.h"

namespace {

class LeaderboardScores : public CampaignTest {};

TEST_F(LeaderboardScores, PlaylistSumsKeepTheirLargestValue) {
    ASSERT_TRUE(load());
    gaLeaderboardScores scores;
    gaSaveGameChunkProgression& results = save.getProgression();
    results.bestScore[2] = 100;
    results.bestScore[3] = 250;
    results.bestScore[7] = 40;
    scores.updatePlaylistBests(1);
    EXPECT_EQ(scores.bestPlaylistSums[0], 0u);
    // The expectations place levels 2 and 3 in playlist 1 (100 + 250 = 350) and level 7 in
    // playlist 3.
    EXPECT_EQ(scores.bestPlaylistSums[1], 350u);
    EXPECT_EQ(scores.bestPlaylistSums[3], 40u);
    // A lower sum (the save data deleted) keeps the stored one.
    results.reset();
    scores.updatePlaylistBests(1);
    EXPECT_EQ(scores.bestPlaylistSums[1], 350u);
    EXPECT_FALSE(scores.isUploading());
}

}  // namespace
