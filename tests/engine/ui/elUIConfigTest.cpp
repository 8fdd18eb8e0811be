/*
 * Tests elUIConfig. load reads the font tables in scripts/config/ui.luac into the UI manager,
 * links the text fonts to the button font, places the pointer hotspots and resets the config's own
 * fields. set copies values and rectangles; when a source rectangle is given, it maps each
 * rectangle's values into that source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/elScript.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "tests/engine/ui/uiFixture.h"

namespace {

struct UIConfigTest : UiFixture {
    void TearDown() override {
        // The manager exists only once load has run, so it is released only when present.
        if (elUIManager* ui = elUIManager::get()) {
            ui->releasePointers();
            ui->releaseViewport();
        }
        elScriptManager::instance().purgeUnused();
        UiFixture::TearDown();
    }
};

TEST_F(UIConfigTest, LoadReadsConfigUiLinksTextFontsToTheButtonFontAndPlacesHotspots) {
    std::vector<elFontTable> tables;
    for (int32_t i = 0; i < elUIManager::kFontTableCount; ++i) {
        const char* name = elUIManager::kFontTables[i];
        // Tables 0 to 10 are text fonts and 11 and 12 are button fonts, in kFontTables order.
        tables.push_back(i < 11 ? fixtureTextFont(name) : fixtureButtonFont(name));
    }
    files.add("scripts/config/ui.luac", elWriteFontScript(tables));

    elUIConfig config;
    // Values that differ from the defaults, set to show that load resets them to 0 and -1.
    config.valueA = 5.0f;
    config.index = 3;
    config.load();
    elUIManager* ui = elUIManager::get();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getConfig(), &config);
    ASSERT_EQ(ui->getFontCount(), 13);
    elUIFont* buttons = ui->getFont(12).get();
    for (int32_t i = 0; i < 13; ++i) {
        // Fonts 0..10 fall back to font 12; fonts 11 and 12 have no fallback.
        elUIFont* expected = i <= 10 ? buttons : nullptr;
        EXPECT_EQ(ui->getFont(i)->getFallbackFont(), expected) << "font " << i;
    }
    // A button code in a text font is found through the link.
    bool usedFallback = false;
    EXPECT_NE(ui->getFont(6)->findGlyph(char16_t(4), &usedFallback), nullptr);
    EXPECT_TRUE(usedFallback);
    for (const elVec2& hotspot : ui->pointerHotspots) {
        EXPECT_EQ(hotspot.x, 18.0f);
        EXPECT_EQ(hotspot.y, 6.0f);
    }
    EXPECT_EQ(config.valueA, 0.0f);
    EXPECT_EQ(config.index, -1);
    for (int32_t r = 0; r < 4; ++r) {
        // Each of the four rectangles ends up with 0 as its first value and 1 as its fourth.
        EXPECT_EQ(config.rectangles[r * 4 + 0], 0.0f);
        EXPECT_EQ(config.rectangles[r * 4 + 3], 1.0f);
    }
}

TEST_F(UIConfigTest, SetPlacesRectanglesInsideTheSourceRectangleWhenThereIsOne) {
    // Four rectangles of four values each.
    const float uv[16] = {0, 0, 1, 1, 0.5f, 0.25f, 1, 0.5f, 0, 0, 0.5f, 0.5f, 0.25f, 0, 0.75f, 1};
    elUIConfig plain;
    plain.flagA = plain.flagB = 1;
    // With no source set, the rectangles are copied unchanged and both flags are cleared.
    plain.set(2.0f, 3.0f, uv);
    EXPECT_EQ(plain.valueA, 2.0f);
    EXPECT_EQ(plain.valueB, 3.0f);
    EXPECT_EQ(plain.flagA + plain.flagB, 0);
    EXPECT_EQ(std::string(plain.textureA.getString()), "");
    for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(plain.rectangles[k], uv[k]) << k;

    elUIConfig placed;
    const float source[4] = {100, 200, 300, 600};
    for (int32_t k = 0; k < 4; ++k) placed.source[k] = source[k];
    placed.set(0.0f, 0.0f, uv);
    // The second rectangle: its corners at half and a quarter of the source, both scaled.
    EXPECT_FLOAT_EQ(placed.rectangles[4], 200.0f);
    EXPECT_FLOAT_EQ(placed.rectangles[5], 300.0f);
    EXPECT_FLOAT_EQ(placed.rectangles[6], 300.0f);
    EXPECT_FLOAT_EQ(placed.rectangles[7], 400.0f);
    EXPECT_FLOAT_EQ(placed.rectangles[12], 150.0f);
    EXPECT_FLOAT_EQ(placed.rectangles[15], 600.0f);
}

}  // namespace
