// Debug panels and debug text over the finished frame, on the first screen.
#include <cstdio>
#include <cstring>

#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsRenderFrame.h"
#include "engine/graphics/wsRenderer.h"

namespace {

constexpr uint32_t kColours[8] = {0xFFFFFFFF, 0xFFFF1111, 0xFFFF7711, 0xFF00FF00,
                                  0xFFFFFF00, 0xFFA0A0A0, 0xFF00FFFF, 0xFF000000};
constexpr float kCellWidth = 8.0f;
constexpr float kRowHeight = 10.0f;
constexpr float kPanelEdge = 8.0f;
constexpr const char kBoxPrefix[] = "$box(";
constexpr size_t kBoxPrefixLength = sizeof(kBoxPrefix) - 1;
// The debug font: 129 cells stacked in an 8 x 1032 image.
constexpr float kFontCells = 129.0f;

uint32_t tableColour(int32_t index) { return kColours[index & 7]; }
uint32_t backgroundColour(int32_t index) {
    return (tableColour(index) & 0x00FFFFFFu) | 0xE0000000u;
}

// Writes a quad with corners top-left, top-right, bottom-right, bottom-left as the triangles
// (0, 1, 3) and (1, 2, 3), and moves the cursors on.
struct QuadWriter {
    wsImmediateVertex* vertices;
    uint32_t* indices;
    uint32_t nextVertex;

    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              uint32_t colour) {
        vertices[0] = {x0, y0, 0.0f, u0, v0, colour};
        vertices[1] = {x1, y0, 0.0f, u1, v0, colour};
        vertices[2] = {x1, y1, 0.0f, u1, v1, colour};
        vertices[3] = {x0, y1, 0.0f, u0, v1, colour};
        wsWriteQuadIndices(indices, nextVertex);
        vertices += 4;
        indices += 6;
        nextVertex += 4;
    }
};

bool isBox(const char* text) { return std::strncmp(text, kBoxPrefix, kBoxPrefixLength) == 0; }

// The four pixel corners of a box text; false unless all four numbers are there.
bool readBox(const char* text, int32_t box[4]) {
    return std::sscanf(text + kBoxPrefixLength, "%d,%d,%d,%d", &box[0], &box[1], &box[2],
                       &box[3]) == 4;
}

}  // namespace

// Draws each panel as nine quads: a centre stretched over the panel's cells and eight edge and
// corner pieces, kPanelEdge pixels thick, just outside it. Each piece takes the matching cell of a
// 3 x 3 grid over the backing texture.
void wsRenderer::renderDebugPanels() {
    if (!overlayPacket_ || overlayPacket_->panels.empty()) return;
    const vectorfast<wsDebugPanelEntry>& panels = overlayPacket_->panels;
    const uint32_t count = static_cast<uint32_t>(panels.size());
    wsDynamicGeometry geometry;
    // Allocates 36 vertices and 54 indices per panel, which is nine quads of 4 and 6. If the ring
    // cannot supply them, no panel is drawn this frame.
    ring.alloc(geometry, 36 * count, kVertexDeclarationImmediate, 54 * count);
    if (!geometry.valid) return;
    QuadWriter out{static_cast<wsImmediateVertex*>(geometry.vertices), geometry.indices,
                   geometry.firstVertex};
    // c splits the backing texture into thirds on each axis, and every u and v is shifted by o.
    // For example, cell (2, 0) spans u from o + 2/3 to o + 1 and v from o to o + 1/3.
    const float c = 1.0f / 3.0f, o = 0.5f / 24.0f;
    for (const wsDebugPanelEntry& panel : panels) {
        // Panel position and size are given in text cells. For example, column 3, row 2, width 10
        // and height 4 give x 24, y 20, w 80 and h 40 pixels.
        const float x = static_cast<float>(panel.column) * kCellWidth;
        const float y = static_cast<float>(panel.row) * kRowHeight;
        const float w = static_cast<float>(panel.width) * kCellWidth;
        const float h = static_cast<float>(panel.height) * kRowHeight;
        const uint32_t colour = packColourARGB(elVec4(panel.r, panel.g, panel.b, panel.a));
        const auto cell = [&](float x0, float y0, float x1, float y1, int i, int j) {
            out.quad(x0, y0, x1, y1, o + i * c, o + j * c, o + (i + 1) * c, o + (j + 1) * c,
                     colour);
        };
        const float e = kPanelEdge;
        cell(x, y, x + w, y + h, 1, 1);
        cell(x - e, y, x, y + h, 0, 1);
        cell(x + w, y, x + w + e, y + h, 2, 1);
        cell(x, y - e, x + w, y, 1, 0);
        cell(x, y + h, x + w, y + h + e, 1, 2);
        cell(x - e, y - e, x, y, 0, 0);
        cell(x + w, y - e, x + w + e, y, 2, 0);
        cell(x - e, y + h, x, y + h + e, 0, 2);
        cell(x + w, y + h, x + w + e, y + h + e, 2, 2);
    }
    ring.unlock();
    // Draws 18 triangles per panel: nine quads of two triangles each.
    ring.draw(*this, debugBackingTexture, pfPrimitiveType::triangleList, geometry,
              geometry.firstIndex, 18 * count);
}

