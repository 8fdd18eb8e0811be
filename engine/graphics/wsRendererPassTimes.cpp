/*
 * Adds up wall-clock time per render pass and prints averages. beginFrame stores the clock and a
 * starting counter; each mark, except kHold, first waits until the device has finished through a
 * timestamp query, then charges the time since the previous mark to its pass. endFrame counts
 * frames and, every kReportFrames, prints each pass's average and the total, then starts over.
 * Nothing happens until enabled and given a clock.
 */
#include "engine/graphics/wsRendererPassTimes.h"

#include <thread>

#include "engine/graphics/wsFrameClock.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfQuery.h"

wsRendererPassTimes::~wsRendererPassTimes() { release(); }

void wsRendererPassTimes::release() { pfSafeRelease(fence_); }

const char* wsRendererPassTimes::name(Pass pass) {
    static constexpr const char* kNames[kPasses] = {
        "textures", "clear",     "depth",    "shadowmaps", "scene", "posteffects",
        "2d",       "finalcopy", "overlays", "present",    "hold"};
    // An out-of-range pass gives an empty name.
    return pass < kPasses ? kNames[pass] : "";
}

void wsRendererPassTimes::beginFrame(wsFrameClock& clock) {
    if (!enabled_) return;
    clock_ = &clock;
    last_ = clock.counter();
}

void wsRendererPassTimes::finish(pfDevice* device) {
    // A timestamp read with a flush is only there once the device has done everything before
    // it.
    if (!device) return;
    // The query is made once and kept until release; if it cannot be made, the mark still counts
    // time without waiting.
    if (!fence_ && pfFailed(device->createQuery(pfQueryType::timestamp, &fence_))) return;
    fence_->issue(pfIssue::end);
    uint64_t value = 0;
    while (fence_->getData(&value, sizeof value, pfGetData::flush) == pfResults::notReady)
        std::this_thread::yield();
}

void wsRendererPassTimes::mark(Pass pass, pfDevice* device) {
    if (!enabled_ || !clock_ || pass >= kPasses) return;
    // The hold pass only paces, so it skips the device wait.
    if (pass != kHold) finish(device);
    const uint32_t now = clock_->counter();
    totals_[pass] += wsFrameClock::elapsedMs(last_, now);
    last_ = now;
}

void wsRendererPassTimes::endFrame(FILE* out) {
    if (!enabled_ || !clock_) return;
    if (++frames_ < kReportFrames) return;
    double total = 0.0;
    for (double t : totals_) total += t;
    std::fprintf(out, "pass times (ms per frame over %u frames):", frames_);
    for (uint32_t p = 0; p < kPasses; ++p) {
        std::fprintf(out, " %s %.3f", name(static_cast<Pass>(p)), totals_[p] / frames_);
        totals_[p] = 0.0;
    }
    std::fprintf(out, " total %.3f\n", total / frames_);
    std::fflush(out);
    frames_ = 0;
}
