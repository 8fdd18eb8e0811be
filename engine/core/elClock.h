#pragma once

#include <cstdint>

// Counter ticks per microsecond; set once by the program entry from the counter frequency.
extern double g_ticksPerMicrosecond;

// The counter in whole microseconds, low 32 bits: it wraps after about 71.6 minutes, so users
// take differences.
uint32_t getMicroseconds();
