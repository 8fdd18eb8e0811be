/*
 * Paints menu textures from a recipe and packs them into one texture pack per texture set.
 * elBuildMenuArt reads the recipe line by line and picks a painting resolution for each line. It
 * then paints the picture with paint (or targetStars), optionally widens it into four frames with
 * strip, encodes it as DDS, and adds it to the writer of its lower-cased set. Every painter ends
 * in shape, which turns a signed distance into coverage, and blend, which lays a colour over a
 * pixel. Random placement comes from hash and random01 seeded by numbers in the recipe, so the
 * same recipe paints the same pictures.
 */
#include "tools/elMenuArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <sstream>
#include <vector>

#include "tools/elDdsWriter.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Cap on the longer painted side when a line asks for no texel count. The reference size is
// divided by the smallest whole divisor that brings its longer side to 512 or below.
constexpr uint32_t kMaxTexels = 512;
// Upper bound of the count a "texels" option may ask for. It can exceed kMaxTexels, so a line can
// ask for a finer painting than the default cap.
constexpr uint32_t kMaxAskedTexels = 2048;

// Components run from 0 to 1. The default is opaque white.
struct Colour {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// Blends a colour over the pixel with the given coverage.
void blend(elPicture& p, int32_t x, int32_t y, const Colour& c, float coverage) {
    // Pixels off the picture are ignored, so callers may pass any coordinates, such as random star
    // positions or glyph cells that overhang the edge.
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(p.width) || y >= static_cast<int32_t>(p.height))
        return;
    // Coverage from shape is 0.5 minus a distance, so it can be negative or above 1; clamping
    // keeps the effective alpha in 0..1.
    const float alpha = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (alpha <= 0.0f) return;
    uint8_t* px = p.pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    // Straight "over" compositing on non-premultiplied bytes. The resulting alpha is alpha +
    // below(1 - alpha), and each channel is the alpha-weighted mix divided by that result.
    // Example: white at 0.5 over opaque black gives out 1 and channel 0.5, stored as 128.
    const float below = px[3] / 255.0f;
    const float out = alpha + below * (1.0f - alpha);
    const float src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const float mixed =
            (src[i] * alpha + px[i] / 255.0f * below * (1.0f - alpha)) / std::max(out, 1e-6f);
        px[i] = static_cast<uint8_t>(std::clamp(mixed, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    px[3] = static_cast<uint8_t>(out * 255.0f + 0.5f);
}

// Paints every pixel by a signed distance in texels (negative inside), smoothed over a texel.
void shape(elPicture& p, const Colour& c, const std::function<float(float, float)>& distance) {
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            // Distances are taken at the pixel's centre, half a texel in from its corner.
            const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Coverage is 1 at a distance of -0.5 or less and 0 at +0.5 or more, and it is linear
            // between, so every edge fades over one texel.
            blend(p, static_cast<int32_t>(x), static_cast<int32_t>(y), c, 0.5f - d);
        }
    }
}

// Integer mixing by alternating xor-shifts and multiplications, so neighbouring inputs give
// unrelated outputs.
uint32_t hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

float random01(uint32_t& state) {
    // Adds a constant before hashing, so a seed of 0 still starts a varied sequence. Each call
    // advances the caller's state.
    state = hash(state + 0x9e3779b9U);
    // Uses the low 24 bits, which a float holds exactly, scaled to 0..1 with both ends included.
    return static_cast<float>(state & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // The projection t is clamped to 0..1, so past either end the distance is to that end point.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Inside a convex polygon given clockwise on screen: the largest edge distance (negative
// inside).
float polygonDistance(float px, float py, const std::vector<std::pair<float, float>>& points) {
    // Starts far negative so the first edge always sets the value. The result is the largest
    // signed distance to any edge's line.
    float d = -1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [ax, ay] = points[i];
        const auto [bx, by] = points[(i + 1) % points.size()];
        // With clockwise order on a y-down screen, the normal (by - ay, ax - bx) points outward.
        // Example: a top edge running rightward has normal (0, -dx), pointing up, so points above
        // it get positive distances.
        const float nx = by - ay, ny = ax - bx;
        const float length = std::hypot(nx, ny);
        // Distances are to edge lines, not segments. Near a corner this stays below the true
        // distance, which keeps corners sharp instead of rounded.
        d = std::max(d, ((px - ax) * nx + (py - ay) * ny) / length);
    }
    return d;
}

std::vector<std::pair<float, float>> starPoints(float cx, float cy, float outer, float inner) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 10; ++i) {
        // The angle starts at -π/2, straight up on a y-down screen, and steps 36 degrees
        // clockwise. Even indices are the five tips at the outer radius and odd indices the
        // notches at the inner one.
        const float angle = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        const float r = i % 2 == 0 ? outer : inner;
        points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return points;
}

// The signed distance to a five-pointed star's outline (negative inside). The star is five
// convex kites around the middle, which tell inside from outside; the distance is to the ten
// edges of the outline, so the kites' inner edges leave no trace in an outline or a glow.
float starDistance(float px, float py, float cx, float cy, float outer) {
    // The notches sit at 0.42 of the tip radius.
    const auto points = starPoints(cx, cy, outer, outer * 0.42f);
    bool inside = false;
    // i steps over the tips. Each kite runs centre, previous notch, tip, next notch; the angles
    // rise, so the kite is clockwise as polygonDistance needs. The loop stops at the first kite
    // that holds the point.
    for (int i = 0; i < 10 && !inside; i += 2) {
        const std::vector<std::pair<float, float>> kite = {
            {cx, cy}, points[(i + 9) % 10], points[i], points[(i + 1) % 10]};
        inside = polygonDistance(px, py, kite) <= 0.0f;
    }
    // This is the unsigned distance to the ten outline segments; the kite test above supplies only
    // the sign.
    float d = 1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [ax, ay] = points[i];
        const auto [bx, by] = points[(i + 1) % points.size()];
        d = std::min(d, segmentDistance(px, py, ax, ay, bx, by));
    }
    return inside ? -d : d;
}

