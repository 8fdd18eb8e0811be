#pragma once

#include <cstdint>
#include <functional>

// Wait results shared by the event and thread waits.
enum class pfWaitResult { signalled, timedOut };

constexpr uint32_t pfWaitForever = 0xFFFFFFFFu;

// A signalling object in the manner the engine's threads expect: manual-reset events stay set
// until reset and release every waiter; auto-reset events release one waiter and clear
// themselves as that waiter returns.
class pfEvent {
public:
    pfEvent(bool manualReset, bool initiallySet);
    pfEvent(const pfEvent&) = delete;
    pfEvent& operator=(const pfEvent&) = delete;

    void set();
    // Runs publish and sets the event in one step, under the lock every event shares: a thread
    // that sees what publish stored finds the event already set. publish must not use events.
    void setWith(const std::function<void()>& publish);
    void reset();
    bool isSet() const;

    // Waits up to timeoutMs milliseconds (pfWaitForever: no limit; 0: a test that never blocks).
    pfWaitResult wait(uint32_t timeoutMs = pfWaitForever);

    // Waits until both events are set at once, then consumes both as their reset modes say.
    static pfWaitResult waitForBoth(pfEvent& a, pfEvent& b, uint32_t timeoutMs = pfWaitForever);

    // Waits until either event is set and consumes that one as its reset mode says (a first
    // when both are). Returns 0 for a, 1 for b, -1 when the time ran out.
    static int waitForEither(pfEvent& a, pfEvent& b, uint32_t timeoutMs = pfWaitForever);

private:
    bool manualReset_;
    bool signalled_;
};
