/*
 * Gives the HUD read-only access to the level being played. The campaign record and goal kind come
 * from looking up the current-level index in the progression, and the clock comes from the world.
 * A clamp guards floats before they are turned into integers.
 */
#include "game/presentation/gaHUDLevel.h"

#include <cmath>

#include "game/core/gaLevelServices.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"

const gaProgressionLevel* gaCurrentLevelRecord() {
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    const gaProgression* progression = gaProgression::instance();
    if (progression == nullptr || !progression->isLevel(level)) return nullptr;
    return &progression->getLevel(level);
}

int32_t gaCurrentGoalKind() {
    const gaProgressionLevel* record = gaCurrentLevelRecord();
    return record != nullptr ? record->levelType : gaProgression::kTypeNone;
}

float gaCurrentLevelTime() {
    const gaWorld* world = gaWorld::get();
    return world != nullptr ? world->getLevelTime() : 0.0f;
}

float gaClampFinite(float value, float low, float high) {
    // NaN fails both comparisons below, so without this test it would pass through unchanged.
    if (std::isnan(value)) return low;
    return value < low ? low : (value > high ? high : value);
}
