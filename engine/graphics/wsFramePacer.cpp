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
    const double ticksPerMs = g_ticksPerMicrosecond * 1000.0;
    // One sleep: its deadline is absolute, so a second one would end at once.
    bool slept = false;
    while (target > elapsed) {
        if (!slept && target - elapsed > kPollMs) {
            slept = true;
            // Through 64 bits: the counter's low 32 bits wrap, a double above 2^32 must not be
            // converted to them directly.
            const double ticks = ticksPerMs * static_cast<double>(target - kPollMs);
            clock_->sleepUntil(frameStart_ + static_cast<uint32_t>(static_cast<uint64_t>(ticks)));
        }
        now = clock_->counter();
        elapsed = wsFrameClock::elapsedMs(frameStart_, now);
    }

    uint32_t periods = static_cast<uint32_t>(elapsed / period);
    frameStart_ = now;
    lastFrameTime_ = elapsed;
    // Measure the next frame from the last period boundary rather than from now.
    if (elapsed > period) {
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
