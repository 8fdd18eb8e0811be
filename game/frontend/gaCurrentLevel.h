#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"

// The level the back end plays: its index in the campaign, or -1 for the free-play level, and
// the leaderboard the menus chose last. The selection and results screens write it.
class gaCurrentLevel : public elSingleton<gaCurrentLevel> {
public:
    static constexpr int32_t kFreePlay = -1;

    // The record, made on first use with both values 0.
    static gaCurrentLevel* instance();

    int32_t levelIndex = 0;
    int32_t leaderboardIndex = 0;
};
