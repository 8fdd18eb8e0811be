#pragma once

#include <cstdint>

// The high-resolution counter: ticks since an arbitrary start, and ticks per second.
// Both report false when no counter is available (only the test hook makes that happen here).
bool pfQueryCounterFrequency(int64_t& ticksPerSecond);
bool pfQueryCounter(int64_t& ticks);

void pfSleepMilliseconds(uint32_t milliseconds);
// Sleeps until the counter reaches ticks (an absolute reading, not a span), so that time lost
// before the call or to a signal does not lengthen the wait; returns at once when it already has.
void pfSleepUntilCounter(int64_t ticks);
