#pragma once

#include <cstdint>

// One character of a bitmap font as the font's script describes it: the code, its rectangle in
// the font texture (texels, top-left origin), where its quad sits from the pen (x offset, and y
// offset from the line top) and how far the pen moves. A condensed glyph is drawn narrower on
// wide screens.
struct elUIFontGlyphDescription {
    int32_t code = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float advance = 0.0f;
    uint8_t condensed = 0;
};

// One character of a font as layout uses it: texture coordinates and size normalised to the font
// texture, offsets and advance in texels.
struct elUIFontGlyph {
    char16_t code = 0;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float advance = 0.0f;
    uint8_t condensed = 0;
};
