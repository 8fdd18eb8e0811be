#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec2.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFontGlyph.h"

// A bitmap font: one texture of a texture set holding every glyph, the glyph table, the glyph
// shown for missing characters ('?', else the space), an optional fallback font searched for
// characters this one lacks (the pad-button glyphs), and the line height. layoutText turns a
// UTF-16 text into one glyph quad per character under a 2D sprite, with word wrap, the Japanese
// line-break rules, right-to-left runs, horizontal and vertical alignment; glyphs taken from the
// fallback font move under a second sprite. The fonts are made once by the UI manager.
class elUIFont : public elSSPBase {
public:
    enum HAlign : int32_t { kLeft = 0, kCentre = 1, kRight = 2, kJustify = 3 };
    enum VAlign : int32_t { kTop = 0, kMiddle = 1, kBottom = 2 };

    // Condensed glyphs are drawn at this share of their width on screens wider than 14:9.
    static constexpr float kCondensedScale = 0.85f;

    elUIFont(const elTextureResource& textureSet, const elTextureResource& texture,
             const std::vector<elUIFontGlyphDescription>& descriptions, uint8_t colour,
             int32_t index);
    ~elUIFont() override = default;
    elUIFont(const elUIFont&) = delete;
    elUIFont& operator=(const elUIFont&) = delete;

    // CR and LF give the empty newline glyph; then this font's first glyph of the code; then,
    // when usedFallback is given and there is a fallback font, the fallback's (usedFallback set);
    // else the default glyph, which a font with neither '?' nor a space does not have (null).
    const elUIFontGlyph* findGlyph(char16_t character, bool* usedFallback) const;
    // The sum of the advances of the text's glyphs (fallback allowed, never condensed); 0 for null.
    float measureText(const char16_t* text) const;
    // A copy with every right-to-left run reversed in place, or an empty string when the text
    // holds fewer than two right-to-left characters (counting spaces after the first).
    static std::u16string reverseRTLRuns(const char16_t* text);
    static bool isRTL(char16_t character);

    // Lays the text out as glyph children of textSprite (and of buttonSprite for fallback
    // glyphs) placed at position; writes the block's size to outSize. hAlign: HAlign; vAlign:
    // VAlign; wrapWidth <= 0 does not wrap; lineSpacing < 0 takes the font's line height; the
    // button offsets move the fallback glyphs. A null text or sprite gives (0, 0) and changes
    // nothing.
    void layoutText(elVec2& outSize, const char16_t* text, elVisual2d* textSprite,
                    elVisual2d* buttonSprite, const elVec2& position, int32_t hAlign,
                    int32_t vAlign, float wrapWidth, float lineSpacing, float buttonOffsetX,
                    float buttonOffsetY) const;

    // Where the next line starts when the character at overflow does not fit on the line that
    // starts at lineStart: after the last tab, LF, CR or space of the line (skipping every
    // such character), or with Japanese rules at the last place the line may be broken; the
    // overflowing character itself when the line has no such place. Always after lineStart.
    static size_t nextLineStart(std::u16string_view text, size_t lineStart, size_t overflow,
                                bool japanese);

    void setFallbackFont(elUIFont* font) { fallbackFont = font; }
    elUIFont* getFallbackFont() const { return fallbackFont; }
    const elTextureResource& getTextureSet() const { return textureSet; }
    const elTextureResource& getTexture() const { return texture; }
    float getTextureWidth() const { return textureWidth; }
    float getTextureHeight() const { return textureHeight; }
    float getLineHeight() const { return lineHeight; }
    const std::vector<elUIFontGlyph>& getGlyphs() const { return glyphs; }
    const elUIFontGlyph* getDefaultGlyph() const;
    int32_t getIndex() const { return index; }
    uint8_t getColour() const { return colour; }

    // The render mode a sprite takes for a font without the colour flag (alpha-only glyphs).
    static constexpr int32_t kGlyphRenderMode = 3;

private:
    // One character of a layout: its quad, glyph and what the wrap and alignment steps need.
    struct Entry {
        elVisual2d::child* child;
        const elUIFontGlyph* glyph;
        char16_t character;
        uint8_t fallback;
        float scale;         // condensed width factor
        float textureWidth;  // of the font the glyph comes from
    };
    struct Layout {
        std::vector<Entry> entries;
        std::u16string_view text;
        float lineHeight = 0.0f;
        float wrapWidth = 0.0f;
        bool buttons = false;
        elVec2 buttonOffset;
    };

    // The space glyph sprites show as their own quad: the first space, else the default glyph.
    const elUIFontGlyph* spaceGlyph() const;
    void prepareSprite(elVisual2d& sprite) const;
    elVec2 wrapLines(Layout& layout) const;
    void alignLines(Layout& layout, int32_t hAlign) const;
    void justifyLines(Layout& layout) const;
    static void moveButtonGlyphs(Layout& layout, elVisual2d& textSprite, elVisual2d& buttonSprite);

    elTextureResource textureSet;
    elTextureResource texture;
    float textureWidth = 256.0f;
    float textureHeight = 256.0f;
    float lineHeight = 0.0f;
    std::vector<elUIFontGlyph> glyphs;
    // Index into glyphs; -1 for none.
    int32_t defaultGlyph = -1;
    elUIFontGlyph newlineGlyph;
    int32_t index = 0;
    elUIFont* fallbackFont = nullptr;
    uint8_t colour = 0;
};
