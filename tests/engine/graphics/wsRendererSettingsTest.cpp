/*
 * Checks how wsRenderer turns a command line into screen sizes, anti-aliasing flags and a window
 * position, how it lays several screens out in one window, and how it reads and writes a binary
 * graphics.dat in the save folder. The switch tests build a new renderer for each row and call
 * parseCommandLine on it. The SettingsFile fixture points XDG_DATA_HOME at a temporary folder,
 * builds the save path, then parses an empty line so that each load starts from the default
 * 1024x768 screen. A settings record is four 32-bit words stored least-significant byte first:
 * width, height, flags and anisotropy.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/wsSaveDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "tests/support/tempFolder.h"
#include "tests/support/titledGame.h"

namespace {

using Screens = std::vector<std::pair<uint32_t, uint32_t>>;

// Flattens the renderer's screens into width/height pairs, so a whole list is compared with one
// EXPECT_EQ and printed in full when it differs.
Screens screensOf(const wsRenderer& renderer) {
    Screens screens;
    for (const wsRenderer::ScreenSize& s : renderer.screens) screens.push_back({s.width, s.height});
    return screens;
}

}  // namespace

TEST(wsRendererSwitches, ScreenPresetsTheFirstOfTheListWins) {
    struct Case {
        const char* line;
        Screens screens;
        bool sixteenBit;
    };
    // Each row gives a line, the screen list it must produce and the 16-bit flag. -iphone4 and
    // -wiiu are told apart from their shorter prefixes, and when two presets are given, the one
    // earlier in the renderer's table wins, so "-3ds -720" gives 1280x720.
    const Case cases[] = {
        {"", {{1024, 768}}, false},
        {"-720", {{1280, 720}}, false},
        {"-iphone4", {{960, 640}}, true},  // not the size of -iphone
        {"-iphone", {{480, 320}}, true},
        {"-wiiu", {{1280, 720}, {854, 480}}, false},  // not the size of -wii
        {"-wii", {{640, 456}}, false},
        {"-3ds -720", {{1280, 720}}, false},  // table order, not the line's
        {"-3ds", {{400, 240}, {320, 240}}, false},
        {"-retina -16bit", {{2048, 1536}}, true},
    };
    for (const Case& c : cases) {
        // A new renderer per row keeps each row's result independent of the rows before it.
        wsRenderer renderer;
        renderer.parseCommandLine(c.line);
        EXPECT_EQ(screensOf(renderer), c.screens) << c.line;
        EXPECT_EQ(renderer.sixteenBit, c.sixteenBit) << c.line;
    }
}

TEST(wsRendererSwitches, AntiAliasingAndTheOtherFlags) {
    struct Case {
        const char* line;
        bool fxaa;
        uint32_t samples;
        bool offscreen;
        bool depthTarget;
    };
    // With -fxaa the multisample switches are ignored, and offscreen rendering with a depth target
    // stays on. A lone NxAA switch sets both the request and the display sample count, and it
    // turns offscreen rendering and the depth target off. With "-2xaa -8xaa" the count is 2.
    const Case cases[] = {
        {"", false, 0, true, true},
        {"-fxaa -4xaa", true, 0, true, true},  // FXAA wins; the others are not read
        {"-4xaa", false, 4, false, false},
        {"-2xaa -8xaa", false, 2, false, false},
        {"-8xaa", false, 8, false, false},
    };
    for (const Case& c : cases) {
        wsRenderer renderer;
        renderer.parseCommandLine(c.line);
        EXPECT_EQ(renderer.fxaa, c.fxaa) << c.line;
        EXPECT_EQ(renderer.multiSampleRequest, c.samples) << c.line;
        EXPECT_EQ(renderer.displayMultiSample, c.samples) << c.line;
        EXPECT_EQ(renderer.offscreenRendering, c.offscreen) << c.line;
        EXPECT_EQ(renderer.depthTargetWanted, c.depthTarget) << c.line;
    }
    wsRenderer renderer;
    renderer.parseCommandLine("-fullscreen -skiprequirements");
    EXPECT_TRUE(renderer.fullscreen);
    EXPECT_TRUE(renderer.skipRequirements);
}

TEST(wsRendererSwitches, WindowPositionNeedsAComma) {
    struct Case {
        const char* line;
        int32_t x;
        int32_t y;
    };
    // kDefaultWindowPosition stands for an unset position: with no comma after -windowpos=,
    // neither coordinate changes.
    const int32_t none = wsRenderer::kDefaultWindowPosition;
    // A space and a plus sign are accepted. A comma anywhere later on the line is enough, so
    // "-windowpos=40 -other=3,9" gives 40 and 9. Non-numbers give 0, and numbers out of range
    // saturate at the int32 limits.
    const Case cases[] = {
        {"-windowpos=40,60 -720", 40, 60},
        {"-windowpos= -12,+7", -12, 7},
        {"-windowpos=40", none, none},
        {"-windowpos=40 -other=3,9", 40, 9},  // a later comma still counts
        {"-windowpos=x,y", 0, 0},
        {"-windowpos=99999999999,-99999999999", INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases) {
        wsRenderer renderer;
        renderer.parseCommandLine(c.line);
        EXPECT_EQ(renderer.windowX, c.x) << c.line;
        EXPECT_EQ(renderer.windowY, c.y) << c.line;
    }
}

TEST(wsRendererSwitches, ScreensAreCentredAndStacked) {
    wsRenderer renderer;
    renderer.parseCommandLine("-3ds");
    renderer.layoutScreens();
    // The window is as wide as the widest screen (400) and as tall as both screens stacked (240 +
    // 240 = 480). The 320-wide second screen is centred at x = (400 - 320) / 2 = 40, and it starts
    // below the first at y = 240.
    EXPECT_EQ(renderer.getWindowWidth(), 400u);
    EXPECT_EQ(renderer.getWindowHeight(), 480u);
    ASSERT_EQ(renderer.screenOrigins.size(), 2u);
    EXPECT_EQ(renderer.screenOrigins[0].x, 0);
    EXPECT_EQ(renderer.screenOrigins[0].y, 0);
    EXPECT_EQ(renderer.screenOrigins[1].x, 40);
    EXPECT_EQ(renderer.screenOrigins[1].y, 240);
    EXPECT_EQ(renderer.getScreenSize(1).width, 320u);
    // Screen indices start at 0, and an index past the last screen gives a zero size instead of an
    // error.
    EXPECT_EQ(renderer.getScreenSize(2).width, 0u);

    wsRenderer single;
    single.parseCommandLine("");
    EXPECT_EQ(single.getScreenSize(1).width, 0u) << "one screen: index 1 is no screen";
    EXPECT_EQ(single.getScreenSize(1).height, 0u);
}

namespace {

// "graphics.dat" in a save folder of its own.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        useTitledGame();
        // Overwriting the variable moves the save folder into this test's temporary folder.
        // buildSavePath runs after it, so the path it builds lies there.
        setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
        save.buildSavePath();
        // Gives the single default screen that a load then replaces or leaves as it is.
        renderer.parseCommandLine("");
    }
    std::string path() const { return temp.file("Varnel/Kestavo/graphics.dat"); }
    void writeSettings(const std::string& bytes) { writeFile(path(), bytes); }
    // Packs each word least-significant byte first, so width 1280 (0x500) becomes 00 05 00 00. The
    // cast keeps the bits of a negative anisotropy, so -1 is written as four 0xFF bytes.
    static std::string record(uint32_t width, uint32_t height, uint32_t flags, int32_t aniso) {
        std::string bytes;
        for (uint32_t word : {width, height, flags, static_cast<uint32_t>(aniso)})
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>(word >> (8 * i));
        return bytes;
    }
    bool exists() const { return std::filesystem::exists(path()); }

    TempFolder temp;
    wsSaveDevice save;
    wsRenderer renderer;
};

}  // namespace

TEST_F(SettingsFile, AWellFormedFileSetsTheDisplay) {
    // As the checks below show, bit 0x1 means fullscreen, 0x2 FXAA and 0x4 half rate. The extra
    // bits 0xF0 do not stop the load.
    writeSettings(record(1280, 720, 0x1 | 0x2 | 0x4 | 0xF0, 8));
    // Cleared first, so a true value afterwards can only have come from the file.
    renderer.halfRate = false;
    ASSERT_TRUE(renderer.loadSettings());
    EXPECT_EQ(renderer.displayWidth, 1280u);
    EXPECT_EQ(renderer.displayHeight, 720u);
    EXPECT_TRUE(renderer.fullscreen);
    EXPECT_TRUE(renderer.fxaa);
    EXPECT_TRUE(renderer.halfRate);
    EXPECT_EQ(renderer.maxAnisotropy, 8);
    EXPECT_EQ(screensOf(renderer), (Screens{{1280, 720}}));
}

TEST_F(SettingsFile, AFileReplacesOnlyTheFirstScreen) {
    // -3ds gives two screens, and the file replaces only the first of them. An anisotropy of -1 is
    // read back unchanged.
    renderer.parseCommandLine("-3ds");
    writeSettings(record(1280, 720, 0, -1));
    ASSERT_TRUE(renderer.loadSettings());
    EXPECT_EQ(screensOf(renderer), (Screens{{1280, 720}, {320, 240}}));
    EXPECT_EQ(renderer.maxAnisotropy, -1);
}

TEST_F(SettingsFile, BadFilesAreDeletedAndTheSwitchesStay) {
    struct Case {
        std::string bytes;
        bool accepted;
    };
    // 30000 is the largest size accepted. 30001, zero and 0xFFFFFFFF (large as an unsigned value,
    // not -1) are refused, and so is anything shorter than the 16-byte record. Bytes after the
    // record are ignored.
    const Case cases[] = {
        {record(30000, 30000, 0, 0), true},
        {record(30001, 600, 0, 0), false},
        {record(800, 0xFFFFFFFF, 0, 0), false},  // compared unsigned
        {record(0, 600, 0, 0), false},
        {record(800, 0, 0, 0), false},
        {record(800, 600, 0, 0).substr(0, 15), false},
        {"", false},
        {record(800, 600, 0, 0) + std::string(100000, 'x'), true},  // the rest is not read
    };
    for (const Case& c : cases) {
        // Every row starts from -720, so a refused file must leave the screen list at 1280x720.
        renderer.parseCommandLine("-720");
        writeSettings(c.bytes);
        EXPECT_EQ(renderer.loadSettings(), c.accepted) << c.bytes.size();
        // A refused file is deleted and an accepted one is kept, so whether the file exists
        // matches the load's result.
        EXPECT_EQ(exists(), c.accepted) << c.bytes.size();
        if (!c.accepted) {
            EXPECT_EQ(screensOf(renderer), (Screens{{1280, 720}}));
        }
    }
}

TEST_F(SettingsFile, AnUnreadableFileIsLeftAlone) {
    EXPECT_FALSE(renderer.loadSettings()) << "no file";
    // A directory at the file's path cannot be read. The load returns false, and the screens stay
    // at the default.
    std::filesystem::create_directories(path());  // a folder in the file's place
    EXPECT_FALSE(renderer.loadSettings());
    EXPECT_EQ(screensOf(renderer), (Screens{{1024, 768}}));
}

TEST_F(SettingsFile, SaveWritesTheDisplayAndReadsBack) {
    // The saved size comes from the back-buffer size in the present parameters, and the fullscreen
    // bit is set when windowed is false.
    renderer.presentParameters.backBufferWidth = 1680;
    renderer.presentParameters.backBufferHeight = 1050;
    renderer.presentParameters.windowed = false;
    renderer.fxaa = false;
    renderer.halfRate = true;
    renderer.maxAnisotropy = -1;
    ASSERT_TRUE(renderer.saveSettings());
    EXPECT_EQ(readFile(path()), record(1680, 1050, 0x1 | 0x4, -1));

    renderer.presentParameters.windowed = true;
    renderer.fxaa = true;
    renderer.maxAnisotropy = 4;
    // A second save overwrites the file that the first one wrote.
    ASSERT_TRUE(renderer.saveSettings()) << "the file exists now";
    EXPECT_EQ(readFile(path()), record(1680, 1050, 0x2 | 0x4, 4));

    // A separate renderer reads the file back. The windowed flag returns as fullscreen false, and
    // FXAA and anisotropy come back as saved.
    wsRenderer reader;
    reader.parseCommandLine("");
    ASSERT_TRUE(reader.loadSettings());
    EXPECT_TRUE(reader.fxaa);
    EXPECT_FALSE(reader.fullscreen);
    EXPECT_EQ(reader.maxAnisotropy, 4);
}