// 5 x 7 block capitals and digits, one row a byte of five bits (the top bit the left column).
const char* const kGlyphRows[] = {
    "A01110100011000111111100011000110001", "B11110100011000111110100011000111110",
    "C01110100011000010000100001000101110", "D11110100011000110001100011000111110",
    "E11111100001000011110100001000011111", "F11111100001000011110100001000010000",
    "G01110100011000010111100011000101111", "H10001100011000111111100011000110001",
    "I01110001000010000100001000010001110", "J00111000100001000010000101001001100",
    "K10001100101010011000101001001010001", "L10000100001000010000100001000011111",
    "M10001110111010110101100011000110001", "N10001100011100110101100111000110001",
    "O01110100011000110001100011000101110", "P11110100011000111110100001000010000",
    "Q01110100011000110001101011001001101", "R11110100011000111110101001001010001",
    "S01111100001000001110000010000111110", "T11111001000010000100001000010000100",
    "U10001100011000110001100011000101110", "V10001100011000110001100010101000100",
    "W10001100011000110101101011010101010", "X10001100010101000100010101000110001",
    "Y10001100010101000100001000010000100", "Z11111000010001000100010001000011111",
    "00111010001100111010111001100010111",  "10010001100001000010000100001001110",
    "20111010001000010001000100010011111",  "31111100010001000001000011000101110",
    "40001000110010101001011111000100010",  "51111110000111100000100001000101110",
    "60011001000100001111010001100010111",  "71111100001000100010001000010000100",
    "80111010001100010111010001100010111",  "90111010001100010111100001000101100",
};

// Linear search on each entry's first character. Anything not in the table, a space included,
// gives nullptr, and title leaves that cell blank.
const char* glyphRows(char c) {
    for (const char* rows : kGlyphRows) {
        if (rows[0] == c) return rows + 1;
    }
    return nullptr;
}

// Block capitals filling the box (x0, y0, w, h) of the picture, centred in it.
void title(elPicture& p, const Colour& c, const std::string& text, float x0, float y0, float w,
           float h) {
    // n is at least 1, so empty text does not divide by zero.
    const size_t n = std::max<size_t>(text.size(), 1);
    // Each glyph takes 6 cells across (5 columns and a gap) and 7 rows inside a 9-cell height, and
    // the cell is the largest size fitting both. Example: "PLAY" in a 240 x 60 box gives
    // min(240/24, 60/9) ≈ 6.67 texels.
    const float cell = std::min(w / (static_cast<float>(n) * 6.0f), h / 9.0f);
    // Any spare width or height is split evenly on both sides, so the text is centred in the box.
    const float left = x0 + (w - cell * 6.0f * static_cast<float>(n)) / 2.0f;
    const float top = y0 + (h - cell * 7.0f) / 2.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        // Lower-case letters are drawn with their capital.
        const char* rows = glyphRows(static_cast<char>(std::toupper(text[i])));
        if (rows == nullptr) continue;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (rows[row * 5 + column] != '1') continue;
                const float gx = left + (static_cast<float>(i) * 6.0f + column) * cell;
                const float gy = top + static_cast<float>(row) * cell;
                // Lit cells fill whole pixels from the floor of their start to just below the
                // floor of their end, with no soft edge.
                for (int y = static_cast<int>(gy); y < static_cast<int>(gy + cell); ++y) {
                    for (int x = static_cast<int>(gx); x < static_cast<int>(gx + cell); ++x)
                        blend(p, x, y, c, 1.0f);
                }
            }
        }
    }
}

// A rounded, bordered panel filling the box (x0, y0, w, h) of the picture.
void panel(elPicture& p, const Colour& c, float x0, float y0, float w, float h) {
    const float cx = x0 + w / 2.0f, cy = y0 + h / 2.0f;
    // The corner radius is 20% of the box's shorter side.
    const float corner = std::min(w, h) * 0.2f;
    auto rounded = [&](float x, float y) {
        // Shrinking the shape by 2 texels keeps the 1.5-texel border stroke inside the box.
        const float inset = 2.0f;
        // Rounded-rectangle distance: q measures how far a point lies beyond the rectangle shrunk
        // by corner and inset. Points beyond both axes measure to the corner arc, points inside
        // take the larger (negative) component, and subtracting corner rounds the shrunk rectangle
        // back out.
        const float qx = std::fabs(x - cx) - (w / 2.0f - corner - inset);
        const float qy = std::fabs(y - cy) - (h / 2.0f - corner - inset);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
               std::min(std::max(qx, qy), 0.0f) - corner;
    };
    const auto inBox = [&](float x, float y) {
        return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
    };
    // Outside the box the distance is 1, giving no coverage, so the two panels of "keys" never
    // paint into each other's half.
    shape(p, c, [&](float x, float y) { return inBox(x, y) ? rounded(x, y) : 1.0f; });
    // The border is the band within 1.5 texels of the outline, 3 texels wide. It is drawn after
    // the fill so it lies on top.
    shape(p, Colour{1, 1, 1, 0.9f},
          [&](float x, float y) { return inBox(x, y) ? std::fabs(rounded(x, y)) - 1.5f : 1.0f; });
}

