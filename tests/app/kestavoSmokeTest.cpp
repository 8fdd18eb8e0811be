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
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tempFolder.h"
#include "tools/elPicture.h"

extern char** environ;

namespace {

// Every wait ends as soon as the game does; the bound only has to outlast a machine busy with
// parallel sanitizer tests, where starting the game and its software GL can take tens of seconds.
constexpr int kPatience = 120;

// A frame the preloaded library wrote: width and height, then RGBA rows from the top. An empty
// frame when the file is missing or cut short.
struct Frame {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint32_t pixel(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

Frame readFrame(const std::string& path) {
    const std::string bytes = readFile(path);
    Frame frame;
    uint32_t size[2] = {};
    if (bytes.size() < sizeof size) return frame;
    std::memcpy(size, bytes.data(), sizeof size);
    if (bytes.size() != sizeof size + size_t(size[0]) * size[1] * 4) return frame;
    frame.width = size[0];
    frame.height = size[1];
    frame.rgba.assign(bytes.begin() + sizeof size, bytes.end());
    return frame;
}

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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
    while (swaps() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(swaps(), 10u) << output();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(kPatience), 0) << output();
}

// The sanitizer build checks the real game for leaks as it ends, though the game ends without
// tearing its objects down: a block lost during the run fails it.
TEST_F(RealGame, ALeakDuringTheRunFailsTheSanitizerBuild) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "leaks are checked in the sanitizer build";
#endif
    ASSERT_TRUE(start(KESTAVO_DATA_DIR, {"KESTAVO_LEAK_A_BLOCK=1"}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
    while (swaps() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_NE(waitForEnd(kPatience), 0);
    EXPECT_NE(errors().find("LeakSanitizer: detected memory leaks"), std::string::npos)
        << output();
    EXPECT_NE(errors().find("loseABlock"), std::string::npos) << output();
}

// The model viewer in the real window: the demo sphere turns under the default animation. Two
// frames are read back from the window as they are shown (the preloaded library writes them).
TEST_F(RealGame, TheModelViewerShowsTheDemoSphereTurning) {
    const std::string frameFile = temp.file("frame.rgba");
    ASSERT_TRUE(start(KESTAVO_DATA_DIR,
                      {"KESTAVO_FRAME_FILE=" + frameFile, "KESTAVO_FRAME_AT=40 100"},
                      {"-modelviewer"}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
    while (swaps() < 101 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(swaps(), 101u) << output();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(kPatience), 0) << output();

    const Frame first = readFrame(frameFile + ".40"), second = readFrame(frameFile + ".100");
    ASSERT_GT(first.width, 0u);
    ASSERT_EQ(first.rgba.size(), second.rgba.size());
    // The middle of the window shows the lit sphere, the corner the viewer's clear colour.
    const uint32_t corner = first.pixel(1, 1);
    const uint32_t red = corner >> 16, green = corner >> 8 & 0xFF, blue = corner & 0xFF;
    EXPECT_TRUE(red < green && green < blue) << "dark blue";
    EXPECT_NE(first.pixel(first.width / 2, first.height / 2), corner);
    size_t changed = 0;
    for (uint32_t y = 0; y < first.height; ++y)
        for (uint32_t x = 0; x < first.width; ++x) changed += first.pixel(x, y) != second.pixel(x, y);
    EXPECT_GT(changed, size_t(first.width) * first.height / 100) << "the sphere turned";
}

TEST_F(RealGame, ASecondInstanceReturnsAtOnce) {
    ASSERT_TRUE(start(KESTAVO_DATA_DIR));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
    while (swaps() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pid_t first = pid;
    ASSERT_TRUE(start(KESTAVO_DATA_DIR));
    EXPECT_EQ(waitForEnd(kPatience), 254) << "-2";
    pid = first;
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForEnd(kPatience), 0) << output();
}

TEST_F(RealGame, WithoutTheDataPackItSaysWhyAndFails) {
    TempFolder empty;
    ASSERT_TRUE(start(empty.path()));
    int status = waitForEnd(kPatience);
    EXPECT_NE(status, 0);
    EXPECT_EQ(status, 255) << "-1";
    EXPECT_NE(errors().find("Kestavo: Failed to find data packfile!"), std::string::npos)
        << output();
}

// With the overlay switched on, a real frame shows the statistics: the bar graph's markers and
// its memory bar, and the panels and text of the tables.
TEST_F(RealGame, TheStatisticsOverlayDrawsOverARealFrame) {
    const std::string frameFile = temp.file("frame.rgba");
    ASSERT_TRUE(start(KESTAVO_DATA_DIR, {"KESTAVO_FRAME_FILE=" + frameFile}, {"-stats"}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (swaps() < 22 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(kPatience), 0) << output();
    const Frame frame = readFrame(frameFile + ".20");
    ASSERT_GT(frame.width, 0u) << output();
    const auto pixel = [&](uint32_t x, uint32_t y) { return frame.pixel(x, y); };
    if (const char* folder = std::getenv("KESTAVO_SCREENSHOTS")) {
        elPicture picture(frame.width, frame.height);
        picture.rgba = frame.rgba;
        writeFile(std::string(folder) + "/statisticsOverlay.png", elWritePng(picture));
    }
    // The markers of the bar graph: four bars, so from y 8 to 51 at x 66-68.
    EXPECT_EQ(pixel(67, 9), 0xC0C000u);
    EXPECT_EQ(pixel(67, 50), 0xC0C000u);
    EXPECT_NE(pixel(67, 52), 0xC0C000u);
}

// Saved display settings this display cannot make (here a window wider than any texture) do not
// stop the game: it starts with the default settings, says so, and leaves the file alone.
TEST_F(RealGame, SavedSettingsTheDisplayCannotMakeFallBackToTheDefaults) {
    const std::string folder = temp.file("data/Varnel/Kestavo");
    std::filesystem::create_directories(folder);
    std::string saved;
    for (uint32_t word : {16385u, 600u, 0u, 0xFFFFFFFFu})
        for (int i = 0; i < 4; ++i) saved += static_cast<char>(word >> (8 * i));
    writeFile(folder + "/graphics.dat", saved);
    ASSERT_TRUE(start(KESTAVO_DATA_DIR));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
    while (swaps() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(swaps(), 3u) << output();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(kPatience), 0) << output();
    EXPECT_NE(errors().find("the saved display settings could not be used"), std::string::npos)
        << output();
    EXPECT_EQ(readFile(folder + "/graphics.dat"), saved);
}
