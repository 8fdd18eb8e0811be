#include "engine/graphics/wsFrameClock.h"

#include "engine/core/elClock.h"
#include "platform/kernel/pfClock.h"

uint32_t wsFrameClock::counter() {
    int64_t ticks = 0;
    pfQueryCounter(ticks);
    return static_cast<uint32_t>(ticks);
}

void wsFrameClock::sleep(uint32_t milliseconds) { pfSleepMilliseconds(milliseconds); }

void wsFrameClock::sleepUntil(uint32_t deadline) {
    int64_t now = 0;
    pfQueryCounter(now);
    // The low 32 bits name the deadline: it lies this many ticks after now (signed, so a
    // deadline just passed is not taken for one seven minutes away).
    const int32_t ahead = static_cast<int32_t>(deadline - static_cast<uint32_t>(now));
    if (ahead > 0) pfSleepUntilCounter(now + ahead);
}

wsFrameClock& wsFrameClock::system() {
    static wsFrameClock clock;
    return clock;
}

float wsFrameClock::elapsedMs(uint32_t from, uint32_t to) {
    uint32_t ticks = to - from;
    uint64_t microseconds =
        static_cast<uint64_t>(static_cast<double>(ticks) / g_ticksPerMicrosecond);
    return static_cast<float>(microseconds) / 1000.0f;
}