// Shapes are placed in units of r, which is 0.42 of the shorter side, measured from the centre.
// Strokes have a half width of at least 1.5 texels. An unknown kind gets only the ring.
void icon(elPicture& p, const std::string& kind, const Colour& c) {
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    const float cx = w / 2.0f, cy = h / 2.0f, r = std::min(w, h) * 0.42f;
    const float line = std::max(1.5f, r * 0.13f);
    auto stroke = [&](float ax, float ay, float bx, float by) {
        // Each stroke is a capsule: every point within line of the segment.
        shape(p, c, [&](float x, float y) {
            return segmentDistance(x, y, cx + ax * r, cy + ay * r, cx + bx * r, cy + by * r) - line;
        });
    };
    auto circle = [&](float ox, float oy, float radius, float thickness) {
        shape(p, c, [&](float x, float y) {
            const float d = std::hypot(x - cx - ox * r, y - cy - oy * r) - radius * r;
            // A positive thickness gives a ring of half width thickness * r; zero gives a filled
            // disc.
            return thickness > 0.0f ? std::fabs(d) - thickness * r : d;
        });
    };
    auto box = [&](float x0, float y0, float x1, float y1) {
        shape(p, c, [&](float x, float y) {
            // The largest of the four half-plane distances: negative only inside the box.
            return std::max(
                {cx + x0 * r - x, x - (cx + x1 * r), cy + y0 * r - y, y - (cy + y1 * r)});
        });
    };
    // A ring behind every round button.
    if (kind != "lock" && kind != "star" && kind != "chevron") circle(0, 0, 0.95f, 0.05f);
    // The vertices go top left, right middle, bottom left, which is clockwise on screen as
    // polygonDistance needs.
    if (kind == "play") {
        shape(p, c, [&](float x, float y) {
            return polygonDistance(x, y,
                                   {{cx - 0.3f * r, cy - 0.45f * r},
                                    {cx + 0.5f * r, cy},
                                    {cx - 0.3f * r, cy + 0.45f * r}});
        });
    } else if (kind == "check") {
        // A short stroke down to the right, then a long one up to the right.
        stroke(-0.45f, 0.0f, -0.1f, 0.35f);
        stroke(-0.1f, 0.35f, 0.5f, -0.35f);
    } else if (kind == "cross") {
        stroke(-0.4f, -0.4f, 0.4f, 0.4f);
        stroke(-0.4f, 0.4f, 0.4f, -0.4f);
    } else if (kind == "cog") {
        // A ring with eight spokes every 45 degrees, from 0.4r to 0.6r.
        circle(0, 0, 0.32f, 0.1f);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * kPi / 4.0f;
            stroke(0.4f * std::cos(a), 0.4f * std::sin(a), 0.6f * std::cos(a), 0.6f * std::sin(a));
        }
    } else if (kind == "trophy") {
        // The cup, the stem, the base and the two handle rings.
        box(-0.35f, -0.5f, 0.35f, -0.05f);
        stroke(0.0f, -0.05f, 0.0f, 0.3f);
        box(-0.3f, 0.3f, 0.3f, 0.45f);
        circle(-0.4f, -0.3f, 0.15f, 0.04f);
        circle(0.4f, -0.3f, 0.15f, 0.04f);
    } else if (kind == "chart") {
        // Three bars that share a bottom at 0.5r and rise left to right.
        box(-0.5f, 0.1f, -0.25f, 0.5f);
        box(-0.12f, -0.2f, 0.13f, 0.5f);
        box(0.25f, -0.5f, 0.5f, 0.5f);
    } else if (kind == "info") {
        // A dot above a vertical bar.
        circle(0.0f, -0.4f, 0.1f, 0.0f);
        stroke(0.0f, -0.12f, 0.0f, 0.5f);
    } else if (kind == "back") {
        stroke(-0.45f, 0.0f, 0.45f, 0.0f);
        stroke(-0.45f, 0.0f, -0.1f, -0.35f);
        stroke(-0.45f, 0.0f, -0.1f, 0.35f);
    } else if (kind == "chevron") {
        // Points left and has no ring behind it.
        stroke(0.3f, -0.6f, -0.3f, 0.0f);
        stroke(-0.3f, 0.0f, 0.3f, 0.6f);
    } else if (kind == "lock") {
        // The body box, then the shackle ring drawn over it.
        box(-0.55f, -0.05f, 0.55f, 0.75f);
        circle(0.0f, -0.2f, 0.38f, 0.1f);
    } else if (kind == "clock") {
        circle(0, 0, 0.55f, 0.08f);
        stroke(0.0f, 0.0f, 0.0f, -0.4f);
        stroke(0.0f, 0.0f, 0.3f, 0.0f);
    } else if (kind == "fuel") {
        shape(p, c, [&](float x, float y) {
            // The drop is the union, via min, of a disc and a triangle tip pointing up.
            const float round = std::hypot(x - cx, y - (cy + 0.15f * r)) - 0.4f * r;
            const float tip = polygonDistance(
                x, y, {{cx, cy - 0.6f * r}, {cx + 0.36f * r, cy}, {cx - 0.36f * r, cy}});
            return std::min(round, tip);
        });
    } else if (kind == "shield") {
        shape(p, c, [&](float x, float y) {
            // A pentagon given clockwise: flat top, straight sides, and a point at the bottom.
            return polygonDistance(x, y,
                                   {{cx - 0.45f * r, cy - 0.5f * r},
                                    {cx + 0.45f * r, cy - 0.5f * r},
                                    {cx + 0.45f * r, cy + 0.05f * r},
                                    {cx, cy + 0.6f * r},
                                    {cx - 0.45f * r, cy + 0.05f * r}});
        });
    } else if (kind == "book") {
        // Two pages with a gap of 0.1r between them.
        box(-0.5f, -0.4f, -0.05f, 0.4f);
        box(0.05f, -0.4f, 0.5f, 0.4f);
    } else if (kind == "podium") {
        // Three blocks whose tops put the middle highest, then left, then right.
        box(-0.55f, 0.0f, -0.2f, 0.5f);
        box(-0.17f, -0.35f, 0.17f, 0.5f);
        box(0.2f, 0.15f, 0.55f, 0.5f);
    } else if (kind == "star") {
        // Fills radius r with no ring.
        shape(p, c, [&](float x, float y) { return starDistance(x, y, cx, cy, r); });
    } else if (kind == "restart") {
        // Three quarters of a circle and the arrow head at its open end.
        shape(p, c, [&](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            const float arc = std::fabs(std::hypot(dx, dy) - 0.42f * r) - line;
            // In the top-right quarter (dx > 0, dy < 0) the distance is raised to at least min(dx,
            // -dy). This cuts that quarter out of the ring and leaves the gap where the arrow head
            // sits.
            return dx > 0.0f && dy < 0.0f ? std::max(arc, std::min(dx, -dy)) : arc;
        });
        shape(p, c, [&](float x, float y) {
            // The head sits at the top of the gap and points right; its vertices are clockwise.
            return polygonDistance(x, y,
                                   {{cx + 0.08f * r, cy - 0.64f * r},
                                    {cx + 0.38f * r, cy - 0.42f * r},
                                    {cx + 0.08f * r, cy - 0.2f * r}});
        });
    } else if (kind == "next") {
        // Two chevrons side by side, each pointing right.
        stroke(-0.35f, -0.4f, 0.0f, 0.0f);
        stroke(0.0f, 0.0f, -0.35f, 0.4f);
        stroke(0.05f, -0.4f, 0.4f, 0.0f);
        stroke(0.4f, 0.0f, 0.05f, 0.4f);
    } else if (kind == "quit") {
        // A door frame and the arrow leaving through it.
        stroke(-0.45f, -0.5f, -0.45f, 0.5f);
        // The top and bottom of the frame reach only to 0.05r, leaving the right side open for the
        // arrow.
        stroke(-0.45f, -0.5f, 0.05f, -0.5f);
        stroke(-0.45f, 0.5f, 0.05f, 0.5f);
        stroke(-0.15f, 0.0f, 0.5f, 0.0f);
        stroke(0.5f, 0.0f, 0.25f, -0.25f);
        stroke(0.5f, 0.0f, 0.25f, 0.25f);
    } else if (kind == "bolt") {
        shape(p, c, [&](float x, float y) {
            // The union of two triangles offset across the middle, which forms the zigzag.
            return std::min(polygonDistance(x, y,
                                            {{cx + 0.1f * r, cy - 0.6f * r},
                                             {cx + 0.15f * r, cy - 0.05f * r},
                                             {cx - 0.35f * r, cy + 0.05f * r}}),
                            polygonDistance(x, y,
                                            {{cx + 0.35f * r, cy - 0.05f * r},
                                             {cx - 0.1f * r, cy + 0.6f * r},
                                             {cx - 0.15f * r, cy + 0.05f * r}}));
        });
    } else if (kind == "sun") {
        // A filled disc with eight rays turned 22.5 degrees off the axes.
        circle(0, 0, 0.28f, 0.0f);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * kPi / 4.0f + kPi / 8.0f;
            stroke(0.4f * std::cos(a), 0.4f * std::sin(a), 0.58f * std::cos(a),
                   0.58f * std::sin(a));
        }
    }
}

