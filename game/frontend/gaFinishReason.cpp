/*
 * Maps a finish-reason code to the string-table key the results screen shows and to the value an
 * analytics event reports. Both functions are plain switches, with a fallback for codes they don't
 * list.
 */
#include "game/frontend/gaFinishReason.h"

const char* gaFinishReason::getTextKey(int32_t reason, float shield, float fuel) {
    switch (reason) {
        case kSunDied: return "SubTitleSunDied";
        case kSunExploded: return "SubTitlteSunExploded";
        case kNoStation: return "SubTitleNoStation";
        case kOutOfEnergy: return "SubTitleOutOfEnergy";
        case kOutOfTime: return "SubTitleOutOfTime";
        case kShipFailed:
            // The shield is checked before the fuel, so a ship with both at zero reports the
            // shield.
            if (shield <= 0.0f) return "SubTitleOutOfShield";
            if (fuel <= 0.0f) return "SubTitleOutOfFuel";
            return "SubTitleOutOfLives";
        case kWon: return "TitleWon";
        // kNone and any code outside 1 to 7 land here.
        default: return "";
    }
}

const char* gaFinishReason::getAnalyticsValue(int32_t reason) {
    switch (reason) {
        case kSunDied: return "FAIL_SunDied";
        case kSunExploded: return "FAIL_SunExploded";
        case kNoStation: return "FAIL_NoStation";
        case kOutOfEnergy: return "FAIL_OutOfEnergy";
        case kOutOfTime: return "FAIL_OutOfTime";
        case kShipFailed: return "FAIL_OutOfLives";
        case kWon: return "WON_Balance";
        default: return "UNKNOWN";
    }
}
