/*
 * Keeps the failure injections for each point, the scripted loss state and the occlusion sample
 * count behind one mutex, so a test thread and a device thread see consistent values. Tests arm a
 * point with failCall. Each device call at that point goes through consumeFailure, which counts
 * the call, lets `skip` calls pass, then returns the stored result `times` times. Loss moves from
 * lost to notReset only through allowReset, and back to none through onReset.
 */
#include "platform/graphics/pfGraphicsControl.h"

// Overwrites any earlier injection at the point but keeps its call count.
void pfGraphicsControl::failCall(pfFailPoint point, uint32_t skip, uint32_t times,
                                 pfResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    Injection& injection = injections_[size_t(point)];
    injection.skip = skip;
    injection.times = times;
    injection.result = result;
}

void pfGraphicsControl::clearFailures() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zeroing times alone disarms a point, because consumeFailure tests times before skip; stale
    // skip, result and call counts stay.
    for (Injection& injection : injections_) injection.times = 0;
}

uint32_t pfGraphicsControl::callCount(pfFailPoint point) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return injections_[size_t(point)].calls;
}

void pfGraphicsControl::loseDevice() {
    std::lock_guard<std::mutex> lock(mutex_);
    loss_ = pfLossState::lost;
}

void pfGraphicsControl::allowReset() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Does nothing unless the device is lost, so calling it in state none cannot produce notReset.
    if (loss_ == pfLossState::lost) loss_ = pfLossState::notReset;
}

pfLossState pfGraphicsControl::lossState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loss_;
}

bool pfGraphicsControl::consumeFailure(pfFailPoint point, pfResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    Injection& injection = injections_[size_t(point)];
    // The count rises before any check, so callCount includes both passing and failing calls.
    ++injection.calls;
    if (injection.times == 0) return false;
    // Example: failCall(point, 1, 2) lets the first call pass (skip goes to 0), fails the second
    // and third, and lets the fourth pass once times reaches 0.
    if (injection.skip > 0) {
        --injection.skip;
        return false;
    }
    --injection.times;
    result = injection.result;
    return true;
}

void pfGraphicsControl::onReset() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clears the loss from any state, including lost.
    loss_ = pfLossState::none;
}

void pfGraphicsControl::setOcclusionSamples(uint32_t samples) {
    std::lock_guard<std::mutex> lock(mutex_);
    occlusionSamples_ = samples;
}

uint32_t pfGraphicsControl::occlusionSamples() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return occlusionSamples_;
}