// The kinds an icon sheet cycles through, and the colours it gives them in turn.
const char* const kSheetKinds[] = {"trophy", "star",  "sun",   "bolt",  "shield", "fuel",
                                   "clock",  "chart", "check", "podium", "play",  "cog"};
// Seven colours, each opaque by Colour's default alpha.
const Colour kSheetColours[] = {{1.0f, 0.82f, 0.35f}, {0.55f, 0.85f, 1.0f}, {0.55f, 1.0f, 0.6f},
                                {1.0f, 0.45f, 0.5f},  {0.8f, 0.6f, 1.0f},   {1.0f, 0.65f, 0.3f},
                                {0.9f, 0.9f, 0.95f}};

// A sheet of cols x rows icons, left to right and then down, each cell a different pairing of
// kind and colour.
void iconSheet(elPicture& p, uint32_t cols, uint32_t rows) {
    // Cells are whole texels, so leftover columns at the right and rows at the bottom stay clear.
    const uint32_t cw = p.width / cols, ch = p.height / rows;
    if (cw == 0 || ch == 0) return;
    constexpr size_t kinds = sizeof(kSheetKinds) / sizeof(kSheetKinds[0]);
    constexpr size_t colours = sizeof(kSheetColours) / sizeof(kSheetColours[0]);
    for (uint32_t n = 0; n < cols * rows; ++n) {
        elPicture cell(cw, ch);
        // The kind cycles every 12 cells, and the colour index is n + n/12 mod 7, so each new
        // round of kinds shifts the colours by one. Example: cell 0 is a trophy in colour 0, and
        // cell 12 is a trophy in colour (12 + 1) % 7 = 6.
        icon(cell, kSheetKinds[n % kinds], kSheetColours[(n + n / kinds) % colours]);
        const uint32_t left = (n % cols) * cw, top = (n / cols) * ch;
        for (uint32_t y = 0; y < ch; ++y) {
            for (uint32_t x = 0; x < cw; ++x)
                std::copy(cell.pixel(x, y), cell.pixel(x, y) + 4, p.pixel(left + x, top + y));
        }
    }
}

