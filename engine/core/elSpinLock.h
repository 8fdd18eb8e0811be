#pragma once

#include <atomic>
#include <thread>

// A small lock for short critical sections that are never re-entered. It is constant-initialised
// and trivially destructible, so it works before any static constructor has run and after static
// destructors have. Taking a free lock is one atomic exchange. A waiter backs off exponentially
// (fewer threads hammer the lock's cache line while the holder works), then yields its time slice
// in case the holder was preempted.
class elSpinLock {
public:
    constexpr elSpinLock() = default;
    elSpinLock(const elSpinLock&) = delete;
    elSpinLock& operator=(const elSpinLock&) = delete;

    void lock() noexcept {
        if (!locked_.exchange(true, std::memory_order_acquire)) return;
        lockContended();
    }

    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

private:
    static constexpr unsigned kMaxBackoff = 4096;

    [[gnu::noinline]] void lockContended() noexcept {
        unsigned backoff = 1;
        for (;;) {
            while (locked_.load(std::memory_order_relaxed)) {
                if (backoff <= kMaxBackoff) {
                    for (unsigned i = 0; i < backoff; ++i) pause();
                    backoff *= 2;
                } else {
                    std::this_thread::yield();
                }
            }
            if (!locked_.exchange(true, std::memory_order_acquire)) return;
        }
    }

    static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<bool> locked_{false};
};
