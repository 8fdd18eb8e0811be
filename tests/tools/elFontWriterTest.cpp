/*
 * Checks the font tools against DejaVuSans from the system font folder: the rasteriser's text
 * atlas and its equal-celled button atlas, the config script written from glyph tables, and
 * elBuildFontRecipe, which turns a recipe into texture packs plus scripts/config/ui.luac and
 * rejects bad lines by number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "tools/elFontRecipe.h"
#include "tools/elFontWriter.h"

namespace {

const std::string kSans = std::string(kSystemFontFolder) + "/DejaVuSans.ttf";

std::set<uint32_t> codesOf(const std::vector<elFontGlyph>& glyphs) {
    std::set<uint32_t> codes;
    for (const elFontGlyph& g : glyphs) codes.insert(g.code);
    return codes;
}

TEST(FontWriter, TextFontsHoldABlankSpaceAQuestionMarkAndNoButtonCodes) {
    elFontRasteriser rasteriser;
    std::string error;
    ASSERT_TRUE(rasteriser.open(kSans, error)) << error;
    elPicture atlas;
    std::vector<elFontGlyph> glyphs;
    ASSERT_TRUE(rasteriser.render(16, elFontRasteriser::textCodes(), 256, atlas, glyphs, error))
        << error;
    const std::set<uint32_t> codes = codesOf(glyphs);
    // 0xE9 lies above 0x7F, so the text set reaches past ASCII.
    EXPECT_TRUE(codes.count(' ') && codes.count('?') && codes.count(0xE9));
    for (const elFontRasteriser::Button& b : elFontRasteriser::padButtons()) {
        // 63, '?', is in the button list too, so it is the one code both sets may share.
        if (b.code != '?') {
            EXPECT_FALSE(codes.count(b.code)) << b.code;
        }
    }
    EXPECT_EQ(atlas.width, 256u);
    // h & (h - 1) clears the lowest set bit, so it is zero only for a power of two or zero: 64 &
    // 63 = 0, 48 & 47 = 32.
    EXPECT_EQ(atlas.height & (atlas.height - 1), 0u) << "a power of two";
    // Every glyph lies inside the texture, and the space shows nothing.
    for (const elFontGlyph& g : glyphs) {
        EXPECT_LE(uint32_t(g.x + g.width), atlas.width);
        EXPECT_LE(uint32_t(g.y + g.height), atlas.height);
    }
    EXPECT_EQ(glyphs[0].code, uint32_t(' '));
    EXPECT_EQ(atlas.pixel(0, 0)[3], 0);
    // An 'H' has ink, white, on its rectangle; its top sits below the line top.
    const elFontGlyph& h = *std::find_if(glyphs.begin(), glyphs.end(),
                                         [](const elFontGlyph& g) { return g.code == 'H'; });
    uint32_t ink = 0;
    for (int32_t y = 0; y < h.height; ++y) {
        for (int32_t x = 0; x < h.width; ++x) {
            const uint8_t* p = atlas.pixel(uint32_t(h.x + x), uint32_t(h.y + y));
            // Alpha above 128 counts as ink; red must be 255 on every pixel of the rectangle,
            // clear or not, so only alpha carries the shape.
            ink += p[3] > 128;
            EXPECT_EQ(p[0], 255);
        }
    }
    EXPECT_GT(ink, 20u);
    EXPECT_GT(h.yOffset, 0);
    // An advance wider than the glyph leaves a gap before the next one.
    EXPECT_GT(h.advance, h.width);
}

TEST(FontWriter, ButtonFontsHoldEveryButtonCodeInEqualCells) {
    elFontRasteriser rasteriser;
    std::string error;
    ASSERT_TRUE(rasteriser.open(kSans, error)) << error;
    elPicture atlas;
    std::vector<elFontGlyph> glyphs;
    ASSERT_TRUE(
        rasteriser.renderButtons(28, elFontRasteriser::padButtons(), 16, atlas, glyphs, error));
    // 16 columns of 32-pixel cells.
    EXPECT_EQ(atlas.width, 16u * 32u);
    const std::set<uint32_t> codes = codesOf(glyphs);
    for (const uint32_t code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 12u, 14u, 19u, 32u, 63u})
        EXPECT_TRUE(codes.count(code)) << code;
    // From the second glyph on, glyph i starts 2 pixels into cell i: glyph 2 at 2 * 32 + 2 = 66.
    for (size_t i = 1; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i].x, int32_t(i) * 32 + 2);
    // The disc is opaque in its middle and clear in the cell's corner.
    const elFontGlyph& a = glyphs[2];
    EXPECT_EQ(a.code, 4u);
    EXPECT_EQ(atlas.pixel(uint32_t(a.x + 14), uint32_t(a.y + 3))[3], 255);
    EXPECT_EQ(atlas.pixel(uint32_t(a.x), uint32_t(a.y))[3], 0);
}

TEST(FontWriter, TheScriptHoldsEveryTableWithItsGlyphArrays) {
    elFontTable table{"font_8", "fonts/18pt", "font_8", false, {}};
    table.glyphs.push_back({63, 1, 2, 3, 4, 5, -6, 7, false});
    // The last field: true adds a ninth number, 1, to the glyph's array; false leaves it at eight.
    table.glyphs.push_back({87, 0, 0, 9, 9, 0, 0, 10, true});
    const std::string script = elWriteFontScript({table});
    EXPECT_NE(script.find("font_8 = {"), std::string::npos);
    EXPECT_NE(script.find("resource = \"fonts/18pt\""), std::string::npos);
    EXPECT_NE(script.find("colour = false"), std::string::npos);
    EXPECT_NE(script.find("{63, 1, 2, 3, 4, 5, -6, 7},"), std::string::npos);
    EXPECT_NE(script.find("{87, 0, 0, 9, 9, 0, 0, 10, 1},"), std::string::npos);
}

TEST(FontRecipe, BuildsOnePackPerTextureSetAndTheConfigScript) {
    std::map<std::string, std::string> files;
    std::string error;
    // Fonts/Small and fonts/small fold to one set, so the two text fonts share a pack; with the
    // pad set and the script that makes three files.
    ASSERT_TRUE(
        elBuildFontRecipe("# fonts\n"
                          "font_8 Fonts/Small font_8 text DejaVuSans.ttf 8 128\n"
                          "font_12 fonts/small font_12 text DejaVuSans.ttf 12\n"
                          "buttons_x360_sm fonts/pad buttons_sm buttons DejaVuSans.ttf 20\n",
                          files, error))
        << error;
    EXPECT_EQ(files.size(), 3u);
    EXPECT_TRUE(files.count("graphics/fonts/small/batchtextures.brres"));
    EXPECT_TRUE(files.count("graphics/fonts/pad/batchtextures.brres"));
    const std::string& script = files["scripts/config/ui.luac"];
    EXPECT_NE(script.find("buttons_x360_sm = {"), std::string::npos);
    // colour = true is expected from the buttons line, the only table of kind buttons.
    EXPECT_NE(script.find("colour = true"), std::string::npos);

    // In order: no size, an unknown kind, a font file that is not there, a trailing 8 where 128
    // was accepted above, and two lines whose set and texture names clash once lower-cased.
    const char* bad[] = {
        "font_8 fonts/a t text DejaVuSans.ttf\n",
        "font_8 fonts/a t serif DejaVuSans.ttf 8\n",
        "font_8 fonts/a t text no-such-font.ttf 8\n",
        "font_8 fonts/a t text DejaVuSans.ttf 8 8\n",
        "font_8 fonts/a t text DejaVuSans.ttf 8\nfont_12 fonts/A T text DejaVuSans.ttf 8\n",
    };
    for (const char* recipe : bad) {
        files.clear();
        EXPECT_FALSE(elBuildFontRecipe(recipe, files, error)) << recipe;
        EXPECT_NE(error.find("line"), std::string::npos) << error;
    }
}

}  // namespace
