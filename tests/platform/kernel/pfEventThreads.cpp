/*
 * Tests pfEvent and pfThread. pfEvent takes a manual-reset flag and an initial state, and wait
 * returns signalled or timedOut. An auto-reset event is consumed by the wait that takes it. The
 * two static waits either take both events at once or report the index of the first one set.
 * pfThread starts a function with one argument, optionally suspended, and reports its id, its end,
 * its exit code and an ended event. The later tests show ended OS threads being reused by later
 * starts, with each start still keeping its own end, exit code and priority.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/kernel/pfEvent.h"
#include "platform/kernel/pfThread.h"
#include "tests/support/watchdog.h"

TEST(pfEvent, InitialStateAndTimedWait) {
    Watchdog dog(20);
    pfEvent set(true, true);
    pfEvent clear(false, false);
    EXPECT_EQ(set.wait(0), pfWaitResult::signalled);
    EXPECT_EQ(set.wait(0), pfWaitResult::signalled) << "manual reset stays set";
    EXPECT_EQ(clear.wait(0), pfWaitResult::timedOut);
    EXPECT_EQ(clear.wait(30), pfWaitResult::timedOut);
}

TEST(pfEvent, AutoResetReleasesOneWaiterPerSet) {
    Watchdog dog(20);
    pfEvent event(false, false);
    std::atomic<int> released{0};
    std::thread a([&] {
        // 300 ms lets the waiter that misses the single signal time out, so both joins return.
        if (event.wait(300) == pfWaitResult::signalled) ++released;
    });
    std::thread b([&] {
        if (event.wait(300) == pfWaitResult::signalled) ++released;
    });
    // The 50 ms pause gives both threads time to reach wait before the set.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    event.set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 1);
    // The waiter that got through consumed the signal.
    EXPECT_FALSE(event.isSet());
}

TEST(pfEvent, ManualResetReleasesEveryWaiterUntilReset) {
    Watchdog dog(20);
    pfEvent event(true, false);
    std::atomic<int> released{0};
    std::thread waiters[3];
    for (auto& t : waiters)
        t = std::thread([&] {
            event.wait();
            ++released;
        });
    event.set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_TRUE(event.isSet());
    // reset clears a manual event, so a zero wait then times out.
    event.reset();
    EXPECT_EQ(event.wait(0), pfWaitResult::timedOut);
}

TEST(pfEvent, WaitForBothNeedsBothAndConsumesAutoReset) {
    Watchdog dog(20);
    pfEvent autoEvent(false, false);
    pfEvent manualEvent(true, false);
    autoEvent.set();
    // The auto event is set but the manual one is not, so the 20 ms joint wait must time out.
    EXPECT_EQ(pfEvent::waitForBoth(autoEvent, manualEvent, 20), pfWaitResult::timedOut);
    EXPECT_TRUE(autoEvent.isSet()) << "a timed-out wait consumes nothing";
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        manualEvent.set();
    });
    EXPECT_EQ(pfEvent::waitForBoth(autoEvent, manualEvent), pfWaitResult::signalled);
    setter.join();
    // The successful joint wait consumed the auto event, and the manual one stays set.
    EXPECT_FALSE(autoEvent.isSet());
    EXPECT_TRUE(manualEvent.isSet());
}

TEST(pfEvent, WaitForEitherTellsWhichAndConsumesOnlyThatOne) {
    Watchdog dog(20);
    pfEvent first(false, false);
    pfEvent second(true, false);
    // -1 reports a timeout. On success the result is the index: 0 for the first event, 1 for the
    // second.
    EXPECT_EQ(pfEvent::waitForEither(first, second, 20), -1);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        second.set();
    });
    EXPECT_EQ(pfEvent::waitForEither(first, second), 1);
    setter.join();
    EXPECT_TRUE(second.isSet()) << "manual reset stays set";
    first.set();
    EXPECT_EQ(pfEvent::waitForEither(first, second), 0) << "the first wins when both are set";
    EXPECT_FALSE(first.isSet());
    EXPECT_TRUE(second.isSet());
}

namespace {

// start takes a function with a void* argument returning int. This one counts its runs and returns
// 42, which join must hand back as the exit code.
int recordAndReturn(void* argument) {
    static_cast<std::atomic<int>*>(argument)->fetch_add(1);
    return 42;
}

}  // namespace

TEST(pfThread, SuspendedStartRunsOnlyAfterResume) {
    Watchdog dog(20);
    std::atomic<int> runs{0};
    pfThread thread;
    ASSERT_TRUE(thread.start(recordAndReturn, &runs, true));
    EXPECT_NE(thread.id(), 0u);
    // A running thread would have counted within these 30 ms, so a count still at 0 shows the
    // suspended start held it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_FALSE(thread.hasEnded());
    thread.resume();
    EXPECT_EQ(thread.join(), 42);
    EXPECT_TRUE(thread.hasEnded());
    EXPECT_EQ(runs.load(), 1);
}

TEST(pfThread, EndedEventIsSetWhenTheThreadReturns) {
    Watchdog dog(20);
    pfEvent go(true, false);
    pfThread thread;
    // No ended event exists before start.
    EXPECT_EQ(thread.endedEvent(), nullptr);
    ASSERT_TRUE(thread.start(
        [](void* event) {
            static_cast<pfEvent*>(event)->wait();
            return 0;
        },
        &go, false));
    pfEvent* ended = thread.endedEvent();
    ASSERT_NE(ended, nullptr);
    // The body is still blocked on go, so the ended event stays clear.
    EXPECT_EQ(ended->wait(20), pfWaitResult::timedOut);
    go.set();
    EXPECT_EQ(ended->wait(), pfWaitResult::signalled);
    thread.join();
}

TEST(pfThread, DroppedObjectLeavesTheThreadRunning) {
    Watchdog dog(20);
    // The thread outlives its object, so what it touches is static; cleared for every run.
    static pfEvent go(true, false);
    static std::atomic<bool> finished{false};
    go.reset();
    finished = false;
    {
        pfThread thread;
        ASSERT_TRUE(thread.start(
            [](void*) {
                go.wait();
                finished = true;
                return 0;
            },
            nullptr, false));
    }
    go.set();
    while (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(pfThread, BelowNormalPriorityLowersOnlyThatThread) {
    Watchdog dog(20);
    static std::atomic<int> niceSeen{0};
    // On Linux each thread has its own nice value, reached by thread id through PRIO_PROCESS, so
    // this reads the test thread's own value.
    const int ownNice = getpriority(PRIO_PROCESS, pfCurrentThreadId());
    pfThread thread;
    ASSERT_TRUE(thread.start(
        [](void*) {
            niceSeen = getpriority(PRIO_PROCESS, pfCurrentThreadId());
            return 0;
        },
        nullptr, true));
    // The priority is set while the thread is still suspended, so the body reads the lowered value
    // as soon as it runs.
    thread.setPriority(pfThreadPriority::belowNormal);
    thread.resume();
    thread.join();
    // belowNormal is ownNice + 5, capped at 19, the highest nice value. The calling thread's value
    // stays put.
    EXPECT_EQ(niceSeen.load(), std::min(ownNice + 5, 19));
    EXPECT_EQ(getpriority(PRIO_PROCESS, pfCurrentThreadId()), ownNice);
}

// OS threads outlive the bodies they run: a start after a join takes the thread that ran the
// ended body. Each body keeps its own start, end, exit code and priority.
namespace {

// One body's inputs and outputs. release holds the body until the test lets it go, exitCode is
// what the thread returns, and the seen fields record the thread id and nice value it ran with.
struct Body {
    pfEvent release{true, false};
    int exitCode = 0;
    // Written by the body and read after its end, with no atomic: only the hand-offs order them.
    int niceSeen = 0;
    uint32_t idSeen = 0;
};

int runBody(void* argument) {
    auto& body = *static_cast<Body*>(argument);
    body.release.wait();
    body.idSeen = pfCurrentThreadId();
    body.niceSeen = getpriority(PRIO_PROCESS, body.idSeen);
    return body.exitCode;
}

}  // namespace

TEST(pfThread, AStartAfterAJoinRunsOnTheEndedBodysThread) {
    Watchdog dog(20);
    Body first;
    first.exitCode = 7;
    // Released in advance, so the first body runs straight through and join returns its 7.
    first.release.set();
    pfThread a;
    ASSERT_TRUE(a.start(runBody, &first, false));
    EXPECT_EQ(a.join(), 7);

    Body second;
    second.exitCode = 9;
    pfThread b;
    ASSERT_TRUE(b.start(runBody, &second, true));
    // The ids match because the OS thread that ran the first body is the one taken by the second
    // start.
    EXPECT_EQ(b.id(), a.id()) << "the parked thread runs the next body";
    // The first body's end stays told while the second one waits to be resumed.
    EXPECT_TRUE(a.hasEnded());
    EXPECT_EQ(a.wait(0), pfWaitResult::signalled);
    EXPECT_EQ(a.join(), 7);
    EXPECT_FALSE(b.hasEnded());
    EXPECT_EQ(b.wait(30), pfWaitResult::timedOut) << "a suspended start stays suspended";
    // Released but still suspended, so the body cannot run until resume.
    second.release.set();
    EXPECT_EQ(b.wait(30), pfWaitResult::timedOut) << "until it is resumed";
    b.resume();
    EXPECT_EQ(b.join(), 9);
    // The body itself saw the id that b reports.
    EXPECT_EQ(second.idSeen, b.id());
}

TEST(pfThread, PrioritiesNeverOutliveTheirBody) {
    Watchdog dog(20);
    const int ownNice = getpriority(PRIO_PROCESS, pfCurrentThreadId());
    Body lowered;
    pfThread a;
    ASSERT_TRUE(a.start(runBody, &lowered, true));
    a.setPriority(pfThreadPriority::belowNormal);
    lowered.release.set();
    a.resume();
    a.join();
    // Inside the body the lowered value is seen.
    EXPECT_EQ(lowered.niceSeen, std::min(ownNice + 5, 19));

    // Whether or not the OS thread could take its old priority back (raising one needs a
    // privilege) and was kept, the next body runs at its starter's priority, and the ended
    // object's priority changes reach nothing.
    Body next;
    pfThread b;
    ASSERT_TRUE(b.start(runBody, &next, true));
    // a has ended, so this change must not reach the thread now running b's body.
    a.setPriority(pfThreadPriority::belowNormal);
    next.release.set();
    b.resume();
    b.join();
    // The next body runs at ownNice, not at ownNice + 5.
    EXPECT_EQ(next.niceSeen, ownNice);
}

TEST(pfThread, ThreadsRunningAtOnceAreApartAndComeBackForLaterStarts) {
    Watchdog dog(60);
    // More at once than are kept parked, twice over: the pool's hand-offs and its limit under
    // many starts and ends.
    constexpr int kThreads = 12;
    for (int round = 0; round < 2; ++round) {
        // Bodies and threads are fresh each round. The second round's starts come after the first
        // round's joins, so they can take threads that ended in round one.
        Body bodies[kThreads];
        pfThread threads[kThreads];
        for (int i = 0; i < kThreads; ++i) {
            // round * 100 + i keeps each exit code apart across both rounds: 105, for example, is
            // the sixth thread of round 1.
            bodies[i].exitCode = round * 100 + i;
            ASSERT_TRUE(threads[i].start(runBody, &bodies[i], false));
        }
        for (int i = 0; i < kThreads; ++i) {
            // All twelve are running at once, each held on its release, so no two may share an OS
            // thread.
            for (int j = 0; j < i; ++j) EXPECT_NE(threads[i].id(), threads[j].id());
        }
        // Released in reverse order, so the threads do not end in the order they started.
        for (int i = kThreads - 1; i >= 0; --i) bodies[i].release.set();
        for (int i = 0; i < kThreads; ++i) {
            EXPECT_EQ(threads[i].join(), round * 100 + i);
            EXPECT_EQ(bodies[i].idSeen, threads[i].id());
        }
    }
}