// A dark sky with soft clouds of the colour.
void nebula(elPicture& p, const Colour& c, uint32_t seed) {
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    // A distance of -1 everywhere gives full coverage, so the whole picture becomes opaque dark
    // blue.
    shape(p, Colour{0.01f, 0.01f, 0.04f, 1.0f}, [](float, float) { return -1.0f; });
    uint32_t state = seed;
    // Seven clouds. Each has a random centre and a radius of 15% to 40% of the longer side, and
    // its coverage falls linearly to zero at that radius, in the colour at alpha 0.35.
    for (int i = 0; i < 7; ++i) {
        const float bx = random01(state) * w, by = random01(state) * h;
        const float br = (0.15f + 0.25f * random01(state)) * std::max(w, h);
        for (uint32_t y = 0; y < p.height; ++y) {
            for (uint32_t x = 0; x < p.width; ++x) {
                const float d = std::hypot(static_cast<float>(x) - bx, static_cast<float>(y) - by);
                blend(p, static_cast<int32_t>(x), static_cast<int32_t>(y),
                      Colour{c.r, c.g, c.b, 0.35f}, std::max(0.0f, 1.0f - d / br));
            }
        }
    }
}

// A won galaxy: its sky, a calm sun in the middle with its corona, and rings of light.
void victory(elPicture& p, const Colour& c, uint32_t seed) {
    nebula(p, c, seed);
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    // The sun sits slightly below the middle, at 55% of the height, with a radius of 16% of the
    // shorter side.
    const float cx = w / 2.0f, cy = h * 0.55f, r = std::min(w, h) * 0.16f;
    // A second random stream derived from the seed, so the stars do not retrace the clouds'
    // positions.
    uint32_t state = seed * 7u + 1u;
    // 260 single-texel stars at random places, alpha 0.3 to 0.9.
    for (int i = 0; i < 260; ++i) {
        blend(p, static_cast<int32_t>(random01(state) * w), static_cast<int32_t>(random01(state) * h),
              Colour{1, 1, 1, 0.3f + 0.6f * random01(state)}, 1.0f);
    }
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            // d is measured in sun radii.
            const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / r;
            // The corona covers fully up to the sun's edge and fades to zero at 3.2 radii. The
            // square softens the falloff, and its colour is the given one lightened and capped at
            // 1.
            const float corona = std::max(0.0f, 1.0f - (d - 1.0f) / 2.2f);
            blend(p, static_cast<int32_t>(x), static_cast<int32_t>(y),
                  Colour{std::min(1.0f, c.r + 0.5f), std::min(1.0f, c.g + 0.4f),
                         std::min(1.0f, c.b + 0.3f), 0.7f},
                  corona * corona);
        }
    }
    // The disc is drawn after the corona so it sits on top at full strength.
    shape(p, Colour{1.0f, 0.97f, 0.88f, 1.0f},
          [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
    for (int ring = 1; ring <= 3; ++ring) {
        // Rings of radius 2.3r, 3.0r and 3.7r. The y offset is scaled by 2.4, flattening them into
        // ellipses. Alpha falls as 0.5, 0.25, then about 0.17, and each band is 2 texels wide.
        const float radius = r * (1.6f + 0.7f * static_cast<float>(ring));
        shape(p, Colour{c.r, c.g, c.b, 0.5f / static_cast<float>(ring)}, [&](float x, float y) {
            return std::fabs(std::hypot(x - cx, (y - cy) * 2.4f) - radius) - 1.0f;
        });
    }
}

// Lines of the colour every so many texels across and down over a faint veil, darker toward
// the edges, so that what lies behind reads as a dimmed screen.
void gridOverlay(elPicture& p, const Colour& c, uint32_t cells) {
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    // The pitch comes from the width alone and serves both directions. A cell count of 0 is
    // treated as 1.
    const float pitch = w / static_cast<float>(std::max(1u, cells));
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // ex and ey run from 0 at the centre to 1 at the edges, so the veil's alpha rises from
            // 0.25 in the middle to 0.7 at the border.
            const float ex = std::fabs(fx / w - 0.5f) * 2.0f, ey = std::fabs(fy / h - 0.5f) * 2.0f;
            const float edge = std::max(ex, ey);
            blend(p, int32_t(x), int32_t(y), Colour{0.0f, 0.0f, 0.03f, 0.25f + 0.45f * edge * edge},
                  1.0f);
            // The first texel of each pitch is a line.
            const bool line = std::fmod(fx, pitch) < 1.0f || std::fmod(fy, pitch) < 1.0f;
            if (line) blend(p, int32_t(x), int32_t(y), c, 1.0f);
        }
    }
}

