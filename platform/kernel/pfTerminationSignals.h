#pragma once

// Requests from outside to end the program (SIGINT from a terminal, SIGTERM from the session or
// a process manager) taken on a thread of their own, so that they are seen however stuck the
// other threads are. Call before any other thread starts: the signals are blocked in the
// calling thread, every thread started later inherits that, and only the watching thread takes
// them. The handler runs on that thread, once for each signal, and may block. False (the
// signals keep their default action) when the thread cannot start or a watch already runs.
using pfTerminationHandler = void (*)(int signal);
bool pfWatchTerminationSignals(pfTerminationHandler handler);
