#pragma once

#include <cstdint>

#include "engine/graphics/wsFrameClock.h"

// Holds each frame to a whole number of display periods, measured from the end of the previous
// frame's hold, and reports how many periods it took: the game's time step. A frame up to 10
// percent late counts as one period. The wait sleeps to an absolute deadline a quarter of a
// millisecond before the end of the hold, so neither the time the sleep call starts nor the
// scheduler's rounding adds up, and polls the counter only for that last quarter (a sleep's
// wake-up is often that late on a busy machine).
class wsFramePacer {
public:
    explicit wsFramePacer(wsFrameClock& clock = wsFrameClock::system()) : clock_(&clock) {}

    void setClock(wsFrameClock& clock) { clock_ = &clock; }
    wsFrameClock& clock() { return *clock_; }

    // Starts measuring the next frame now.
    void start() { frameStart_ = clock_->counter(); }

    // Holds the frame that started at the last start or hold; period in milliseconds;
    // atLeastTwo holds it to two periods at least (half rate). Returns the periods it took
    // (at least 1). A period that is not positive holds nothing and counts one.
    uint32_t hold(float period, bool atLeastTwo);

    // How long before the end of a hold the sleep ends and the polling starts, in ms.
    static constexpr float kPollMs = 0.25f;

    // Off (tests and benchmarks only): nothing waits and every frame counts as one period.
    void setHolding(bool on) { holding_ = on; }

    uint32_t getFrameStart() const { return frameStart_; }
    float getLastFrameTime() const { return lastFrameTime_; }
    float getFrameRate() const { return frameRate_; }

private:
    wsFrameClock* clock_;
    uint32_t frameStart_ = 0;
    float lastFrameTime_ = 0.0f;
    float accumulatedTime_ = 0.0f;
    uint32_t frameCount_ = 0;
    float frameRate_ = 60.0f;
    bool holding_ = true;
};
