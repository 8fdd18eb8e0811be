/*
 * Implements auto- and manual-reset events on one process-wide mutex and condition variable.
 * Setters change signalled_ under the mutex, then wake every waiter, and each waiter rechecks its
 * own predicate, so waiters on other events go back to sleep. A wait clears an auto-reset event
 * under the same lock that saw it set, so only one waiter can consume a set. The two-event waits
 * rely on this shared lock to test and consume both flags in one step.
 */
#include "platform/kernel/pfEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Every event shares one mutex and one condition variable: a two-event wait must see and
// consume both states atomically, and the engine has only a handful of waiters at a time.
// Both are never destroyed: threads that are never stopped still signal events during exit.
std::mutex& eventMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::condition_variable& eventCondition() {
    static std::condition_variable* c = new std::condition_variable;
    return *c;
}

template <typename Ready>
pfWaitResult waitUntil(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, Ready ready) {
    // Only the maximum uint32_t means no limit; any other value, 0 included, becomes a deadline on
    // the steady clock, which wall-clock changes do not move.
    if (timeoutMs == pfWaitForever) {
        eventCondition().wait(lock, ready);
        return pfWaitResult::signalled;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // With a predicate, wait_until returns the predicate's final value, so an event set just as
    // the deadline passes still reports signalled.
    return eventCondition().wait_until(lock, deadline, ready) ? pfWaitResult::signalled
                                                              : pfWaitResult::timedOut;
}

}  // namespace

pfEvent::pfEvent(bool manualReset, bool initiallySet)
    : manualReset_(manualReset), signalled_(initiallySet) {}

void pfEvent::set() {
    {
        std::lock_guard<std::mutex> lock(eventMutex());
        signalled_ = true;
    }
    // notify_all, not notify_one: the condition is shared by every event, so a single wake could
    // reach a waiter of another event and be lost.
    eventCondition().notify_all();
}

void pfEvent::setWith(const std::function<void()>& publish) {
    {
        std::lock_guard<std::mutex> lock(eventMutex());
        publish();
        signalled_ = true;
    }
    eventCondition().notify_all();
}

void pfEvent::reset() {
    std::lock_guard<std::mutex> lock(eventMutex());
    signalled_ = false;
}

bool pfEvent::isSet() const {
    std::lock_guard<std::mutex> lock(eventMutex());
    return signalled_;
}

pfWaitResult pfEvent::wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(eventMutex());
    pfWaitResult result = waitUntil(lock, timeoutMs, [this] { return signalled_; });
    if (result == pfWaitResult::signalled && !manualReset_) signalled_ = false;
    return result;
}

pfWaitResult pfEvent::waitForBoth(pfEvent& a, pfEvent& b, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(eventMutex());
    pfWaitResult result =
        waitUntil(lock, timeoutMs, [&a, &b] { return a.signalled_ && b.signalled_; });
    if (result == pfWaitResult::signalled) {
        if (!a.manualReset_) a.signalled_ = false;
        if (!b.manualReset_) b.signalled_ = false;
    }
    return result;
}

int pfEvent::waitForEither(pfEvent& a, pfEvent& b, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(eventMutex());
    if (waitUntil(lock, timeoutMs, [&a, &b] { return a.signalled_ || b.signalled_; }) ==
        pfWaitResult::timedOut)
        return -1;
    // When both are set, a is consumed and b stays set for the next wait.
    pfEvent& which = a.signalled_ ? a : b;
    if (!which.manualReset_) which.signalled_ = false;
    return &which == &a ? 0 : 1;
}