void galaxy(elPicture& p, const Colour& c, uint32_t seed) {
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    // r is 48% of the shorter side. The halo's y offset is scaled by 1.6, squashing the disc
    // vertically.
    const float cx = w / 2.0f, cy = h / 2.0f, r = std::min(w, h) * 0.48f;
    shape(p, Colour{c.r, c.g, c.b, 0.35f},
          [&](float x, float y) { return std::hypot(x - cx, (y - cy) * 1.6f) - r * 0.95f; });
    uint32_t state = seed;
    // 2200 stars, with i % 3 choosing one of three arms 120 degrees apart. t sets both the angle
    // (up to 1.6 turns) and the radius, so each arm is a spiral. The radius is jittered by ±9% of
    // r, and y is squashed by 0.62.
    for (int i = 0; i < 2200; ++i) {
        const int arm = i % 3;
        const float t = random01(state);
        const float angle = t * 3.2f * kPi + static_cast<float>(arm) * 2.0f * kPi / 3.0f;
        const float radius = t * r + (random01(state) - 0.5f) * r * 0.18f;
        const float x = cx + radius * std::cos(angle);
        const float y = cy + radius * std::sin(angle) * 0.62f;
        // Brightness runs from 0.5 to 1, over colours lightened by 0.4.
        const float bright = 0.5f + 0.5f * random01(state);
        blend(p, static_cast<int32_t>(x), static_cast<int32_t>(y),
              Colour{std::min(1.0f, c.r + 0.4f), std::min(1.0f, c.g + 0.4f),
                     std::min(1.0f, c.b + 0.4f), bright},
              1.0f);
    }
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) - cx, (static_cast<float>(y) - cy) * 1.6f);
            // A bright core whose coverage reaches zero at 22% of r, with the same vertical squash
            // as the halo.
            blend(p, static_cast<int32_t>(x), static_cast<int32_t>(y),
                  Colour{1.0f, 0.95f, 0.85f, 1.0f}, std::max(0.0f, 1.0f - d / (r * 0.22f)));
        }
    }
}

// A comet running round a faint ring: its head at the top, its tail fading and thinning behind it
// anticlockwise over three quarters of the ring, so that turned clockwise it leads with its head.
void spinner(elPicture& p, const Colour& c) {
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    const float cx = w / 2.0f, cy = h / 2.0f;
    // The ring's radius is 36% of the shorter side, and the line is at least 1 texel.
    const float ring = std::min(w, h) * 0.36f, line = std::max(1.0f, std::min(w, h) * 0.045f);
    constexpr float kTail = 1.5f * kPi;
    // A faint track round the whole ring at alpha 0.18.
    shape(p, Colour{c.r, c.g, c.b, 0.18f}, [&](float x, float y) {
        return std::fabs(std::hypot(x - cx, y - cy) - ring) - line * 0.35f;
    });
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx,
                        dy = static_cast<float>(y) + 0.5f - cy;
            // Clockwise on screen from the top; behind is how far back along the tail.
            const float angle = std::atan2(dx, -dy);
            // Example: the point left of the middle has angle -π/2 and lies π/2 behind. The point
            // right of it lies 3π/2 behind, the tail's end, so the quarter from the right round to
            // the top stays clear.
            const float behind = std::fmod(2.0f * kPi - angle, 2.0f * kPi);
            if (behind >= kTail) continue;
            // left runs from 1 at the head to 0 at the tail's end. The half width shrinks from
            // line to 0.3 line, and the alpha falls as left^1.5.
            const float left = 1.0f - behind / kTail;
            const float half = line * (0.3f + 0.7f * left);
            // The same 0.5-minus-distance coverage as shape, clamped here because this loop calls
            // blend directly.
            const float coverage = 0.5f - (std::fabs(std::hypot(dx, dy) - ring) - half);
            blend(p, int32_t(x), int32_t(y), Colour{c.r, c.g, c.b, left * std::sqrt(left)},
                  std::clamp(coverage, 0.0f, 1.0f));
        }
    }
    // The head: a glow of the colour round a white-hot middle.
    const float hx = cx, hy = cy - ring;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - hx, static_cast<float>(y) + 0.5f - hy) /
                (line * 4.0f);
            // The glow fades to nothing 4 line widths from the head's centre, squared for a soft
            // edge.
            const float a = std::max(0.0f, 1.0f - d);
            blend(p, int32_t(x), int32_t(y), c, a * a);
        }
    }
    // The white middle has a radius of 1.3 line widths, drawn last so it sits on top.
    shape(p, Colour{1.0f, 1.0f, 1.0f, 1.0f},
          [&](float x, float y) { return std::hypot(x - hx, y - hy) - line * 1.3f; });
}

