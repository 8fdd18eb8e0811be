#pragma once

#include <mutex>

// A lock that the owning thread may take again while it holds it, as the engine's critical
// sections expect.
class pfRecursiveLock {
public:
    void enter() { mutex_.lock(); }
    bool tryEnter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }

    // Lockable, so std::lock_guard and std::scoped_lock work with it.
    void lock() { enter(); }
    bool try_lock() { return tryEnter(); }
    void unlock() { leave(); }

private:
    std::recursive_mutex mutex_;
};
