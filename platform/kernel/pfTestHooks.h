#pragma once

#include <atomic>

// Failure injection for the start-up and error paths that cannot happen on their own here.
// Each counter makes that many following calls fail; tests set them, nothing else does.
namespace pfTestHooks {

inline std::atomic<int> counterFailures{0};
inline std::atomic<int> threadCreationFailures{0};
inline std::atomic<int> fileOpenFailures{0};
// Milliseconds every overlapped read waits before it starts: slow storage.
inline std::atomic<int> overlappedReadDelayMs{0};
// Above 0: an overlapped read delivers at most this many bytes, as a short read may.
inline std::atomic<int> overlappedReadCapBytes{0};

// True (and one failure fewer) when a failure is pending on the counter.
inline bool consumeFailure(std::atomic<int>& counter) {
    int pending = counter.load();
    while (pending > 0) {
        if (counter.compare_exchange_weak(pending, pending - 1)) return true;
    }
    return false;
}

}  // namespace pfTestHooks
