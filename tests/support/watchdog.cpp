/*
 * A helper thread waits up to the given seconds for the destructor to set finished_, and otherwise
 * prints the scope's name and ends the process with code 3.
 */
#include "tests/support/watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

Watchdog::Watchdog(int seconds, const char* what) {
    std::string name = what;
    thread_ = std::thread([this, seconds, name] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers spurious wakeups and a finish signalled before the wait begins.
        if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
            fprintf(stderr, "watchdog: %s did not finish within %d s (deadlock?)\n", name.c_str(),
                    seconds);
            fflush(stderr);
            std::_Exit(3);
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    thread_.join();
}
