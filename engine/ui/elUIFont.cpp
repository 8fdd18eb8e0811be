/*
 * Builds a bitmap font from its glyph descriptions and answers the per-character questions that
 * text layout asks. The constructor reads the texture size from the graphics device and normalises
 * each glyph rectangle by it. It also picks the default glyph and derives the line height.
 * findGlyph resolves a character against this font, then the fallback font, then the default
 * glyph, and measureText sums advances through it. The static helpers reverse right-to-left runs
 * and choose where a wrapped line resumes; they use no font state.
 */
#include "engine/ui/elUIFont.h"

#include <algorithm>
#include <cfloat>

#include "engine/core/elWideText.h"
#include "engine/graphics/elGraphicsDevice.h"

namespace {

// The characters that end a word for wrapping: nextLineStart breaks after them and skips a whole
// run of them.
bool isBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

}  // namespace

elUIFont::elUIFont(const elTextureResource& textureSet, const elTextureResource& texture,
                   const std::vector<elUIFontGlyphDescription>& descriptions, uint8_t colour,
                   int32_t index)
    : textureSet(textureSet), texture(texture), index(index), colour(colour) {
    // The texture size keeps the member defaults unless the device reports a positive width and
    // height.
    float width = 0.0f;
    float height = 0.0f;
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    // A font without a texture set (its table was missing) asks for none.
    if (device && textureSet.isValid() &&
        device->getTextureSize(textureSet, texture.getString(), width, height) && width > 0.0f &&
        height > 0.0f) {
        textureWidth = width;
        textureHeight = height;
    }

    float top = FLT_MAX;
    float bottom = FLT_MIN;
    glyphs.reserve(descriptions.size());
    for (const elUIFontGlyphDescription& d : descriptions) {
        elUIFontGlyph g;
        g.code = static_cast<char16_t>(d.code);
        // Coordinates and size become fractions of the texture, while offsets and advance stay in
        // texels. For example, a 16-texel glyph at x 32 on a 256-texel texture gives u0 0.125, u1
        // 0.1875 and width 0.0625.
        g.u0 = d.x / textureWidth;
        g.v0 = d.y / textureHeight;
        g.u1 = (d.x + d.width) / textureWidth;
        g.v1 = (d.y + d.height) / textureHeight;
        g.width = d.width / textureWidth;
        g.height = d.height / textureHeight;
        g.xOffset = d.xOffset;
        g.yOffset = d.yOffset;
        g.advance = d.advance;
        g.condensed = d.condensed;
        // Each '?' overwrites the index, so the last '?' in the table becomes the default glyph.
        if (g.code == u'?') defaultGlyph = static_cast<int32_t>(glyphs.size());
        // top and bottom follow the highest and lowest extent of any glyph below the line top.
        // Glyphs at yOffset 0 with height 10 and at yOffset 2 with height 12 give top 0, bottom 14
        // and a lineHeight of 14.
        top = std::min(top, d.yOffset);
        bottom = std::max(bottom, d.yOffset + d.height);
        glyphs.push_back(g);
    }
    if (defaultGlyph < 0) {
        // Without a '?', the table is searched from its end for a space; the i-- > 0 form counts
        // down to 0 without wrapping the unsigned index.
        for (size_t i = glyphs.size(); i-- > 0;) {
            if (glyphs[i].code == u' ') {
                defaultGlyph = static_cast<int32_t>(i);
                break;
            }
        }
    }
    lineHeight = bottom - top;
}

const elUIFontGlyph* elUIFont::getDefaultGlyph() const {
    return defaultGlyph >= 0 ? &glyphs[static_cast<size_t>(defaultGlyph)] : nullptr;
}

