#include "platform/kernel/pfThread.h"

#include <SDL2/SDL_thread.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/kernel/pfTestHooks.h"

struct pfThread::State {
    Entry entry = nullptr;
    void* argument = nullptr;
    pfEvent go{true, false};
    pfEvent ended{true, false};
    pfEvent idKnown{true, false};
    std::atomic<uint32_t> tid{0};
    // The nice value the thread inherited from its creator; priorities are set relative to it.
    std::atomic<int> baseNice{0};
    std::atomic<int> exitCode{0};
    pthread_t handle{};
    bool joined = false;
    // The running thread holds one reference so that the state outlives a dropped object.
    std::shared_ptr<State> self;
};

namespace {

void* threadMain(void* raw) {
    auto* state = static_cast<pfThread::State*>(raw);
    std::shared_ptr<pfThread::State> keep = std::move(state->self);
    state->tid.store(pfCurrentThreadId());
    state->baseNice.store(getpriority(PRIO_PROCESS, state->tid.load()));
    state->idKnown.set();
    state->go.wait();
    state->exitCode.store(state->entry(state->argument));
    // SDL keeps per-thread data for the threads that called it and did not come from it (the
    // game thread starts the audio device, for one) and frees it only when asked to.
    SDL_TLSCleanup();
    state->ended.set();
    return nullptr;
}

// Offsets from the creator's nice value, as the engine's priorities are relative to the
// process's own.
int niceOffsetFor(pfThreadPriority priority) {
    switch (priority) {
        case pfThreadPriority::belowNormal: return 5;
        case pfThreadPriority::aboveNormal: return -5;
        case pfThreadPriority::normal: break;
    }
    return 0;
}

}  // namespace

pfThread::pfThread() = default;

pfThread::~pfThread() {
    if (state_ && !state_->joined) pthread_detach(state_->handle);
}

bool pfThread::start(Entry entry, void* argument, bool suspended) {
    if (state_ || pfTestHooks::consumeFailure(pfTestHooks::threadCreationFailures)) return false;
    auto state = std::make_shared<State>();
    state->entry = entry;
    state->argument = argument;
    state->self = state;
    if (!suspended) state->go.set();
    if (pthread_create(&state->handle, nullptr, threadMain, state.get()) != 0) {
        state->self.reset();
        return false;
    }
    state->idKnown.wait();
    state_ = std::move(state);
    return true;
}

void pfThread::resume() {
    if (state_) state_->go.set();
}

bool pfThread::isStarted() const { return state_ != nullptr; }

void pfThread::setPriority(pfThreadPriority priority) {
    if (!state_) return;
    // Linux keeps a nice value per thread id; failure (no privilege to raise it) is ignored.
    int nice = std::clamp(state_->baseNice.load() + niceOffsetFor(priority), -20, 19);
    setpriority(PRIO_PROCESS, state_->tid.load(), nice);
}

bool pfThread::hasEnded() const { return state_ && state_->ended.isSet(); }

pfEvent* pfThread::endedEvent() { return state_ ? &state_->ended : nullptr; }

pfWaitResult pfThread::wait(uint32_t timeoutMs) {
    if (!state_) return pfWaitResult::signalled;
    return state_->ended.wait(timeoutMs);
}

int pfThread::join() {
    if (!state_) return 0;
    if (!state_->joined) {
        pthread_join(state_->handle, nullptr);
        state_->joined = true;
    }
    return state_->exitCode.load();
}

uint32_t pfThread::id() const { return state_ ? state_->tid.load() : 0; }

uint32_t pfCurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }
