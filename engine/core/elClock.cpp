#include "engine/core/elClock.h"

#include "platform/kernel/pfClock.h"

double g_ticksPerMicrosecond = 10.0;

uint32_t getMicroseconds() {
    int64_t ticks = 0;
    pfQueryCounter(ticks);
    // Through 64 bits: converting a double above 2^32 straight to uint32 is undefined.
    return static_cast<uint32_t>(
        static_cast<uint64_t>(static_cast<double>(ticks) / g_ticksPerMicrosecond));
}