// Reads the painter's arguments in order from the rest of the recipe line and paints into p. An
// unknown painter and a bad sheet size set error and return false.
bool paint(elPicture& p, const std::string& painter, std::istringstream& args, std::string& error) {
    // Reads three numbers from 0 to 255. The alpha is fixed by each painter instead of read.
    auto colour = [&](float alpha) {
        float r = 0, g = 0, b = 0;
        args >> r >> g >> b;
        return Colour{r / 255.0f, g / 255.0f, b / 255.0f, alpha};
    };
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    // radius is half the shorter side, so discs and rings touch the nearer edges.
    const float cx = w / 2.0f, cy = h / 2.0f, radius = std::min(w, h) / 2.0f;
    if (painter == "nebula" || painter == "victory") {
        const Colour c = colour(1.0f);
        uint32_t seed = 0;
        args >> seed;
        (painter == "nebula" ? nebula : victory)(p, c, seed);
    } else if (painter == "grid") {
        const Colour c = colour(0.3f);
        uint32_t cells = 16;
        args >> cells;
        gridOverlay(p, c, cells);
    } else if (painter == "sheet") {
        uint32_t cols = 1, rows = 1;
        args >> cols >> rows;
        // Each cell needs at least one texel, so the column and row counts may not exceed the
        // picture's width and height.
        if (cols == 0 || rows == 0 || cols > p.width || rows > p.height) {
            error = "a sheet needs between 1 and the picture's size of columns and rows";
            return false;
        }
        iconSheet(p, cols, rows);
    } else if (painter == "stars") {
        uint32_t seed = 0, count = 0;
        args >> seed >> count;
        uint32_t state = seed;
        for (uint32_t i = 0; i < count; ++i) {
            const int32_t x = static_cast<int32_t>(random01(state) * w);
            const int32_t y = static_cast<int32_t>(random01(state) * h);
            blend(p, x, y, Colour{1, 1, 1, 0.4f + 0.6f * random01(state)}, 1.0f);
        }
    } else if (painter == "disc") {
        Colour c = colour(1.0f);
        float a = 255;
        args >> a;
        // The disc's alpha is given from 0 to 255, like its colour.
        c.a = a / 255.0f;
        // The edge sits 1 texel inside the picture's border, so its soft fade is not cut off.
        shape(p, c, [&](float x, float y) { return std::hypot(x - cx, y - cy) - radius + 1.0f; });
    } else if (painter == "ring") {
        const Colour c = colour(1.0f);
        float thickness = 10;
        args >> thickness;
        // The thickness is a percentage of the radius. Example: radius 64 and thickness 10 give a
        // half width of 3.2 and a centre line at 59.8, so the outer edge stays 1 texel in.
        const float half = radius * thickness / 200.0f;
        shape(p, c, [&](float x, float y) {
            return std::fabs(std::hypot(x - cx, y - cy) - (radius - half - 1.0f)) - half;
        });
    } else if (painter == "glow" || painter == "cornerglow") {
        const Colour c = colour(1.0f);
        // A corner glow is a quarter: its middle is the bottom-right corner.
        const bool corner = painter == "cornerglow";
        // A corner glow reaches the shorter side's length from the bottom-right corner; a plain
        // glow reaches radius from the centre.
        const float ox = corner ? w : cx, oy = corner ? h : cy;
        const float reach = corner ? std::min(w, h) : radius;
        for (uint32_t y = 0; y < p.height; ++y) {
            for (uint32_t x = 0; x < p.width; ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - ox,
                                           static_cast<float>(y) + 0.5f - oy) /
                                reach;
                const float a = std::max(0.0f, 1.0f - d);
                blend(p, static_cast<int32_t>(x), static_cast<int32_t>(y), c, a * a);
            }
        }
    } else if (painter == "panel") {
        panel(p, colour(0.85f), 0.0f, 0.0f, w, h);
    } else if (painter == "keys") {
        // Two panels side by side, each with its word: the left half and the right half of
        // the picture are drawn apart.
        const Colour c = colour(0.85f);
        std::string left, right;
        args >> left >> right;
        for (int half = 0; half < 2; ++half) {
            // Half 0 starts at x 0 and half 1 at cx, each cx wide. The word box is inset by 20% on
            // every side of its half.
            const float x0 = cx * static_cast<float>(half);
            panel(p, c, x0, 0.0f, cx, h);
            title(p, Colour{0.92f, 0.94f, 1.0f, 1.0f}, half == 0 ? left : right, x0 + cx * 0.2f,
                  h * 0.2f, cx * 0.6f, h * 0.6f);
        }
    } else if (painter == "scan") {
        const Colour c = colour(0.5f);
        // Every fourth row, starting at the top.
        for (uint32_t y = 0; y < p.height; y += 4) {
            for (uint32_t x = 0; x < p.width; ++x) blend(p, int32_t(x), int32_t(y), c, 1.0f);
        }
    } else if (painter == "galaxy") {
        const Colour c = colour(1.0f);
        uint32_t seed = 0;
        args >> seed;
        galaxy(p, c, seed);
    } else if (painter == "title") {
        const Colour c = colour(1.0f);
        std::string text, word;
        while (args >> word) text += (text.empty() ? "" : " ") + word;
        title(p, c, text, 0.0f, 0.0f, w, h);
    } else if (painter == "spinner") {
        spinner(p, colour(1.0f));
    } else if (painter == "icon") {
        std::string kind;
        args >> kind;
        // The icon's kind comes before its colour on the line.
        icon(p, kind, colour(1.0f));
    } else {
        error = "unknown painter " + painter;
        return false;
    }
    return true;
}

// Four frames across: the picture, a red and blue copy with scan lines, a glow, nothing.
elPicture strip(const elPicture& frame) {
    // The fourth frame is left clear.
    elPicture out(frame.width * 4, frame.height);
    for (uint32_t y = 0; y < frame.height; ++y) {
        for (uint32_t x = 0; x < frame.width; ++x) {
            const uint8_t* src = frame.pixel(x, y);
            uint8_t* base = out.pixel(x, y);
            std::copy(src, src + 4, base);
            uint8_t* jitter = out.pixel(frame.width + x, y);
            // The copy alternates red and blue in 2-texel columns and is clear on every third row,
            // elsewhere at half the source alpha.
            const bool red = (x / 2) % 2 == 0;
            jitter[0] = red ? 255 : 40;
            jitter[1] = 40;
            jitter[2] = red ? 60 : 255;
            jitter[3] = y % 3 == 0 ? 0 : static_cast<uint8_t>(src[3] / 2);
            uint8_t* flicker = out.pixel(frame.width * 2 + x, y);
            for (int i = 0; i < 3; ++i)
                flicker[i] = static_cast<uint8_t>(std::min(255, src[i] + 90));
            flicker[3] = static_cast<uint8_t>(src[3] / 3);
        }
    }
    return out;
}

