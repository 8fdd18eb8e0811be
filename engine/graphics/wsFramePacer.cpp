#include "engine/graphics/wsFramePacer.h"

#include <cmath>

#include "engine/core/elClock.h"

uint32_t wsFramePacer::hold(float period, bool atLeastTwo) {
    uint32_t now = clock_->counter();
    float elapsed = wsFrameClock::elapsedMs(frameStart_, now);
    if (!holding_ || !(period > 0.0f)) {
        frameStart_ = now;
        lastFrameTime_ = elapsed;
        return 1;
    }

    float target = period * std::ceil(elapsed / period);
    if (elapsed < 1.1f * period) target = period;
    if (atLeastTwo && target < 2.0f * period) target = 2.0f * period;
    while (target > elapsed) {
        if (target - elapsed > 2.0f) clock_->sleep(1);
        now = clock_->counter();
        elapsed = wsFrameClock::elapsedMs(frameStart_, now);
    }

    uint32_t periods = static_cast<uint32_t>(elapsed / period);
    frameStart_ = now;
    lastFrameTime_ = elapsed;
    // Measure the next frame from the last period boundary rather than from now.
    if (elapsed > period) {
        double ticksPerMs = g_ticksPerMicrosecond * 1000.0;
        frameStart_ -= static_cast<uint32_t>(ticksPerMs * std::fmod(elapsed, period));
    }

    accumulatedTime_ += elapsed;
    ++frameCount_;
    if (accumulatedTime_ >= 1000.0f) {
        frameRate_ = 1000.0f / (accumulatedTime_ / static_cast<float>(frameCount_));
        accumulatedTime_ = 0.0f;
        frameCount_ = 0;
    }
    return periods;
}
