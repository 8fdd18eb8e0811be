/*
 * Small per-step helpers: motion and approach paced by the game's scaled step time, a signed
 * dead-zone mapping, the game's shared random word and its seeding, and time formatting into
 * wide-text buffers.
 */
#include "game/core/gaUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/core/elWideFormat.h"
#include "game/core/gaGame.h"

namespace {

int32_t g_randomState = 0;

// A time that is not a number shows as 0.
float clampTime(float t, float most) { return t > 0.0f ? std::min(t, most) : 0.0f; }

}  // namespace

bool moveTowards(elVec3& position, const elVec3& target, float speed) {
    const float step = speed * gaGame::scaledStepTime;
    const elVec3 d = target - position;
    const float distance = d.length();
    const bool arrived = distance <= step;
    // Skipped at distance 0 so there is no division by zero; otherwise it moves min(distance,
    // step) along the direction, so an arrival lands exactly on the target.
    if (distance != 0.0f) position = position + d * (std::min(distance, step) / distance);
    return arrived;
}

bool approachAtRate(float& value, float target, float rate) {
    const float step = rate * gaGame::scaledStepTime;
    if (target >= value) {
        value += step;
        if (value >= target) {
            value = target;
            return true;
        }
        return false;
    }
    value -= step;
    if (value <= target) {
        value = target;
        return true;
    }
    return false;
}

float applyDeadZone(float x, float lower, float upper) {
    const float m = std::fabs(x);
    float f = 0.0f;
    if (m >= upper) {
        f = 1.0f;
    } else if (m > lower) {
        // Example: lower 0.2, upper 0.8 and x = -0.5 give (0.5 - 0.2) / 0.6 = 0.5, returned as
        // -0.5.
        f = (m - lower) / (upper - lower);
    }
    return x < 0.0f ? -f : f;
}

int32_t& gameRandomState() { return g_randomState; }

void setGameRandomSeed(uint32_t seed) { g_randomState = static_cast<int32_t>(seed); }

void seedGameRandom() { setGameRandomSeed(gaGame::randomSeed()); }

void formatLevelTime(float seconds, char16_t (&buffer)[16]) {
    // Adding 0.005 rounds to the nearest hundredth before truncating; e.g. 75.996 becomes 76.001,
    // shown as 1:16.00.
    const float t = clampTime(seconds + 0.005f, 5999.99f);
    const int32_t s = static_cast<int32_t>(t);
    const int32_t hundredths = static_cast<int32_t>((t - static_cast<float>(s)) * 100.0f);
    wideFormat(buffer, sizeof(buffer), u"%d:%02d.%02d", s / 60, s % 60, hundredths);
}

void formatPlayTime(float seconds, char16_t (&buffer)[128]) {
    // Adding 0.5 rounds to whole seconds; e.g. 3725.6 becomes 3726, which splits into 1 hour and a
    // remainder of 126, so 1:02:06.
    const float t = clampTime(seconds + 0.5f, 359999.0f);
    const int32_t s = static_cast<int32_t>(t);
    const int32_t r = s % 3600;
    wideFormat(buffer, sizeof(buffer), u"%d:%02d:%02d", s / 3600, r / 60, r % 60);
}
