/*
 * Converts the real-time clock into a count of 100-nanosecond intervals since 1601 and into UTC
 * calendar parts, unless a test has fixed the clock. A non-zero value stored by
 * pfOverrideSystemFileTime replaces the clock for both functions, and storing 0 hands them back to
 * it.
 */
#include "platform/kernel/pfTime.h"

#include <time.h>

#include <atomic>

namespace {

std::atomic<uint64_t> fixedFileTime{0};

}  // namespace

uint64_t pfGetSystemFileTime() {
    uint64_t fixed = fixedFileTime.load();
    if (fixed) return fixed;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Seconds become 10,000,000 units each and nanoseconds are divided by 100: tv_sec 1 and
    // tv_nsec 500 give the epoch offset plus 10,000,005.
    return pfFileTimeOfUnixEpoch + static_cast<uint64_t>(now.tv_sec) * 10000000ull +
           static_cast<uint64_t>(now.tv_nsec) / 100;
}

void pfGetSystemTime(pfSystemTime& time) {
    uint64_t fileTime = pfGetSystemFileTime();
    // A time before 1970 is clamped to the epoch itself.
    uint64_t sinceEpoch = fileTime >= pfFileTimeOfUnixEpoch ? fileTime - pfFileTimeOfUnixEpoch : 0;
    time_t seconds = static_cast<time_t>(sinceEpoch / 10000000ull);
    tm parts;
    gmtime_r(&seconds, &parts);
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    // The part below one second, in units, divided by 10,000: 12,345,678 units since the epoch
    // give second 1 and 234 milliseconds.
    time.milliseconds = static_cast<int32_t>(sinceEpoch % 10000000ull / 10000);
}

void pfOverrideSystemFileTime(uint64_t fileTime) { fixedFileTime.store(fileTime); }
