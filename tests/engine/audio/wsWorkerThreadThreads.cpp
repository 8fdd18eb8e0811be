/*
 * Drives a worker thread built over Job and record through its public calls: open and start it,
 * queue jobs that each get a ticket, then collect or cancel by ticket and stop. In a fresh worker,
 * tickets count up from 1 in queue order. Collect succeeds once, and only for jobs queued with
 * notify set. Cancel drops a job not yet run; for a running job it sets the cancelled flag, which
 * record polls, and returns once the worker lets go. The shared globals let each test check
 * afterwards which values ran and in what order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/audio/wsWorkerThread.h"
#include "tests/support/watchdog.h"

namespace {

// Tests build jobs positionally: ticket, cancelled, notify (whether collect can see a response),
// the value to record, and sleepMs, the longest record lingers.
struct Job {
    uint32_t ticket = 0;
    bool cancelled = false;
    bool notify = false;
    int value = 0;
    int sleepMs = 0;
};

// Written by record on the worker thread; running tells the test thread which job has begun, so a
// cancel can be aimed at a job mid-run.
std::vector<int> ran;
std::atomic<int> running{0};

void record(Job& job, wsWorkerThreadResponse&) {
    running.store(job.value);
    // Polls the cancelled flag every millisecond, so a cancelled job leaves early yet is still
    // recorded, which is why 8 and 9 end up in ran.
    for (int i = 0; i < job.sleepMs && !std::atomic_ref<bool>(job.cancelled).load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ran.push_back(job.value);
}

using Worker = wsWorkerThread<Job, wsWorkerThreadResponse, &record>;

}  // namespace

TEST(wsWorkerThread, RunsABatchInOrderAndAnswersOnlyWhoAsked) {
    Watchdog dog(20);
    ran.clear();
    Worker worker;
    ASSERT_TRUE(worker.open());
    ASSERT_TRUE(worker.start(false));
    const uint32_t first = worker.queueJob({0, false, true, 1, 0}, false);
    const uint32_t quiet = worker.queueJob({0, false, false, 2, 0}, false);
    const uint32_t third = worker.queueJob({0, false, true, 3, 0}, true);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(third, 3u);
    while (!worker.collect(third)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker.collect(first));
    EXPECT_FALSE(worker.collect(first)) << "a response is collected once";
    EXPECT_FALSE(worker.collect(quiet));
    worker.stop();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(wsWorkerThread, CancelDropsPendingJobsAndStopsRunningOnes) {
    Watchdog dog(20);
    ran.clear();
    running.store(0);
    Worker worker;
    ASSERT_TRUE(worker.open());
    ASSERT_TRUE(worker.start(false));
    const uint32_t pending = worker.queueJob({0, false, true, 7, 0}, false);
    // Cancelled before the worker reaches it, so value 7 never runs.
    EXPECT_TRUE(worker.cancel(pending));
    // A long job without a response: the cancel must end once the worker lets go of it.
    const uint32_t slow = worker.queueJob({0, false, false, 8, 5000}, true);
    while (running.load() != 8) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker.cancel(slow));
    const uint32_t told = worker.queueJob({0, false, true, 9, 5000}, true);
    while (running.load() != 9) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker.cancel(told));
    EXPECT_FALSE(worker.collect(told)) << "the cancel collected its response";
    worker.stop();
    EXPECT_EQ(ran, (std::vector<int>{8, 9}));
}

// A job that has run and whose response was collected is done: cancelling it returns at once,
// whether its batch is still running or over.
TEST(wsWorkerThread, CancellingAJobAlreadyCollectedReturnsAtOnce) {
    Watchdog dog(20);
    ran.clear();
    running.store(0);
    Worker worker;
    ASSERT_TRUE(worker.open());
    ASSERT_TRUE(worker.start(false));
    const uint32_t quick = worker.queueJob({0, false, true, 10, 0}, false);
    const uint32_t slow = worker.queueJob({0, false, false, 11, 5000}, true);
    while (running.load() != 11) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The batch runs in order and slow has already started, so quick's response is already there.
    EXPECT_TRUE(worker.collect(quick));
    EXPECT_TRUE(worker.cancel(quick)) << "while its batch still runs";
    EXPECT_TRUE(worker.cancel(slow));

    const uint32_t after = worker.queueJob({0, false, true, 12, 0}, true);
    while (!worker.collect(after)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker.cancel(after)) << "after its batch";
    worker.stop();
    EXPECT_EQ(ran, (std::vector<int>{10, 11, 12}));
}
