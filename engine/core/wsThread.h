#pragma once

#include <cstdint>

#include "platform/kernel/pfThread.h"

// Base of every worker thread: a priority code (0 below normal, 2 above normal, any other
// value normal), the thread and its id. Dropping the object neither stops nor waits for the
// thread.
class wsThread {
public:
    explicit wsThread(int32_t priorityCode) : priorityCode_(priorityCode) {}
    virtual ~wsThread() = default;
    wsThread(const wsThread&) = delete;
    wsThread& operator=(const wsThread&) = delete;

    // False when no thread could be created; otherwise the priority is applied.
    virtual bool start(bool suspended);
    // The thread's body; its result is the thread's exit code.
    virtual int run() = 0;

    void setPriority();
    void resume() { handle_.resume(); }

    // The "has it ended" test that never blocks, a timed wait and the final join.
    bool hasEnded() const { return handle_.hasEnded(); }
    pfWaitResult wait(uint32_t timeoutMs = pfWaitForever) { return handle_.wait(timeoutMs); }
    int join() { return handle_.join(); }
    // Set once the thread has ended; null before the start.
    pfEvent* getEndedEvent() { return handle_.endedEvent(); }

    int32_t getPriorityCode() const { return priorityCode_; }
    uint32_t getThreadId() const { return handle_.id(); }

private:
    static int threadEntry(void* object);

    int32_t priorityCode_;
    pfThread handle_;
};