// The target stars' four frames: filled, empty, a glow along the outline, nothing.
elPicture targetStars(uint32_t size, const Colour& c) {
    // Four square frames of size texels; the fourth stays clear.
    elPicture frames[4] = {elPicture(size, size), elPicture(size, size), elPicture(size, size),
                           elPicture(size, size)};
    // The star leaves a margin in its frame: rows of stars stand one frame apart, and a count
    // written beside a star begins less than half a frame from its middle.
    const float centre = static_cast<float>(size) / 2.0f, r = centre * 0.7f;
    // The filled star reaches 70% of the half frame.
    shape(frames[0], c, [&](float x, float y) { return starDistance(x, y, centre, centre, r); });
    // The outline band has a half width of 6% of r, at least 1 texel.
    shape(frames[1], Colour{c.r, c.g, c.b, 0.8f}, [&](float x, float y) {
        return std::fabs(starDistance(x, y, centre, centre, r)) - std::max(1.0f, r * 0.06f);
    });
    // The glow hugs the outline and leaves the middle clear: the game draws it over every star,
    // earned or not, and an unearned star (its filled frame hidden) must still read as empty.
    const float reach = std::max(1.5f, r * 0.2f);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float d = starDistance(static_cast<float>(x) + 0.5f,
                                         static_cast<float>(y) + 0.5f, centre, centre, r);
            blend(frames[2], static_cast<int32_t>(x), static_cast<int32_t>(y),
                  Colour{1, 1, 0.8f, 0.5f}, std::max(0.0f, 1.0f - std::fabs(d) / reach));
        }
    }
    elPicture out(size * 4, size);
    // Places the frames left to right.
    for (uint32_t f = 0; f < 4; ++f) {
        for (uint32_t y = 0; y < size; ++y) {
            for (uint32_t x = 0; x < size; ++x)
                std::copy(frames[f].pixel(x, y), frames[f].pixel(x, y) + 4,
                          out.pixel(f * size + x, y));
        }
    }
    return out;
}

// Lower-cases each byte, so set names that differ only in case share one pack.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Returns false at the first bad line, with its number in error. Packs are written only after
// every line has been painted, so a failure leaves packs as it was.
bool elBuildMenuArt(const std::string& recipe, std::map<std::string, std::string>& packs,
                    std::string& error) {
    // One writer per lower-cased set. The map keeps packs in sorted order of set name.
    std::map<std::string, elTexturePackWriter> writers;
    std::istringstream lines(recipe);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Everything from # on is dropped.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream args(line);
        std::string set, texture, painter;
        uint32_t width = 0, height = 0;
        // Blank and comment-only lines are skipped.
        if (!(args >> set)) continue;
        if (!(args >> texture >> width >> height >> painter) || width == 0 || height == 0 ||
            width > 8192 || height > 8192) {
            error = "line " + std::to_string(number) + ": expected set, texture, size, painter";
            return false;
        }
        uint32_t texels = 0;
        // "texels N painter" makes N the painting's longer side and keeps the aspect ratio.
        // Example: 1280 x 720 with texels 256 paints 256 x 144.
        if (painter == "texels" &&
            (!(args >> texels >> painter) || texels == 0 || texels > kMaxAskedTexels)) {
            error = "line " + std::to_string(number) + ": texels needs a count from 1 to " +
                    std::to_string(kMaxAskedTexels) + " and a painter";
            return false;
        }
        // "strip painter" paints one frame and widens it to four.
        const bool isStrip = painter == "strip";
        if (isStrip && !(args >> painter)) {
            error = "line " + std::to_string(number) + ": strip without a painter";
            return false;
        }
        uint32_t w = 0, h = 0;
        if (texels != 0) {
            const uint64_t larger = std::max(width, height);
            w = static_cast<uint32_t>(std::max<uint64_t>(1, width * uint64_t{texels} / larger));
            h = static_cast<uint32_t>(std::max<uint64_t>(1, height * uint64_t{texels} / larger));
        } else {
            // The divisor is the longer side divided by 512, rounded up. Example: 1280 x 720 gives
            // divisor 3, painted at 426 x 240. Sizes up to 512 keep divisor 1 and are painted at
            // full size.
            const uint32_t divisor = (std::max(width, height) + kMaxTexels - 1) / kMaxTexels;
            w = std::max(1u, width / divisor);
            h = std::max(1u, height / divisor);
        }
        elPicture picture;
        uint32_t frames = 1;
        // Uses only the painted height h, for square frames placed four across.
        if (painter == "targetstars") {
            float r = 0, g = 0, b = 0;
            args >> r >> g >> b;
            picture = targetStars(h, Colour{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f});
            frames = 4;
        } else {
            elPicture frame(w, h);
            // paint's message is prefixed with the line number.
            if (!paint(frame, painter, args, error)) {
                error = "line " + std::to_string(number) + ": " + error;
                return false;
            }
            // A strip is four frames wide, so the pack records four times the reference width.
            picture = isStrip ? strip(frame) : frame;
            frames = isStrip ? 4 : 1;
        }
        // Drawn at the reference size, whatever the painting's resolution.
        writers[lower(set)].add(texture, elWriteDds(picture, false), width * frames, height,
                                elPictureKind(picture));
    }
    // Each set becomes one pack at its own path.
    for (const auto& [set, writer] : writers) {
        packs["graphics/" + set + "/batchtextures.brres"] = writer.write();
    }
    return true;
}
