#pragma once

#include <cstdint>

// The high-resolution counter: ticks since an arbitrary start, and ticks per second.
// Both report false when no counter is available (only the test hook makes that happen here).
bool pfQueryCounterFrequency(int64_t& ticksPerSecond);
bool pfQueryCounter(int64_t& ticks);

void pfSleepMilliseconds(uint32_t milliseconds);
