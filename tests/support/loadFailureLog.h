#pragma once

// Header only: the tests of every reader that names its failed files use it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/elLoadFailure.h"

// What the loads of a test say about files they could not load: the error stream from the
// log's start, with every file free to be named again. One log at a time (the capture of the
// error stream does not nest).
class LoadFailureLog {
public:
    LoadFailureLog() {
        elForgetLoadFailures();
        testing::internal::CaptureStderr();
    }
    ~LoadFailureLog() { testing::internal::GetCapturedStderr(); }
    LoadFailureLog(const LoadFailureLog&) = delete;
    LoadFailureLog& operator=(const LoadFailureLog&) = delete;

    // Everything said since the start or the last take; the capture goes on.
    std::string take() {
        std::string said = testing::internal::GetCapturedStderr();
        elForgetLoadFailures();
        testing::internal::CaptureStderr();
        return said;
    }
    // The line naming path with its reason.
    static std::string line(const std::string& path, const std::string& reason) {
        return "Kestavo: could not load " + path + ": " + reason + "\n";
    }
};
