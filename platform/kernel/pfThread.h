#pragma once

#include <cstdint>
#include <memory>

#include "platform/kernel/pfEvent.h"

enum class pfThreadPriority { belowNormal, normal, aboveNormal };

// A native thread with the life the engine's thread classes expect: it may start suspended,
// its end can be tested without blocking, and dropping the object neither stops nor joins it.
// The OS thread behind it may have run an earlier object's body that has ended, and may run a
// later one once this body has returned: its end is the end of the body, and the id (the OS
// thread's) can be one an ended thread had, as the engine's platform allows.
class pfThread {
public:
    using Entry = int (*)(void* argument);

    pfThread();
    ~pfThread();
    pfThread(const pfThread&) = delete;
    pfThread& operator=(const pfThread&) = delete;

    // False when no thread could be created; a started object cannot be started again.
    bool start(Entry entry, void* argument, bool suspended);
    void resume();
    bool isStarted() const;

    // Best effort: raising a priority needs privileges on Linux and is skipped without them.
    // Relative to the starter's priority at the start; no effect once the body has returned.
    void setPriority(pfThreadPriority priority);

    bool hasEnded() const;
    // A manual-reset event set when the thread has ended, for waits on several things at once;
    // null before the start. It lives as long as this object.
    pfEvent* endedEvent();
    pfWaitResult wait(uint32_t timeoutMs = pfWaitForever);
    // Waits for the end and returns the thread's exit code (the body's result).
    int join();

    uint32_t id() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

uint32_t pfCurrentThreadId();
