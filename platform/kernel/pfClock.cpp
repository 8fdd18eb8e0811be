#include "platform/kernel/pfClock.h"

#include <errno.h>
#include <time.h>

#include "platform/kernel/pfTestHooks.h"

namespace {

// 100 ns ticks: fine enough for frame timing, and the counter's low 32 bits, which the
// renderer's timings take differences of, wrap only after about seven minutes.
constexpr int64_t kTicksPerSecond = 10000000;

}  // namespace

bool pfQueryCounterFrequency(int64_t& ticksPerSecond) {
    if (pfTestHooks::consumeFailure(pfTestHooks::counterFailures)) return false;
    ticksPerSecond = kTicksPerSecond;
    return true;
}

bool pfQueryCounter(int64_t& ticks) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    ticks = static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
    return true;
}

void pfSleepUntilCounter(int64_t ticks) {
    if (ticks < 0) return;
    timespec deadline{static_cast<time_t>(ticks / kTicksPerSecond),
                      static_cast<long>(ticks % kTicksPerSecond) * 100L};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void pfSleepMilliseconds(uint32_t milliseconds) {
    timespec span{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&span, &span) != 0) {
    }
}
