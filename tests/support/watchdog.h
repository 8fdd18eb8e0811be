#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test process with a message when the guarded scope outlives its time, so a
// deadlock fails the test instead of hanging the run.
class Watchdog {
public:
    explicit Watchdog(int seconds, const char* what = "test");
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};
