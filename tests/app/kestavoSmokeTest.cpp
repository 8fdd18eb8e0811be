// The real game, run as a process in the demo data under SDL's offscreen video driver and dummy
// audio driver. Frames reaching the window are counted by a preloaded library that sees every
// buffer swap (tests/app/preload).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/realGame.h"
#include "tests/support/tempFolder.h"
#include "tools/elPicture.h"

TEST_F(RealGame, RunsInTheDemoDataShowsFramesAndEndsCleanlyOnAnInterrupt) {
    ASSERT_TRUE(start(KESTAVO_DATA_DIR));
    EXPECT_TRUE(waitForSwaps(10, kPatience)) << output();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(kPatience), 0) << output();
    EXPECT_EQ(unexpectedLoadFailures(), "");
}

// The sanitizer build checks the real game for leaks as it ends, though the game ends without
// tearing its objects down: a block lost during the run fails it.
TEST_F(RealGame, ALeakDuringTheRunFailsTheSanitizerBuild) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "leaks are checked in the sanitizer build";
#endif
    ASSERT_TRUE(start(KESTAVO_DATA_DIR, {"KESTAVO_LEAK_A_BLOCK=1"}));
    waitForSwaps(10, kPatience);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_NE(waitForEnd(kPatience), 0);
    EXPECT_NE(errors().find("LeakSanitizer: detected memory leaks"), std::string::npos) << output();
    EXPECT_NE(errors().find("loseABlock"), std::string::npos) << output();
}

// The model viewer in the real window: the demo sphere turns under the default animation. Two
// frames are read back from the window as they are shown (the preloaded library writes them).
TEST_F(RealGame, TheModelViewerShowsTheDemoSphereTurning) {
    const std::string frameFile = temp.file("frame.rgba");
    ASSERT_TRUE(start(KESTAVO_DATA_DIR,
                      {"KESTAVO_FRAME_FILE=" + frameFile, "KESTAVO_FRAME_AT=40 100"},
                      {"-modelviewer"}));
    ASSERT_TRUE(waitForSwaps(101, kPatience)) << output();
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
        for (uint32_t x = 0; x < first.width; ++x)
            changed += first.pixel(x, y) != second.pixel(x, y);
    EXPECT_GT(changed, size_t(first.width) * first.height / 100) << "the sphere turned";
}

TEST_F(RealGame, ASecondInstanceReturnsAtOnce) {
    ASSERT_TRUE(start(KESTAVO_DATA_DIR));
    waitForSwaps(1, kPatience);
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
    waitForSwaps(22, kPatience);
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
    EXPECT_TRUE(waitForSwaps(3, kPatience)) << output();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(kPatience), 0) << output();
    EXPECT_NE(errors().find("the saved display settings could not be used"), std::string::npos)
        << output();
    EXPECT_EQ(readFile(folder + "/graphics.dat"), saved);
}
