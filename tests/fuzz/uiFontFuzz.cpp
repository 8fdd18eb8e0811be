// The UI's fonts from the "config/ui" script: the script run and each of the thirteen font tables
// made into a font by the UI manager, under its budgets, the text fonts linked to the button font
// as the game's UI configuration links them, then texts laid out in every font under a text and a
// button sprite, unwrapped and wrapped narrow and wide, and measured. Input parts: the script, and
// a text of UTF-16 code units (two bytes each, low byte first) laid out beside a fixed one. The
// fonts' texture packs are made once for the whole run (uiFonts.h).
#include <string>
#include <vector>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/ui/elUIConfig.h"
#include "engine/ui/elUIManager.h"
#include "tests/fuzz/fuzzParts.h"
#include "tests/fuzz/sceneFuzz.h"
#include "tests/fuzz/uiFonts.h"

namespace {

// Lays the text out in the font with that horizontal alignment (and a vertical one that goes with
// it) and wrap width.
void layOut(const elUIFont& font, const char16_t* text, int32_t hAlign, float wrapWidth) {
    elSSP<elVisual2d> textSprite(new elVisual2d());
    elSSP<elVisual2d> buttonSprite(new elVisual2d());
    elVec2 size;
    font.layoutText(size, text, textSprite.get(), buttonSprite.get(), elVec2(10.0f, 20.0f), hAlign,
                    hAlign % 3, wrapWidth, hAlign == elUIFont::kRight ? 30.0f : -1.0f, 2.0f, -3.0f);
}

// Files in memory for the whole run: the fonts' texture packs, and the script of the input.
MemoryFileManager& fontFiles() {
    static MemoryFileManager* files = [] {
        auto* made = new MemoryFileManager;
        for (const auto& [set, pack] : uiFuzzFontSets())
            made->add("graphics/" + set + "/batchTextures.brres", pack);
        return made;
    }();
    return *files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzRenderer();
    // The graphics device tells the fonts their textures' sizes and the layout the screen's shape.
    static wsGraphicsDevice* const device = new wsGraphicsDevice;
    (void)device;
    const std::vector<std::string_view> parts = splitFuzzParts(data, size, 2);
    std::u16string text(parts[1].size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<uint8_t>(parts[1][2 * i]) |
                                        static_cast<uint8_t>(parts[1][2 * i + 1]) << 8);
    }
    fontFiles().add("scripts/config/ui.luac", std::string(parts[0]));

    std::vector<elSSP<elUIFont>> fonts =
        elUIManager::makeFonts(elUIManager::kFontTableCount, elResource("config/ui"));

    elUIFont* buttons = fonts[elUIConfig::kButtonFont].get();
    for (size_t i = 0; i < elUIConfig::kTextFonts; ++i) fonts[i]->setFallbackFont(buttons);
    // The input's text, and a fixed one with buttons and a line break, in every font, each font
    // with another alignment and wrap width (none, after every glyph, wide) for each text: the
    // thirteen tables between them meet every pairing.
    const char16_t* const fixed = u"Score: 100 \x04 go\nnext line";
    const float wraps[] = {0.0f, 1.0f, 150.0f};
    for (size_t i = 0; i < fonts.size(); ++i) {
        layOut(*fonts[i], text.c_str(), static_cast<int32_t>(i % 4), wraps[i % 3]);
        layOut(*fonts[i], fixed, static_cast<int32_t>((i + 2) % 4), wraps[(i + 1) % 3]);
    }
    // Measuring looks glyphs up as layout does, with the fallback font and without: once in a
    // text font and once in the button font is all it has to show, and a glyph table the script
    // made long makes every lookup slow.
    for (const elUIFont* font : {fonts[0].get(), buttons}) {
        font->measureText(text.c_str());
        font->measureText(fixed);
    }
    fonts.clear();
    // The texture sets the fonts asked for are read afresh for the next input.
    purgeSceneCaches();
    renderPass();
    return 0;
}
