#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/elPicture.h"

// One glyph of a bitmap font as the UI's font tables give it: the character code, its rectangle
// in the font texture (texels, top-left origin), where the quad sits from the pen (x offset, and
// y offset from the line top) and the pen's advance.
struct elFontGlyph {
    uint32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t advance = 0;
    bool condensed = false;
};

// One font table of the "config/ui" script: the global's name, the texture set and texture of
// its glyphs, the colour flag (true: the texture's colours are drawn; false: only its alpha,
// tinted by the text colour) and the glyphs.
struct elFontTable {
    std::string global;
    std::string resource;
    std::string texture;
    bool colour = false;
    std::vector<elFontGlyph> glyphs;
};

// Lua text defining each table as a global: resource, texture, colour and glyphs, one array
// {code, x, y, width, height, x offset, y offset, advance[, 1 when condensed]} per glyph.
std::string elWriteFontScript(const std::vector<elFontTable>& tables);

// Rasterises a TrueType font with FreeType into a font texture (white, alpha = coverage) and
// its glyph table. Every font gets a blank space (code 32) first and a '?' (63); codes the face
// does not have are left out.
class elFontRasteriser {
public:
    elFontRasteriser();
    ~elFontRasteriser();
    elFontRasteriser(const elFontRasteriser&) = delete;
    elFontRasteriser& operator=(const elFontRasteriser&) = delete;

    // False with the reason when FreeType cannot read the file.
    bool open(const std::string& fontFile, std::string& error);
    // The codes at a size of pixelSize pixels per em, packed in rows into a texture
    // atlasWidth wide whose height is the next power of two that holds them.
    bool render(uint32_t pixelSize, const std::vector<uint32_t>& codes, uint32_t atlasWidth,
                elPicture& atlas, std::vector<elFontGlyph>& glyphs, std::string& error);
    // Pad-button glyphs: a coloured disc of the given diameter with a short white label, one per
    // button, in cells of equal width across the texture (cellCount cells).
    struct Button {
        uint32_t code;
        const char* label;
        uint8_t r, g, b;
    };
    bool renderButtons(uint32_t diameter, const std::vector<Button>& buttons, uint32_t cellCount,
                       elPicture& atlas, std::vector<elFontGlyph>& glyphs, std::string& error);

    // The characters of the game's text fonts: printable ASCII, Latin-1 and the typographic
    // marks of the strings. None of them is a button code.
    static std::vector<uint32_t> textCodes();
    // The pad buttons, by the codes that button escapes in texts become.
    static const std::vector<Button>& padButtons();

private:
    struct Library;
    Library* library_;
};
