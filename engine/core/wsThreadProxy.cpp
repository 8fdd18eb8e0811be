/*
 * Runs the game's threaded update on a helper thread paced by two events: go wakes the helper and
 * done reports it idle. Without a thread, beginUpdate runs the update inline.
 */
#include "engine/core/wsThreadProxy.h"

#include "platform/kernel/pfThread.h"

std::atomic<uint32_t> g_helperThreadId{0};

wsThreadProxy::wsThreadProxy(elGame* game, UpdateEnded updateEnded)
    : elGame::threadProxy(game), wsThread(1), updateEnded_(updateEnded) {
    started_ = start(false);
    if (started_) done_.wait();
}

void wsThreadProxy::beginUpdate(int32_t frames, float period) {
    if (!started_) {
        runUpdate(frames, period);
        return;
    }
    frames_ = frames;
    period_ = period;
    done_.reset();
    go_.set();
}

void wsThreadProxy::endUpdate() {
    if (started_) done_.wait();
    if (updateEnded_) updateEnded_();
}

void wsThreadProxy::quit() {
    quit_.store(1);
    endUpdate();
    // Set after the wait, so the woken helper sees quit, skips the update and returns 0 at its
    // next check.
    go_.set();
}

int wsThreadProxy::run() {
    g_helperThreadId.store(pfCurrentThreadId());
    for (;;) {
        done_.set();
        if (quit_.load()) return 0;
        go_.wait();
        go_.reset();
        if (!quit_.load()) runUpdate(frames_, period_);
    }
}
