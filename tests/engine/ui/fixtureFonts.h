#pragma once

// Without the test framework: the fuzz targets use it too.
#include <string>
#include <vector>

#include "engine/ui/elUIManager.h"
#include "tools/elFontWriter.h"

// A glyph of a fixture font: code, rectangle, offsets and advance in texels.
inline elFontGlyph glyph(uint32_t code, int32_t x, int32_t width, int32_t height, int32_t yOffset,
                         int32_t advance, bool condensed = false) {
    return {code, x, 0, width, height, 0, yOffset, advance, condensed};
}

// The fixture text font: a blank space (4 wide, advance 6), '?', and letters and digits 10 x 20
// texels advancing 12 with no offsets ('W' condensed), so a line is 20 high. Its texture is 512
// x 64. The fixture button font holds code 4 (16 x 24 from a y offset of -2, advance 18).
inline elFontTable fixtureTextFont(const char* global = "font_8") {
    elFontTable table{global, "test/fonts", "text", false, {}};
    table.glyphs.push_back(glyph(' ', 0, 4, 20, 0, 6));
    int32_t x = 8;
    for (const char* c = "?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,"; *c;
         ++c, x += 12)
        table.glyphs.push_back(glyph(uint8_t(*c), x % 500, 10, 20, 0, 12, *c == 'W'));
    return table;
}

inline elFontTable fixtureButtonFont(const char* global = "buttons_x360_sm") {
    elFontTable table{global, "test/buttons", "buttons", true, {}};
    table.glyphs.push_back(glyph(' ', 0, 4, 20, 0, 6));
    table.glyphs.push_back(glyph('?', 8, 16, 24, -2, 18));
    table.glyphs.push_back(glyph(4, 32, 16, 24, -2, 18));
    return table;
}

// The "config/ui" script with every font table of the UI manager: the fixture text font, and the
// button font for the two button tables.
inline std::string fixtureFontScript() {
    std::vector<elFontTable> tables;
    for (int32_t i = 0; i < elUIManager::kFontTableCount; ++i) {
        const char* name = elUIManager::kFontTables[i];
        tables.push_back(i < 11 ? fixtureTextFont(name) : fixtureButtonFont(name));
    }
    return elWriteFontScript(tables);
}
