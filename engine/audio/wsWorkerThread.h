#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "engine/core/vectorfast.h"
#include "engine/core/wsThread.h"
#include "platform/kernel/pfClock.h"
#include "platform/kernel/pfEvent.h"
#include "platform/kernel/pfLock.h"

// What the worker posts for a job that asked to be told.
struct wsWorkerThreadResponse {
    uint32_t ticket = 0;
};

// A small job thread. The owner queues jobs (each gets a ticket) from one thread; the worker
// takes every pending job at once, runs Proc on each in queue order and posts a response for
// each job that asked for one; the owner collects responses by ticket, or cancels a job.
//
// Job needs the fields ticket (u32), cancelled (bool: Proc should stop when it turns true) and
// notify (bool).
template <class Job, class Response, void (*Proc)(Job&, Response&)>
class wsWorkerThread : public wsThread {
public:
    static constexpr uint32_t kReserved = 64;

    wsWorkerThread() : wsThread(1) {
        pending_.reserve(kReserved);
        active_.reserve(kReserved);
        completions_.reserve(kReserved);
    }
    ~wsWorkerThread() override { stop(); }

    // Makes the wake event and the locks and resets the ticket counter; false when the event
    // cannot be made. The caller then starts the thread.
    bool open() {
        quit_.store(false);
        wake_ = new (std::nothrow) pfEvent(false, false);
        if (!wake_) return false;
        jobLock_ = new (std::nothrow) pfRecursiveLock;
        completionLock_ = new (std::nothrow) pfRecursiveLock;
        if (!jobLock_ || !completionLock_) {
            delete jobLock_;
            delete completionLock_;
            jobLock_ = completionLock_ = nullptr;
            delete wake_;
            wake_ = nullptr;
            return false;
        }
        nextTicket_ = 1;
        return true;
    }

    uint32_t queueJob(const Job& job, bool wake) {
        const uint32_t ticket = nextTicket_;
        {
            std::lock_guard<pfRecursiveLock> lock(*jobLock_);
            pending_.push_back(job);
            pending_.back().ticket = ticket;
        }
        if (wake) wake_->set();
        nextTicket_ += 1;
        return ticket;
    }

    // True, and the response gone, when the ticket's response has been posted.
    bool collect(uint32_t ticket) {
        std::lock_guard<pfRecursiveLock> lock(*completionLock_);
        for (size_t i = 0; i < completions_.size(); ++i) {
            if (completions_[i].ticket == ticket) {
                completions_.erase(completions_.begin() + i);
                return true;
            }
        }
        return false;
    }

    // A pending job is dropped. A job the worker has taken is told to stop; the call returns
    // once the worker is done with it (its response collected when it asked for one). A job that
    // has already run only loses a response not yet collected.
    bool cancel(uint32_t ticket) {
        bool notify = false;
        uint64_t batch = 0;
        {
            std::lock_guard<pfRecursiveLock> lock(*jobLock_);
            for (size_t i = 0; i < pending_.size(); ++i) {
                if (pending_[i].ticket == ticket) {
                    pending_.erase(pending_.begin() + i);
                    return true;
                }
            }
            bool found = false;
            for (size_t i = finished_; i < active_.size(); ++i) {
                Job& job = active_[i];
                if (job.ticket == ticket) {
                    std::atomic_ref<bool>(job.cancelled).store(true);
                    notify = job.notify;
                    found = true;
                }
            }
            if (!found) {
                collect(ticket);
                return true;
            }
            batch = batchesTaken_;
        }
        // A job without a response is done when its batch is; waiting for a response that
        // never comes would not end.
        while (notify ? !collect(ticket) : batchesDone_.load() < batch) pfSleepMilliseconds(1);
        return true;
    }

    // Ends the thread and frees the event and locks; nothing when the worker was never opened.
    void stop() {
        if (wake_) {
            quit_.store(true);
            wake_->set();
            if (hasStartedThread_) join();
            delete jobLock_;
            delete completionLock_;
            jobLock_ = completionLock_ = nullptr;
            delete wake_;
            wake_ = nullptr;
        }
        pending_.clear();
        active_.clear();
        completions_.clear();
    }

    bool start(bool suspended) override {
        hasStartedThread_ = wsThread::start(suspended);
        return hasStartedThread_;
    }

    int run() override {
        wake_->wait();
        while (!quit_.load()) {
            {
                std::lock_guard<pfRecursiveLock> lock(*jobLock_);
                active_.swap(pending_);
                ++batchesTaken_;
            }
            for (Job& job : active_) {
                Response response;
                response.ticket = job.ticket;
                Proc(job, response);
                // Posted and counted as run in one step: a cancel either waits for this
                // response or finds the job done, never waits for a response already collected.
                std::lock_guard<pfRecursiveLock> lock(*jobLock_);
                if (job.notify) {
                    std::lock_guard<pfRecursiveLock> completion(*completionLock_);
                    completions_.push_back(response);
                }
                ++finished_;
            }
            {
                std::lock_guard<pfRecursiveLock> lock(*jobLock_);
                active_.clear();
                finished_ = 0;
            }
            batchesDone_.fetch_add(1);
            wake_->wait();
        }
        return 0;
    }

    uint32_t nextTicket() const { return nextTicket_; }

private:
    pfEvent* wake_ = nullptr;
    std::atomic<bool> quit_{false};
    pfRecursiveLock* jobLock_ = nullptr;
    pfRecursiveLock* completionLock_ = nullptr;
    vectorfast<Job> pending_;
    vectorfast<Job> active_;
    vectorfast<Response> completions_;
    uint32_t nextTicket_ = 1;
    size_t finished_ = 0;        // jobs of the active batch that have run, under the job lock
    uint64_t batchesTaken_ = 0;  // under the job lock
    std::atomic<uint64_t> batchesDone_{0};
    bool hasStartedThread_ = false;
};
