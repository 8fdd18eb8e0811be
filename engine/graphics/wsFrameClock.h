#pragma once

#include <cstdint>

// The renderer's time: the performance counter's low 32 bits (differences taken unsigned, in
// ticks of g_ticksPerMicrosecond) and a sleep. Tests give the renderer a clock of their own.
class wsFrameClock {
public:
    virtual ~wsFrameClock() = default;
    virtual uint32_t counter();
    virtual void sleep(uint32_t milliseconds);

    // The clock of the running program.
    static wsFrameClock& system();

    // Milliseconds between two counter readings: whole microseconds, divided by 1000.
    static float elapsedMs(uint32_t from, uint32_t to);
};
