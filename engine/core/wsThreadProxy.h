#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/elGame.h"
#include "engine/core/wsThread.h"
#include "platform/kernel/pfEvent.h"

// The id of the game's proxy (helper) thread, published by that thread when it starts; 0 until
// then (no helper thread) and never cleared. Debug output compares the caller's id with it.
extern std::atomic<uint32_t> g_helperThreadId;

// The game's proxy thread: runs the game's threaded update on a thread of its own, started by
// beginUpdate and awaited by endUpdate. Nothing in this game starts an update, so the thread
// waits on its go event from its start until the game thread ends it.
class wsThreadProxy : public elGame::threadProxy, public wsThread {
public:
    // Called on the game thread by every endUpdate once the thread is idle: the program hands
    // over what the thread queued for the frame (its debug-text queue).
    using UpdateEnded = void (*)();

    // Starts the thread and waits until it is idle. When no thread can be made, updates run on
    // the calling thread, as the base proxy runs them.
    explicit wsThreadProxy(elGame* game, UpdateEnded updateEnded = nullptr);

    void beginUpdate(int32_t frames, float period) override;
    void endUpdate() override;

    // Game-thread shutdown: tells the idle thread to end and wakes it; does not wait for it.
    void quit();

    bool hasThread() const { return started_; }

    int run() override;

private:
    pfEvent go_{true, false};
    pfEvent done_{true, false};
    // Written before go is set and read after it is seen.
    int32_t frames_ = 0;
    float period_ = 0.0f;
    std::atomic<uint8_t> quit_{0};
    UpdateEnded updateEnded_;
    bool started_ = false;
};
