/*
 * Turns a TrueType face into a bitmap-font atlas and glyph table, and writes such tables out as a
 * Lua script. elFontRasteriser owns a FreeType library and at most one face through library_; open
 * must succeed before render or renderButtons, and opening again closes the previous face.
 * renderBitmap rasterises one code into grey coverage. render packs those bitmaps into rows, while
 * renderButtons draws them as labels on coloured discs. Both put a 1 x 1 space glyph first, then
 * the rest in drawing order.
 */
#include "tools/elFontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

// Both handles stay null until open sets them, and the destructor releases only those that are
// set.
struct elFontRasteriser::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

// One rendered glyph before it is packed.
struct Bitmap {
    uint32_t code = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Row-major, width x height bytes with no padding, copied out of FreeType's pitched rows.
    std::vector<uint8_t> coverage;
    // The bitmap's offset from the pen, with top measured upward from the baseline; advance is in
    // whole pixels.
    int32_t left = 0;
    int32_t top = 0;
    int32_t advance = 0;
};

// The smallest power of two not below value: 0 and 1 both give 1, and 40 gives 64.
uint32_t nextPowerOfTwo(uint32_t value) {
    uint32_t p = 1;
    while (p < value) p <<= 1;
    return p;
}

bool renderBitmap(FT_Face face, uint32_t code, Bitmap& out) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // A code that maps to glyph 0 or fails to load counts as absent, and callers skip it.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit grey bitmaps are copied, but an empty bitmap with 0 rows passes whatever its
    // mode.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0) return false;
    out.code = code;
    out.width = bitmap.width;
    out.height = bitmap.rows;
    out.coverage.resize(size_t(out.width) * out.height);
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + std::ptrdiff_t(y) * out.width);
    }
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // The advance is 26.6 fixed point. Adding 32 and shifting by 6 rounds to the nearest pixel:
    // 620 (9.6875) gives 652 >> 6 = 10.
    out.advance = int32_t((slot->advance.x + 32) >> 6);
    return true;
}

// Coverage drawn over a pixel as white of that alpha ("over" compositing).
void blendWhite(uint8_t* pixel, uint8_t coverage) {
    // Colour and alpha both move toward 255 by coverage. Coverage 128 over a clear black texel
    // gives 128 in every channel.
    const float a = coverage / 255.0f;
    for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(std::lround(pixel[c] * (1 - a) + 255 * a));
    pixel[3] = uint8_t(std::lround(pixel[3] * (1 - a) + 255 * a));
}

}  // namespace

std::string elWriteFontScript(const std::vector<elFontTable>& tables) {
    std::string out = "-- Font tables of the UI: made by the font writer from the demo's fonts.\n";
    for (const elFontTable& t : tables) {
        out += t.global + " = {\n  resource = \"" + t.resource + "\",\n  texture = \"" + t.texture +
               "\",\n  colour = " + (t.colour ? "true" : "false") + ",\n  glyphs = {\n";
        for (const elFontGlyph& g : t.glyphs) {
            // Eight numbers per glyph, plus a ninth 1 only for condensed glyphs; neither renderer
            // here sets condensed.
            out += "    {" + std::to_string(g.code) + ", " + std::to_string(g.x) + ", " +
                   std::to_string(g.y) + ", " + std::to_string(g.width) + ", " +
                   std::to_string(g.height) + ", " + std::to_string(g.xOffset) + ", " +
                   std::to_string(g.yOffset) + ", " + std::to_string(g.advance) +
                   (g.condensed ? ", 1" : "") + "},\n";
        }
        out += "  },\n}\n";
    }
    return out;
}

// Copying is deleted, so this object alone owns library_ and frees it.
elFontRasteriser::elFontRasteriser() : library_(new Library) {}

elFontRasteriser::~elFontRasteriser() {
    if (library_->face) FT_Done_Face(library_->face);
    if (library_->library) FT_Done_FreeType(library_->library);
    delete library_;
}

bool elFontRasteriser::open(const std::string& fontFile, std::string& error) {
    // FreeType starts on the first open and is kept for later fonts.
    if (!library_->library && FT_Init_FreeType(&library_->library) != 0) {
        error = "FreeType did not start";
        return false;
    }
    if (library_->face) FT_Done_Face(library_->face);
    library_->face = nullptr;
    if (FT_New_Face(library_->library, fontFile.c_str(), 0, &library_->face) != 0) {
        // The face is reset to null so that after a failed load, render and renderButtons report
        // that no font is open.
        library_->face = nullptr;
        error = fontFile + ": not a font FreeType reads";
        return false;
    }
    return true;
}

