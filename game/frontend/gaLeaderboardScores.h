#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/tools/elGameService.h"
#include "game/frontend/gaProgression.h"

// The game's record of its own playlist scores for the online boards: the best sum of each
// playlist's level scores, and the uploads waiting for the service. Nothing here queues an
// upload, so the list stays empty; the leaderboard screen still waits for it. Game thread only.
class gaLeaderboardScores {
public:
    // One queued upload: a board and a score.
    struct Upload {
        int32_t board;
        uint32_t score;
        int32_t reserved;
    };

    // The record, made on first use.
    static gaLeaderboardScores& instance();

    gaLeaderboardScores();

    // Sums the best scores of every playlist's levels; each playlist keeps the larger of its
    // stored and its new sum. Sends nothing.
    void updatePlaylistBests(int32_t playlist);
    // True while an upload is queued or a request is under way.
    bool isUploading() const;

    elSSP<elGameServiceRequest> pendingRequest;
    std::vector<Upload> uploads;
    uint32_t bestPlaylistSums[gaProgression::kMaxPlaylists] = {};
};