// Works in two passes. The first counts quads so the ring allocation is exact, and the second
// writes them. Both passes must skip exactly the same entries, or the quads written would not
// match what was allocated.
void wsRenderer::renderDebugText() {
    if (!overlayPacket_ || overlayPacket_->texts.empty()) return;
    const vectorfast<wsDebugTextEntry>& texts = overlayPacket_->texts;
    // Uses source-alpha blending, so box backings with a 0xE0 top byte show the frame through
    // them. Skipped characters, which get colour 0, leave nothing visible.
    setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);

    uint32_t quads = 0;
    int32_t box[4];
    for (const wsDebugTextEntry& entry : texts) {
        if (!entry.text) continue;
        if (isBox(entry.text)) {
            // A box text counts as one quad, and only when all four numbers parse. Its characters
            // are never counted.
            if (readBox(entry.text, box)) quads += 1;
        } else if (entry.row <= debugTextLines) {
            // Counts one quad per byte, newlines included, since the second pass emits a quad for
            // them too. One more is added for a backing when colour is 10 or above. For example,
            // "AB\nC" with colour 13 counts 4 + 1 = 5. A row equal to debugTextLines is still
            // drawn.
            quads += static_cast<uint32_t>(std::strlen(entry.text)) + (entry.colour >= 10 ? 1 : 0);
        }
    }
    if (quads == 0) return;
    wsDynamicGeometry geometry;
    ring.alloc(geometry, 4 * quads, kVertexDeclarationImmediate, 6 * quads);
    if (!geometry.valid) return;
    QuadWriter out{static_cast<wsImmediateVertex*>(geometry.vertices), geometry.indices,
                   geometry.firstVertex};
    // 1/2064 is 0.5/1032, half a pixel row of the font image, added to every v. The u range 0.0625
    // to 1.0625 is likewise shifted by half of one of its 8 pixel columns.
    const float cellTop = 1.0f / 2064.0f;
    const auto solid = [&](float x0, float y0, float x1, float y1, uint32_t colour) {
        out.quad(x0, y0, x1, y1, 0.0625f, cellTop, 1.0625f, 1.0f / kFontCells + cellTop, colour);
    };

    for (const wsDebugTextEntry& entry : texts) {
        if (!entry.text) continue;
        if (isBox(entry.text)) {
            if (readBox(entry.text, box))
                solid(static_cast<float>(box[0]), static_cast<float>(box[1]),
                      static_cast<float>(box[2]), static_cast<float>(box[3]),
                      backgroundColour(entry.colour));
            continue;
        }
        if (entry.row > debugTextLines) continue;
        const float x = entry.usePosition ? entry.x : static_cast<float>(entry.column) * kCellWidth;
        const float y = entry.usePosition ? entry.y : static_cast<float>(entry.row) * kRowHeight;
        uint32_t foreground = tableColour(entry.colour);
        // A colour of 10 or more holds two table indices: colour % 10 for the text and colour / 10
        // for the backing. For example, 23 gives text entry 3 on backing entry 2. Digits 8 and 9
        // wrap to entries 0 and 1.
        if (entry.colour >= 10) {
            foreground = tableColour(entry.colour % 10);
            // Measures the line count and the longest line in characters, so the backing covers
            // the text with 2 pixels of margin at the sides and 1 above and below. For example,
            // "AB\nCDE" gives 2 lines and width 24, so the box runs from x-2 to x+26 and from y-1
            // to y+21.
            int32_t lines = 1, longest = 0, current = 0;
            for (const char* ch = entry.text; *ch; ++ch) {
                if (*ch == '\n') {
                    ++lines;
                    current = 0;
                } else if (++current > longest) {
                    longest = current;
                }
            }
            const float width = kCellWidth * static_cast<float>(longest);
            solid(x - 2.0f, y - 1.0f, x + width + 2.0f,
                  y + static_cast<float>(lines) * kRowHeight + 1.0f,
                  backgroundColour(entry.colour / 10));
        }
        float penX = x, penY = y;
        for (const char* ch = entry.text; *ch; ++ch) {
            if (*ch == '\n') {
                // The newline still emits a quad and then advances penX by one cell. Starting one
                // cell left of x is what puts the next character exactly at x.
                penX = x - kCellWidth;
                penY += kRowHeight;
            }
            // The subtraction wraps in 8 bits. Bytes below 32 become 224 and up, and bytes of 160
            // and up become 128 or more. Those, and spaces, use cell 0 with colour 0, so they draw
            // nothing but still use their counted quad. For example, 'A' (65) gives cell 33.
            uint32_t cell = static_cast<uint8_t>(static_cast<uint8_t>(*ch) - 32);
            uint32_t colour = foreground;
            if (cell >= 128 || *ch == ' ') {
                cell = 0;
                colour = 0;
            }
            const float v0 = static_cast<float>(cell) / kFontCells + cellTop;
            out.quad(penX, penY, penX + 8.0f, penY + 8.0f, 0.0625f, v0, 1.0625f,
                     static_cast<float>(cell + 1) / kFontCells + cellTop, colour);
            penX += kCellWidth;
        }
    }
    ring.unlock();
    // Draws two triangles per quad counted in the first pass.
    ring.draw(*this, debugFontTexture, pfPrimitiveType::triangleList, geometry, geometry.firstIndex,
              2 * quads);
}