bool elFontRasteriser::render(uint32_t pixelSize, const std::vector<uint32_t>& codes,
                              uint32_t atlasWidth, elPicture& atlas,
                              std::vector<elFontGlyph>& glyphs, std::string& error) {
    FT_Face face = library_->face;
    // Width 0 tells FreeType to use the height, so pixelSize is the em size in both directions.
    if (!face || FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0) {
        error = "no font open at that size";
        return false;
    }
    // The ascender is rounded from 26.6 to pixels, so yOffset (ascender minus top) measures down
    // from the line's top.
    const int32_t ascender = int32_t((face->size->metrics.ascender + 32) >> 6);
    std::vector<Bitmap> bitmaps;
    Bitmap space;
    // If the face has no renderable space, the advance is a third of the size: 8 for size 24.
    if (!renderBitmap(face, ' ', space)) space.advance = int32_t(pixelSize / 3);
    for (const uint32_t code : codes) {
        // The space is always entry 0, so any ' ' in codes is skipped here to avoid a second
        // entry.
        if (code == ' ') continue;
        Bitmap b;
        if (renderBitmap(face, code, b)) bitmaps.push_back(std::move(b));
    }
    if (std::none_of(bitmaps.begin(), bitmaps.end(),
                     [](const Bitmap& b) { return b.code == '?'; })) {
        error = "the font has no '?'";
        return false;
    }

    // Rows of glyphs, one texel apart; the space is the blank texel at (0, 0).
    glyphs.clear();
    // The space's rectangle is the blank texel at (0, 0), and its advance is the one measured
    // above.
    glyphs.push_back({' ', 0, 0, 1, 1, 0, 0, space.advance, false});
    // Packing starts at x 2, leaving a gap texel after the space. rowHeight starts at 1 so the
    // first row is at least as tall as the space.
    int32_t x = 2, y = 0, rowHeight = 1;
    for (const Bitmap& b : bitmaps) {
        if (b.width + 1 > atlasWidth) {
            error = "a glyph is wider than the texture";
            return false;
        }
        // A glyph that would pass the right edge, counting its gap texel, starts a new row one
        // texel below the last row's tallest glyph. With width 512, x 500 and a 14-wide glyph, 500
        // + 15 > 512, so it moves to x 0.
        if (x + int32_t(b.width) + 1 > int32_t(atlasWidth)) {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        glyphs.push_back({b.code, x, y, int32_t(b.width), int32_t(b.height), b.left,
                          ascender - b.top, b.advance, false});
        x += int32_t(b.width) + 1;
        rowHeight = std::max(rowHeight, int32_t(b.height));
    }
    // The height covers the last row plus a gap texel, rounded up to a power of two: a row ending
    // at 70 needs 71, which becomes 128.
    atlas = elPicture(atlasWidth, nextPowerOfTwo(uint32_t(y + rowHeight + 1)));
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& b = bitmaps[i];
        // bitmaps[i] pairs with glyphs[i + 1] because the space holds index 0 and rectangles were
        // assigned in bitmap order.
        const elFontGlyph& g = glyphs[i + 1];
        for (uint32_t row = 0; row < b.height; ++row) {
            for (uint32_t col = 0; col < b.width; ++col)
                blendWhite(atlas.pixel(uint32_t(g.x) + col, uint32_t(g.y) + row),
                           b.coverage[size_t(row) * b.width + col]);
        }
    }
    // The glyph texels are white where they are clear too, so that filtering at their edges
    // never pulls in black.
    for (size_t i = 0; i < atlas.rgba.size(); i += 4) {
        // After blending, every texel is turned white and coverage survives only in alpha.
        atlas.rgba[i] = atlas.rgba[i + 1] = atlas.rgba[i + 2] = 255;
    }
    return true;
}

