#pragma once

#include <cstdint>

struct gaProgressionLevel;

// What the HUD reads of the level being played: its campaign record (goal kind, thresholds,
// tutorial flag) and the world's clock. Game thread only.

// The current level's record; null in free play or for an index outside the campaign.
const gaProgressionLevel* gaCurrentLevelRecord();
// The record's levelType, or the kind without a goal when there is no record.
int32_t gaCurrentGoalKind();
// The world's level time in seconds; 0 without a world.
float gaCurrentLevelTime();
// The value made safe to turn into an integer: not-a-number becomes low, anything outside
// [low, high] the nearer bound.
float gaClampFinite(float value, float low, float high);
