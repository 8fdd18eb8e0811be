/*
 * Checks the UI manager against a "config/ui" script held in memory. Loading makes thirteen fonts
 * from the script's tables and a "ui" viewport, and glyph rows that are malformed are dropped. A
 * script that fails, or would never end, still leaves thirteen fonts and logs one reason. Screen
 * sizes come from the device, and pointer sprites follow the injected pointer. Each test writes
 * its script through load(), and TearDown drops what the manager holds before the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/script/elScript.h"
#include "engine/ui/elUIManager.h"
#include "tests/engine/ui/uiFixture.h"
#include "tests/support/loadFailureLog.h"

namespace {

// The thirteen font tables of a "config/ui" script in the fixture fonts, with extra Lua text.
std::string configScript(const std::string& extra = "") {
    std::vector<elFontTable> tables;
    for (int32_t i = 0; i < elUIManager::kFontTableCount; ++i) {
        const char* name = elUIManager::kFontTables[i];
        // Tables 0 to 10 get the text font and the last two the button font, so font 12 has its
        // colour flag set and a 256-wide texture, while font 0 has neither, as the load test
        // checks.
        tables.push_back(i < 11 ? fixtureTextFont(name) : fixtureButtonFont(name));
    }
    // The extra text runs after the generated tables, so an assignment in it replaces a global
    // they set, as font_8 and font_12 are replaced in the glyph test.
    return elWriteFontScript(tables) + extra;
}

struct UIManagerTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        // ensure is called twice and must return the same pointer both times.
        ui = elUIManager::ensure();
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(elUIManager::ensure(), ui) << "one instance";
    }
    void TearDown() override {
        // The manager is not destroyed between tests, so the pointers, viewport and scripts from
        // this test are dropped here, before the fixture purges the texture cache.
        ui->releasePointers();
        ui->releaseViewport();
        elScriptManager::instance().purgeUnused();
        UiFixture::TearDown();
    }
    void load(const std::string& script) {
        files.add("scripts/config/ui.luac", script);
        ui->load(13, elResource("config/ui"), nullptr);
    }
    elUIManager* ui = nullptr;
};

TEST_F(UIManagerTest, LoadMakesThirteenFontsFromTheScriptInOrder) {
    load(configScript());
    EXPECT_EQ(ui->getFontCount(), 13);
    for (int32_t i = 0; i < 13; ++i) {
        elSSP<elUIFont> font = ui->getFont(i);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->getIndex(), i);
        EXPECT_EQ(font->getFallbackFont(), nullptr) << "the game's UI configuration links them";
    }
    EXPECT_EQ(std::string(ui->getFont(0)->getTextureSet().getString()), "test/fonts");
    EXPECT_EQ(ui->getFont(0)->getColour(), 0);
    EXPECT_EQ(ui->getFont(12)->getColour(), 1);
    EXPECT_EQ(ui->getFont(12)->getTextureWidth(), 256.0f);
    EXPECT_FALSE(ui->getFont(13)) << "past the fonts: none, not a read past the array";
    EXPECT_FALSE(ui->getFont(-1));
    EXPECT_TRUE(ui->soundsOn());

    const elSSP<elViewport>& view = ui->getViewport();
    ASSERT_TRUE(view);
    EXPECT_EQ(std::string(view->getName().getString()), "ui");
    EXPECT_EQ(view->priority, 2147483647);
    EXPECT_EQ(view->flags, 4u);
    EXPECT_EQ(view->active, 1);
    EXPECT_TRUE(view->camera);
}

TEST_F(UIManagerTest, GlyphArraysAreCheckedBeforeUse) {
    LoadFailureLog log;
    // Only the first three rows survive: eight values, or a ninth of 0 or 1. Seven values, a NaN
    // code, an infinite height, code 70000, a negative width and the two entries that are not
    // tables are all dropped. font_12 = nil removes that table, so font 1 loads without one.
    load(configScript(R"(
font_8 = { resource = "test/fonts", texture = "text", glyphs = {
  {63, 0, 0, 10, 20, 0, 0, 12},
  {65, 0, 0, 10, 20, 0, 0, 12, 0},
  {66, 0, 0, 10, 20, 0, 0, 12, 1},
  {67, 0, 0, 10, 20, 0, 0},
  {0/0, 0, 0, 10, 20, 0, 0, 12},
  {68, 0, 0, 10, 1/0, 0, 0, 12},
  {70000, 0, 0, 10, 20, 0, 0, 12},
  {69, 0, 0, -10, 20, 0, 0, 12},
  "F", 7,
} }
font_12 = nil
)"));
    const elSSP<elUIFont> font = ui->getFont(0);
    // The survivors keep script order, so index 2 is code 66 with its ninth value 1.
    ASSERT_EQ(font->getGlyphs().size(), 3u);
    EXPECT_EQ(font->getGlyphs()[0].condensed, 0) << "eight values";
    EXPECT_EQ(font->getGlyphs()[1].condensed, 0) << "a ninth value of 0";
    EXPECT_EQ(font->getGlyphs()[2].condensed, 1);

    // A missing table gives a font without names or glyphs, which lays out nothing.
    const elSSP<elUIFont> missing = ui->getFont(1);
    EXPECT_TRUE(missing->getGlyphs().empty());
    EXPECT_FALSE(missing->getTextureSet().isValid());
    elSSP<elVisual2d> sprite(new elVisual2d());
    elVec2 size(1, 1);
    // size starts at 1 x 1, so reading 0 afterwards shows that layoutText wrote the size even
    // though it laid out nothing.
    missing->layoutText(size, u"A", sprite.get(), nullptr, elVec2(), 0, 0, 0, -1, 0, 0);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_FALSE(sprite->children);
    // Exactly one line is expected: the rows dropped from font_8 leave it with glyphs, so only the
    // font with none is logged.
    EXPECT_EQ(log.take(),
              LoadFailureLog::line("font font_12 of config/ui", "no such table, or no glyph in it"))
        << "the font without glyphs is named";
}

// A script that does not run leaves every font empty, and is named once with why.
TEST_F(UIManagerTest, AScriptThatDoesNotRunGivesEmptyFonts) {
    struct Case {
        const char* what;
        const char* script;  // null: no file
        const char* said;
    };
    const Case cases[] = {
        {"cut short", "font_8 = {",
         "it did not run to its end (a script error, or a cut or precompiled file)"},
        {"missing", nullptr, "missing"},
    };
    LoadFailureLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two attempts per case, yet the log checked after them holds one line, so a repeated
        // failure of the same kind adds nothing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (c.script)
                load(c.script);
            else
                ui->load(13, elResource("config/ui"), nullptr);
            EXPECT_EQ(ui->getFontCount(), 13);
            EXPECT_TRUE(ui->getFont(0)->getGlyphs().empty());
            // The file is removed after each attempt, so the missing case starts with no file even
            // after the cut-short case.
            files.remove("scripts/config/ui.luac");
        }
        EXPECT_EQ(log.take(), LoadFailureLog::line("config/ui", c.said));
    }
}

// A "config/ui" from a data pack may loop or allocate for ever, in its chunk or in a metamethod
// run while its tables are read: the load ends all the same, with the fonts the script made before
// it failed, those whose reading spent the budget (and those after them) as missing tables, and
// says once why.
TEST_F(UIManagerTest, AScriptThatWouldNeverEndEndsItsLoad) {
    const std::string failed =
        "it did not run to its end (a script error, or a cut or precompiled file)";
    // Followed by the budget that was spent: instructions, or time on a slow machine.
    const std::string readingSpent = "reading its font tables spent its budget (";
    const std::string loops = "function() while true do end end";
    struct Case {
        const char* what;
        std::string script;
        const std::string& said;  // how the reason starts
        int32_t fontsRead;        // fonts 0 to fontsRead - 1 have their glyphs, the others none
    };
    // Replacing font_22 with a table whose reading loops stops the load at the fifth table: fonts
    // 0 to 3 keep their glyphs, and font_22 and every font after it read as missing.
    const Case cases[] = {
        {"a loop after the tables", configScript("while true do end"), failed, 13},
        {"a loop before them", "while true do end\n" + configScript(), failed, 0},
        {"memory without end", "local t = {} while true do t[#t + 1] = {} end", failed, 0},
        // Collection metamethods would run where no budget reaches: the script cannot make one.
        {"a finaliser that loops",
         "getmetatable(newproxy(true)).__gc = " + loops + "\n" + configScript(), failed, 0},
        {"a table whose reading loops",
         configScript("font_22 = setmetatable({}, {__index = " + loops + "})"), readingSpent, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadFailureLog log;
        load(c.script);
        ASSERT_EQ(ui->getFontCount(), 13);
        for (int32_t i = 0; i < 13; ++i)
            EXPECT_EQ(ui->getFont(i)->getGlyphs().empty(), i >= c.fontsRead) << "font " << i;
        const std::string said = log.take();
        const std::string line = LoadFailureLog::line("config/ui", c.said);
        // Only a prefix is compared, all but the expected line's last character, because the
        // reading-spent reason goes on to name the budget that ran out.
        EXPECT_EQ(said.substr(0, line.size() - 1), line.substr(0, line.size() - 1)) << said;
        // One newline means one logged line, whichever way the script failed.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "said once: " << said;
    }
}

TEST_F(UIManagerTest, ScreenSizesComeFromTheDevice) {
    load(configScript());
    const elVec2 corner = ui->getSafeCorner();
    EXPECT_FLOAT_EQ(corner.x, 1184.0f);
    EXPECT_FLOAT_EQ(corner.y, 666.0f);
    // With the x factor at 0.5, the width reads 640 while the height keeps 720. The factor is put
    // back straight after the call so that a failed expectation cannot leave it changed for later
    // tests.
    elUIManager::axisFactors[0] = 0.5f;
    const elVec2 size = ui->getScreenSize();
    elUIManager::axisFactors[0] = 1.0f;
    EXPECT_EQ(size.x, 640.0f);
    EXPECT_EQ(size.y, 720.0f);
}

TEST_F(UIManagerTest, PointerSpritesFollowTheirPointerTurnedHotspotsIncluded) {
    load(configScript());
    // The sprite and its hotspot are set before createViewport, which then adds the sprite to the
    // view's visuals.
    ui->pointerSprites[1] = new elVisual2d();
    ui->pointerHotspots[1] = elVec2(18.0f, 6.0f);
    ui->createViewport(1);
    EXPECT_EQ(ui->getViewport()->visuals.size(), 1u) << "the view draws the pointer";

    FakeInputDevice& pointer = input.devices[1];
    pointer.pointerUsed = true;
    pointer.pointerInside = false;
    pointer.pointerAngle = 0.5f;
    ui->updatePointers();
    EXPECT_EQ(ui->pointerSprites[1]->position.x, 0.0f) << "player 1 is not in the mask";

    // Mask 2 is bit 1, player 1's, so this time the sprite moves.
    ui->pointerPlayerMask = 2;
    ui->updatePointers();
    // A pointer that is used but not inside puts the sprite at 9999 on each axis. The hotspot (18,
    // 6) is turned by the pointer's 0.5 rad and added, so the sprite turns about the hotspot.
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    EXPECT_FLOAT_EQ(ui->pointerSprites[1]->position.x, 9999.0f + 18.0f * c - 6.0f * s);
    EXPECT_FLOAT_EQ(ui->pointerSprites[1]->position.y, 9999.0f + 18.0f * s + 6.0f * c);
    EXPECT_EQ(ui->pointerSprites[1]->angle, 0.5f);

    // Inside at 300, 200 with no turn, the hotspot adds straight: 300 + 18 = 318 and 200 + 6 =
    // 206.
    pointer.pointAt(300.0f, 200.0f);
    pointer.pointerAngle = 0.0f;
    ui->updatePointers();
    EXPECT_FLOAT_EQ(ui->pointerSprites[1]->position.x, 318.0f);
    EXPECT_FLOAT_EQ(ui->pointerSprites[1]->position.y, 206.0f);

    // Releasing takes the sprite out of the view and clears the pointer slot.
    ui->releasePointers();
    EXPECT_TRUE(ui->getViewport()->visuals.empty());
    EXPECT_FALSE(ui->pointerSprites[1]);
}

}  // namespace
