#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"

// Small services of the game layer. Rates are per second of scaled game time
// (gaGame::scaledStepTime), so they stop while the game's time scale is 0.

// Moves the position towards the target by at most speed x the scaled step; true when the target
// was within that reach (the position then lands on it exactly).
bool moveTowards(elVec3& position, const elVec3& target, float speed);
// Steps the value towards the target by rate x the scaled step; true once it has arrived.
bool approachAtRate(float& value, float target, float rate);
// 0 up to |x| = lower, 1 from upper on, linear between; with the sign of x.
float applyDeadZone(float x, float lower, float upper);

// The game's random word, stepped by randomFloat wherever the game draws a random number.
int32_t& gameRandomState();
// Sets the random word to the seed the game object took at construction.
void seedGameRandom();
void setGameRandomSeed(uint32_t seed);

// "m:ss.hh", at most 99:59.99.
void formatLevelTime(float seconds, char16_t (&buffer)[16]);
// "h:mm:ss", at most 99:59:59.
void formatPlayTime(float seconds, char16_t (&buffer)[128]);
