#include "platform/kernel/pfThread.h"

#include <SDL2/SDL_thread.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/kernel/pfTestHooks.h"

struct pfThread::State {
    Entry entry = nullptr;
    void* argument = nullptr;
    pfEvent go{true, false};
    pfEvent ended{true, false};
    std::atomic<uint32_t> tid{0};
    // The nice value the thread started with (its starter's); priorities are set relative to it.
    std::atomic<int> baseNice{0};
    std::atomic<int> exitCode{0};
    // Set, under the lock, once the body has returned: from then on the OS thread may run another
    // body, and a priority change through this object would reach that one.
    std::mutex priorityLock;
    bool bodyReturned = false;
};

namespace {

// OS threads outlive the bodies they run: under AddressSanitizer creating and joining a thread
// costs milliseconds, and the engine makes one per music object. A thread whose body has returned
// waits parked for a while, at the priority it was created with, and the next start made at that
// priority hands it its body instead of creating a thread. Threads are detached: a body's end is
// its ended event, never the OS thread's.
constexpr size_t kMaxParked = 8;
constexpr auto kParkedFor = std::chrono::seconds(5);

struct Worker {
    uint32_t tid = 0;
    // The nice value it was created with, which it has again whenever it is parked.
    int nice = 0;
    // The body to run next; handed over under the pool's lock.
    std::shared_ptr<pfThread::State> next;
    std::condition_variable wake;
};

struct Pool {
    std::mutex lock;
    std::vector<Worker*> parked;
};

// Never destroyed: parked threads still wait on it while the process exits.
Pool& pool() {
    static Pool* made = new Pool;
    return *made;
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

int niceOf(uint32_t tid) { return getpriority(PRIO_PROCESS, tid); }

// Runs one body to its end. Afterwards no priority change can reach the thread through the
// body's object, and the thread has the nice value it was created with again (false when that
// could not be restored: raising a priority needs a privilege the process may not have).
bool runBody(Worker& worker, pfThread::State& state) {
    state.go.wait();
    state.exitCode.store(state.entry(state.argument));
    // SDL keeps per-thread data for the threads that called it and did not come from it (the
    // game thread starts the audio device, for one) and frees it only when asked to.
    SDL_TLSCleanup();
    {
        std::lock_guard<std::mutex> lock(state.priorityLock);
        state.bodyReturned = true;
    }
    if (niceOf(worker.tid) == worker.nice) return true;
    setpriority(PRIO_PROCESS, worker.tid, worker.nice);
    return niceOf(worker.tid) == worker.nice;
}

void* workerMain(void* raw) {
    auto* worker = static_cast<Worker*>(raw);
    std::shared_ptr<pfThread::State> state = std::move(worker->next);
    Pool& threads = pool();
    for (;;) {
        bool parked = false;
        if (runBody(*worker, *state)) {
            // Parked before the end is told, so that a start right after a join finds it.
            std::lock_guard<std::mutex> lock(threads.lock);
            if (threads.parked.size() < kMaxParked) {
                threads.parked.push_back(worker);
                parked = true;
            }
        }
        state->ended.set();
        state.reset();
        if (!parked) break;
        std::unique_lock<std::mutex> lock(threads.lock);
        worker->wake.wait_for(lock, kParkedFor, [worker] { return worker->next != nullptr; });
        if (!worker->next) {
            std::erase(threads.parked, worker);
            break;
        }
        state = std::move(worker->next);
    }
    delete worker;
    return nullptr;
}

// A parked thread made at that nice value, now running the body; false when there is none.
bool handToParked(const std::shared_ptr<pfThread::State>& state, int nice) {
    Pool& threads = pool();
    std::lock_guard<std::mutex> lock(threads.lock);
    auto found = std::find_if(threads.parked.begin(), threads.parked.end(),
                              [nice](const Worker* w) { return w->nice == nice; });
    if (found == threads.parked.end()) return false;
    Worker* worker = *found;
    threads.parked.erase(found);
    state->tid.store(worker->tid);
    state->baseNice.store(worker->nice);
    worker->next = state;
    worker->wake.notify_one();
    return true;
}

// A new detached thread running the body; it inherits its creator's nice value.
bool createWorker(const std::shared_ptr<pfThread::State>& state, int nice) {
    auto* worker = new Worker;
    worker->nice = nice;
    worker->next = state;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    // The worker is read by the new thread only; its id is known before the thread runs.
    pfEvent idKnown(true, false);
    struct Start {
        Worker* worker;
        pfEvent* idKnown;
    } start{worker, &idKnown};
    const int created = pthread_create(
        &handle, &attributes,
        [](void* raw) -> void* {
            const Start start = *static_cast<Start*>(raw);
            start.worker->tid = pfCurrentThreadId();
            start.worker->next->tid.store(start.worker->tid);
            start.worker->next->baseNice.store(start.worker->nice);
            start.idKnown->set();
            return workerMain(start.worker);
        },
        &start);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        delete worker;
        return false;
    }
    idKnown.wait();
    return true;
}

}  // namespace

pfThread::pfThread() = default;

pfThread::~pfThread() = default;

bool pfThread::start(Entry entry, void* argument, bool suspended) {
    if (state_ || pfTestHooks::consumeFailure(pfTestHooks::threadCreationFailures)) return false;
    auto state = std::make_shared<State>();
    state->entry = entry;
    state->argument = argument;
    if (!suspended) state->go.set();
    const int nice = niceOf(pfCurrentThreadId());
    if (!handToParked(state, nice) && !createWorker(state, nice)) return false;
    state_ = std::move(state);
    return true;
}

void pfThread::resume() {
    if (state_) state_->go.set();
}

bool pfThread::isStarted() const { return state_ != nullptr; }

void pfThread::setPriority(pfThreadPriority priority) {
    if (!state_) return;
    std::lock_guard<std::mutex> lock(state_->priorityLock);
    if (state_->bodyReturned) return;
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
    state_->ended.wait();
    return state_->exitCode.load();
}

uint32_t pfThread::id() const { return state_ ? state_->tid.load() : 0; }

uint32_t pfCurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }
