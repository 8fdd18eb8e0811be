/*
 * Keeps the game's own best score sum for each playlist and reports whether leaderboard uploads
 * are still outstanding, all held in one record made on first use.
 */
#include "game/frontend/gaLeaderboardScores.h"

#include "game/frontend/gaSaveGameManager.h"

gaLeaderboardScores& gaLeaderboardScores::instance() {
    static gaLeaderboardScores scores;
    return scores;
}

// Room for 22 uploads is reserved up front, so queuing that many never reallocates the vector.
gaLeaderboardScores::gaLeaderboardScores() { uploads.reserve(22); }

// The playlist argument is unused: every playlist is summed again from the saved best scores, and
// a sum is only ever raised, never lowered.
void gaLeaderboardScores::updatePlaylistBests(int32_t /*playlist*/) {
    const gaProgression* campaign = gaProgression::instance();
    const gaSaveGameChunkProgression& results = gaSaveGameManager::instance()->getProgression();
    for (int32_t p = 0; p < campaign->getPlaylistCount(); ++p) {
        const gaProgressionPlaylist& playlist = campaign->getPlaylist(p);
        uint32_t sum = 0;
        for (int32_t i = 0; i < playlist.levelCount; ++i)
            sum += results.bestScore[playlist.levels[i]];
        if (sum > bestPlaylistSums[p]) bestPlaylistSums[p] = sum;
    }
}

bool gaLeaderboardScores::isUploading() const {
    // Queued entries and an unfinished request both count as uploading; a null pendingRequest
    // counts as idle.
    return !uploads.empty() || (pendingRequest && !pendingRequest->isDone());
}
