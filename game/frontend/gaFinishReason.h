#pragma once

#include <cstdint>

// Why a level ended. The level raises its reason while it runs and keeps the larger code, so a
// win outranks every failure.
struct gaFinishReason {
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kSunDied = 1;
    static constexpr int32_t kSunExploded = 2;
    static constexpr int32_t kNoStation = 3;
    static constexpr int32_t kOutOfEnergy = 4;
    static constexpr int32_t kOutOfTime = 5;
    static constexpr int32_t kShipFailed = 6;
    static constexpr int32_t kWon = 7;

    // The string-table key of the title or subtitle the results screen shows for the code. A
    // failed ship names what ran out: the shield first, then the fuel, else the lives. An
    // unknown code gives the empty key.
    static const char* getTextKey(int32_t reason, float shield, float fuel);
    // The value an analytics event reports for the code; "UNKNOWN" for any other.
    static const char* getAnalyticsValue(int32_t reason);
};
