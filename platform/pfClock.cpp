/*
 * Counts ticks of the monotonic clock in nanoseconds, so the frequency is fixed at one billion per
 * second; a test hook can make the frequency query fail.
 */
#include "platform/pfClock.h"

#include <time.h>

#include "platform/pfTestHooks.h"

bool pfQueryCounterFrequency(int64_t& ticksPerSecond) {
    if (pfTestHooks::consumeFailure(pfTestHooks::counterFailures)) return false;
    ticksPerSecond = 1000000000;
    return true;
}

bool pfQueryCounter(int64_t& ticks) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    ticks = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return true;
}

void pfSleepMilliseconds(uint32_t milliseconds) {
    timespec span{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time still left back into span, so an interrupted sleep continues for
    // only the rest.
    while (nanosleep(&span, &span) != 0) {
    }
}
