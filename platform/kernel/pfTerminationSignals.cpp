/*
 * Starts one detached thread that waits for SIGINT and SIGTERM with sigwait after blocking them in
 * the caller. An atomic flag allows only one watch per process.
 */
#include "platform/kernel/pfTerminationSignals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <system_error>
#include <thread>

bool pfWatchTerminationSignals(pfTerminationHandler handler) {
    static std::atomic<bool> watching{false};
    if (!handler || watching.exchange(true)) return false;
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &signals, &previous);
    try {
        std::thread([handler, signals] {
            for (;;) {
                int signal = 0;
                if (sigwait(&signals, &signal) == 0) handler(signal);
            }
        }).detach();
    } catch (const std::system_error&) {
        // Undoes the block and clears the flag, so the signals act as before and a later call may
        // try again.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        watching.store(false);
        return false;
    }
    return true;
}
