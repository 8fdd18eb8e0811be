#pragma once

#include <cstdint>

// The renderer's time: the performance counter's low 32 bits (differences taken unsigned, in
// ticks of g_ticksPerMicrosecond), a sleep, and a sleep to an absolute counter reading. Tests
// give the renderer a clock of their own.
class wsFrameClock {
public:
    virtual ~wsFrameClock() = default;
    virtual uint32_t counter();
    virtual void sleep(uint32_t milliseconds);
    // Sleeps until counter() reaches deadline (read as at most about three and a half minutes
    // ahead of now; a deadline already passed returns at once).
    virtual void sleepUntil(uint32_t deadline);

    // The clock of the running program.
    static wsFrameClock& system();

    // Milliseconds between two counter readings: whole microseconds, divided by 1000.
    static float elapsedMs(uint32_t from, uint32_t to);
};