const elUIFontGlyph* elUIFont::findGlyph(char16_t character, bool* usedFallback) const {
    // CR and LF are answered before the table is searched, so a glyph for them in the table is
    // never used.
    if (character == u'\r' || character == u'\n') return &newlineGlyph;
    // Linear search where the first glyph with the code wins, unlike the default glyph where the
    // last '?' wins.
    for (const elUIFontGlyph& g : glyphs) {
        if (g.code == character) return &g;
    }
    // The fallback font is searched only when the caller passes usedFallback. This method only
    // ever sets it to true, so callers must clear it first.
    if (usedFallback && fallbackFont) {
        for (const elUIFontGlyph& g : fallbackFont->glyphs) {
            if (g.code == character) {
                *usedFallback = true;
                return &g;
            }
        }
    }
    return getDefaultGlyph();
}

float elUIFont::measureText(const char16_t* text) const {
    if (!text) return 0.0f;
    float width = 0.0f;
    for (; *text; ++text) {
        bool fallback = false;
        // A null result adds nothing. No condensed scale is applied here, so the sum can differ
        // from a wide-screen layout.
        if (const elUIFontGlyph* g = findGlyph(*text, &fallback)) width += g->advance;
    }
    return width;
}

const elUIFontGlyph* elUIFont::spaceGlyph() const {
    for (const elUIFontGlyph& g : glyphs) {
        if (g.code == u' ') return &g;
    }
    return getDefaultGlyph();
}

bool elUIFont::isRTL(char16_t c) {
    // The Unicode blocks Arabic, Arabic Supplement, Arabic Extended-A and Arabic Presentation
    // Forms-A and B.
    return (c >= 0x600 && c <= 0x6FF) || (c >= 0x750 && c <= 0x77F) || (c >= 0x8A0 && c <= 0x8FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

std::u16string elUIFont::reverseRTLRuns(const char16_t* text) {
    if (!text) return {};
    int32_t counted = 0;
    bool seenRTL = false;
    const char16_t* c = text;
    // The scan stops once two are counted. One right-to-left letter followed later by a space
    // counts 2 and is processed; a lone right-to-left letter with no later space returns empty.
    for (; *c && counted < 2; ++c) {
        if (isRTL(*c)) {
            seenRTL = true;
            ++counted;
        } else if (*c == u' ' && seenRTL) {
            ++counted;
        }
    }
    if (counted < 2) return {};

    std::u16string copy(text);
    size_t i = 0;
    while (i < copy.size()) {
        if (!isRTL(copy[i])) {
            ++i;
            continue;
        }
        // A run spans right-to-left characters and spaces. Its trailing spaces are then trimmed so
        // they stay after the reversed run. With A to E right-to-left, 'ABC DE x' reverses 'ABC
        // DE' into 'ED CBA' and keeps ' x' after it.
        size_t end = i + 1;
        while (end < copy.size() && (isRTL(copy[end]) || copy[end] == u' ')) ++end;
        size_t runEnd = end;
        while (runEnd > i && copy[runEnd - 1] == u' ') --runEnd;
        std::reverse(copy.begin() + static_cast<std::ptrdiff_t>(i),
                     copy.begin() + static_cast<std::ptrdiff_t>(runEnd));
        i = end;
    }
    return copy;
}

size_t elUIFont::nextLineStart(std::u16string_view text, size_t lineStart, size_t overflow,
                               bool japanese) {
    // The last opportunity between the line start and the character before the overflow. A
    // place at the line start itself would start the same line again, so it does not count.
    for (size_t l = overflow; l-- > lineStart;) {
        // The first blank found searching back from the overflow ends the line, and the next line
        // starts after the whole blank run. For 'ab cd' with overflow 4, l 3 is 'c' and l 2 is the
        // space, so 3 is returned.
        if (isBlank(text[l])) {
            size_t next = l;
            while (next < text.size() && isBlank(text[next])) ++next;
            return next;
        }
        // A Japanese break at l needs l > lineStart, so it never returns the start of the current
        // line.
        if (japanese && l > lineStart && l > 0 && mayEndLine(text[l - 1]) && mayStartLine(text[l]))
            return l;
    }
    // Returning overflow breaks inside the word: the character that did not fit starts the next
    // line.
    return overflow;
}