bool elFontRasteriser::renderButtons(uint32_t diameter, const std::vector<Button>& buttons,
                                     uint32_t cellCount, elPicture& atlas,
                                     std::vector<elFontGlyph>& glyphs, std::string& error) {
    FT_Face face = library_->face;
    // Each cell has a 2-texel margin on each side of the disc, so diameter 32 gives 36-texel
    // cells.
    const uint32_t cell = diameter + 4;
    // The space takes cell 0, so the buttons get one cell fewer. Labels are 9/20 of the diameter
    // and at least 1 pixel: diameter 32 gives 14.
    if (!face || buttons.size() + 1 > cellCount ||
        FT_Set_Pixel_Sizes(face, 0, std::max(1u, diameter * 9 / 20)) != 0) {
        error = "no font open, or more buttons than cells";
        return false;
    }
    // The atlas is a single row of cells: 16 cells of 36 give 576 x 64.
    atlas = elPicture(cell * cellCount, nextPowerOfTwo(cell));
    glyphs.clear();
    const int32_t advance = int32_t(diameter) + 2;
    glyphs.push_back({' ', 0, 0, 1, 1, 0, 0, advance / 3, false});
    const float radius = diameter / 2.0f;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& button = buttons[i];
        // Button i goes in cell i + 1, inset 2 texels from the cell's left and top.
        const uint32_t left = uint32_t(i + 1) * cell + 2;
        const uint32_t top = 2;
        // The disc, its edge smoothed over one texel.
        for (uint32_t py = 0; py < diameter; ++py) {
            for (uint32_t px = 0; px < diameter; ++px) {
                const float dx = px + 0.5f - radius, dy = py + 0.5f - radius;
                // Alpha is the pixel centre's depth inside the radius, clamped to 0-1, so only the
                // outermost texel ring is partial. The colour is set even where alpha is 0.
                const float inside = std::clamp(radius - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                uint8_t* p = atlas.pixel(left + px, top + py);
                p[0] = button.r, p[1] = button.g, p[2] = button.b;
                p[3] = uint8_t(std::lround(inside * 255));
            }
        }
        // The label, centred on the disc.
        std::vector<Bitmap> letters;
        // top0 and bottom0 bound the label's ink above and below the baseline. They start at 0, so
        // the baseline always lies within them.
        int32_t width = 0, top0 = 0, bottom0 = 0;
        for (const char* c = button.label; *c; ++c) {
            Bitmap b;
            if (!renderBitmap(face, uint8_t(*c), b)) continue;
            width += b.advance;
            top0 = std::max(top0, b.top);
            bottom0 = std::min(bottom0, b.top - int32_t(b.height));
            letters.push_back(std::move(b));
        }
        int32_t penX = int32_t(diameter) / 2 - width / 2;
        // Centres the ink box on the disc: with diameter 32, top0 10 and bottom0 0, the baseline
        // is 21 and the ink spans 11 to 21 around the centre at 16.
        const int32_t baseline = int32_t(diameter) / 2 + (top0 + bottom0) / 2;
        for (const Bitmap& b : letters) {
            for (uint32_t row = 0; row < b.height; ++row) {
                for (uint32_t col = 0; col < b.width; ++col) {
                    const int32_t px = penX + b.left + int32_t(col);
                    const int32_t py = baseline - b.top + int32_t(row);
                    // Label texels falling outside the disc's square are dropped so they cannot
                    // spill into a neighbouring cell.
                    if (px < 0 || py < 0 || px >= int32_t(diameter) || py >= int32_t(diameter))
                        continue;
                    uint8_t* p = atlas.pixel(left + uint32_t(px), top + uint32_t(py));
                    // The disc's alpha is restored after blending, so the label whitens only the
                    // colour and never changes the disc's outline.
                    const uint8_t alpha = p[3];
                    blendWhite(p, b.coverage[size_t(row) * b.width + col]);
                    p[3] = alpha;
                }
            }
            penX += b.advance;
        }
        // The rectangle is the disc's square. An x offset of 1 and an advance of diameter + 2
        // leave one pixel on each side.
        glyphs.push_back({button.code, int32_t(left), int32_t(top), int32_t(diameter),
                          int32_t(diameter), 1, 0, advance, false});
    }
    return true;
}

// 95 ASCII codes, 96 from 0xA0 to 0xFF and ten marks, 201 in all and ascending. render drops the
// space and any code the face lacks.
std::vector<uint32_t> elFontRasteriser::textCodes() {
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c < 127; ++c) codes.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
    for (const uint32_t c :
         {0x152u, 0x153u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u})
        codes.push_back(c);
    return codes;
}

// The list is built on the first call and the same vector is returned after that.
const std::vector<elFontRasteriser::Button>& elFontRasteriser::padButtons() {
    // The '?' comes first so that a missing button shows as a grey disc.
    static const std::vector<Button> buttons = {
        {'?', "?", 110, 110, 110}, {4, "A", 60, 170, 60},  {12, "B", 200, 50, 50},
        {5, "X", 50, 90, 210},     {3, "Y", 220, 190, 40}, {6, "LB", 90, 90, 100},
        {1, "RB", 90, 90, 100},    {7, "LT", 90, 90, 100}, {8, "RT", 90, 90, 100},
        {2, "ST", 70, 70, 80},     {19, "BK", 70, 70, 80}, {11, "LS", 70, 70, 80},
        {9, "RS", 70, 70, 80},     {14, "+", 70, 70, 80}};
    return buttons;
}
