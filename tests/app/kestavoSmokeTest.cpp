// The real game, run as a process in the demo data under SDL's offscreen video driver and dummy
// audio driver. Frames reaching the window are counted by a preloaded library that sees every
// buffer swap (tests/app/preload).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tempFolder.h"

extern char** environ;

namespace {

class RealGame : public testing::Test {
protected:
    // Starts the game in folder with its output in a file; false when it cannot start.
    bool start(const std::string& folder, std::vector<std::string> variables = {},
               std::vector<std::string> switches = {}) {
        variables.insert(variables.end(), {
            "SDL_VIDEODRIVER=offscreen",
            "SDL_AUDIODRIVER=dummy",
            "LIBGL_ALWAYS_SOFTWARE=1",
            "GALLIUM_DRIVER=llvmpipe",
            "XDG_DATA_HOME=" + temp.file("data"),
            "XDG_RUNTIME_DIR=" + runtime(),
            "KESTAVO_SWAP_COUNT_FILE=" + temp.file("swaps"),
            std::string("LD_PRELOAD=") + KESTAVO_SWAP_COUNTER,
            // The sanitizer's runtime need not come first when a library is preloaded.
            "ASAN_OPTIONS=verify_asan_link_order=0",
        });
        for (char** entry = environ; *entry; ++entry) {
            std::string existing = *entry;
            if (existing.rfind("PATH=", 0) == 0 || existing.rfind("HOME=", 0) == 0)
                variables.push_back(existing);
        }
        std::vector<char*> environment;
        for (std::string& variable : variables) environment.push_back(variable.data());
        environment.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::string output = temp.file("output.txt");
        std::string errors = temp.file("errors.txt");
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> arguments = {const_cast<char*>(KESTAVO_EXECUTABLE)};
        for (std::string& word : switches) arguments.push_back(word.data());
        arguments.push_back(nullptr);
        int failed = posix_spawn(&pid, KESTAVO_EXECUTABLE, &actions, nullptr, arguments.data(),
                                 environment.data());
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0;
    }
    std::string runtime() {
        std::string folder = temp.file("run");
        mkdir(folder.c_str(), 0700);
        return folder;
    }
    // The exit status, or -1000 when the game did not end within the time.
    int waitForEnd(int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1000;
    }
    uintmax_t swaps() {
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(temp.file("swaps"), error);
        return error ? 0 : size;
    }
    std::string errors() { return readFile(temp.file("errors.txt")); }
    // Both streams, for the reader of a failure.
    std::string output() { return readFile(temp.file("output.txt")) + errors(); }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    TempFolder temp;
    pid_t pid = -1;
};

}  // namespace

TEST_F(RealGame, RunsInTheDemoDataShowsFramesAndEndsCleanlyOnAnInterrupt) {
    ASSERT_TRUE(start(KESTAVO_DATA_DIR));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (swaps() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(swaps(), 10u) << output();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(30), 0) << output();
}

// The sanitizer build checks the real game for leaks as it ends, though the game ends without
// tearing its objects down: a block lost during the run fails it.
TEST_F(RealGame, ALeakDuringTheRunFailsTheSanitizerBuild) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "leaks are checked in the sanitizer build";
#endif
    ASSERT_TRUE(start(KESTAVO_DATA_DIR, {"KESTAVO_LEAK_A_BLOCK=1"}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (swaps() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_NE(waitForEnd(30), 0);
    EXPECT_NE(errors().find("LeakSanitizer: detected memory leaks"), std::string::npos) << output();
    EXPECT_NE(errors().find("loseABlock"), std::string::npos) << output();
}

// The model viewer in the real window: the demo sphere turns under the default animation. Two
// frames are read back from the window as they are shown (the preloaded library writes them).
TEST_F(RealGame, TheModelViewerShowsTheDemoSphereTurning) {
    const std::string shots = temp.file("shot-");
    ASSERT_TRUE(start(KESTAVO_DATA_DIR,
                      {"KESTAVO_SCREENSHOT_FILE=" + shots, "KESTAVO_SCREENSHOT_SWAPS=40 100"},
                      {"-modelviewer"}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (swaps() < 101 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(swaps(), 101u) << output();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(30), 0) << output();

    const std::string first = readFile(shots + "40.ppm"), second = readFile(shots + "100.ppm");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    // The middle of the window shows the lit sphere, the corner the viewer's clear colour.
    const size_t header = first.find("255\n") + 4;
    int width = 0, height = 0;
    ASSERT_EQ(sscanf(first.c_str(), "P6 %d %d", &width, &height), 2);
    auto pixel = [&](const std::string& image, int x, int y) {
        const size_t at = header + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return std::string(image, at, 3);
    };
    const std::string corner = pixel(first, 1, 1);
    EXPECT_TRUE(uint8_t(corner[0]) < uint8_t(corner[1]) && uint8_t(corner[1]) < uint8_t(corner[2]))
        << "dark blue";
    EXPECT_NE(pixel(first, width / 2, height / 2), pixel(first, 1, 1));
    size_t changed = 0;
    for (size_t i = header; i < first.size(); i += 3)
        changed += first.compare(i, 3, second, i, 3) != 0;
    EXPECT_GT(changed, size_t(width) * size_t(height) / 100) << "the sphere turned";
}

TEST_F(RealGame, ASecondInstanceReturnsAtOnce) {
    ASSERT_TRUE(start(KESTAVO_DATA_DIR));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (swaps() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pid_t first = pid;
    ASSERT_TRUE(start(KESTAVO_DATA_DIR));
    EXPECT_EQ(waitForEnd(30), 254) << "-2";
    pid = first;
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForEnd(30), 0) << output();
}

TEST_F(RealGame, WithoutTheDataPackItSaysWhyAndFails) {
    TempFolder empty;
    ASSERT_TRUE(start(empty.path()));
    int status = waitForEnd(30);
    EXPECT_NE(status, 0);
    EXPECT_EQ(status, 255) << "-1";
    EXPECT_NE(errors().find("Kestavo: Failed to find data packfile!"), std::string::npos)
        << output();
}
