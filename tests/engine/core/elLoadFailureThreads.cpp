// Failures reported by several threads at once (the game thread, the loader thread, music
// streams): each file is still named once, in one whole line.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/elLoadFailure.h"
#include "tests/support/loadFailureLog.h"

TEST(elLoadFailureThreads, FilesReportedFromManyThreadsAreNamedOnceEach) {
    constexpr int kFiles = 50;
    LoadFailureLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int f = 0; f < kFiles; ++f)
                elReportLoadFailure(("audio/" + std::to_string(f) + ".ogg").c_str(), "missing");
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string said = log.take();
    size_t expectedSize = 0;
    for (int f = 0; f < kFiles; ++f) {
        const std::string line =
            LoadFailureLog::line("audio/" + std::to_string(f) + ".ogg", "missing");
        expectedSize += line.size();
        const size_t first = said.find(line);
        EXPECT_NE(first, std::string::npos) << f;
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << f;
    }
    EXPECT_EQ(said.size(), expectedSize) << "nothing else, nothing torn";
}
