/*
 * Paints a picture, or six cube faces, from the recipe text, one command line at a time in order.
 * elPaintTextureRecipe checks each command's numbers and hands them to painters that read and
 * change the pixels of the one picture it holds. Each command works on what earlier ones left,
 * which is why a normals line turns whatever was painted before it into a normal map. Every random
 * pattern comes from a 32-bit xorshift state seeded from the line's seed number, so the same
 * recipe always gives the same pixels.
 */
#include "tools/elTextureRecipe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/elRecipe.h"

namespace {

// Reads `channels` numeric words starting at word `first` into colour; it serves every command's
// numbers, not only colours, and stops at the first word that fails.
bool colourAt(const elRecipeLine& line, size_t first, int channels, float* colour,
              std::string& error) {
    for (int c = 0; c < channels; ++c) {
        if (!elRecipeWordNumber(line, first + c, colour[c], error)) return false;
    }
    return true;
}

// Clamped to 0-255 and then truncated, so 254.9 becomes 254.
uint8_t clampByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

void put(elPicture& picture, uint32_t x, uint32_t y, const float* colour) {
    uint8_t* p = picture.pixel(x, y);
    for (int c = 0; c < 4; ++c) p[c] = clampByte(colour[c]);
}

// Where a pixel's centre lies, from -1 to 1 across the picture.
float centred(uint32_t i, uint32_t size) {
    return (static_cast<float>(i) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
}

// The direction of a cube face's texel, u rightwards and v downwards from -1 to 1 across the
// face, in the usual cube-map face order.
void faceDirection(int face, float u, float v, float* d) {
    // Each row is the unnormalized direction for one face: the major axis is ±1 and u and v are
    // mapped onto the other two axes. They are divided by the length so that paintSky can use the
    // y component as the sine of the height.
    const float directions[6][3] = {{1, -v, -u}, {-1, -v, u}, {u, 1, v},
                                    {u, -1, -v}, {u, -v, 1},  {-u, -v, -1}};
    const float length = std::sqrt(directions[face][0] * directions[face][0] +
                                   directions[face][1] * directions[face][1] +
                                   directions[face][2] * directions[face][2]);
    for (int c = 0; c < 3; ++c) d[c] = directions[face][c] / length;
}

// A xorshift step: a zero state stays zero forever, so callers seed with seeded(), which adds 1.
uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// 0 to 1, the same for the same numbers.
float unitRandom(uint32_t& state) {
    // The % 65536 / 65535 mapping reaches exactly 1 when the low 16 bits are all set.
    return static_cast<float>(nextRandom(state) % 65536) / 65535.0f;
}

// The +1 keeps seed 0 from starting the xorshift at zero.
uint32_t seeded(float seed) { return static_cast<uint32_t>(seed) * 2654435761u + 1; }

// Adds colour x strength to a pixel's colour; the alpha becomes at least strength, so that
// wisps and stars painted onto a clear picture show where they are.
void addLight(elPicture& picture, uint32_t x, uint32_t y, const float* colour, float strength) {
    // The modulo lets paintStars reach a left or upper neighbour by adding width-1 or height-1,
    // wrapping round the edges.
    uint8_t* p = picture.pixel(x % picture.width, y % picture.height);
    for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + colour[c] * strength);
    p[3] = std::max(p[3], clampByte(strength * 255.0f));
}

// Value noise on a lattice of cells x cells values that wraps, so that the picture tiles.
class TilingNoise {
public:
    TilingNoise(uint32_t cells, uint32_t seed) : cells_(cells), values_(size_t(cells) * cells) {
        // The constructor works on its own copy of seed, so each lattice depends only on the seed
        // it is given.
        for (float& value : values_) value = unitRandom(seed);
    }
    // u and v from 0 to 1 across the picture.
    float at(float u, float v) const {
        const float x = u * static_cast<float>(cells_), y = v * static_cast<float>(cells_);
        // For u and v below 1, x stays below cells. The modulo only wraps x1 and y1 back to column
        // 0 on the last cell, which makes the right edge blend into the left.
        const uint32_t x0 = static_cast<uint32_t>(x) % cells_,
                       y0 = static_cast<uint32_t>(y) % cells_;
        const uint32_t x1 = (x0 + 1) % cells_, y1 = (y0 + 1) % cells_;
        // Smoothstep weights. For example, with 4 cells and u = 0.3, x = 1.2, the cells are 1 and
        // 2, and fx = smooth(0.2) = 0.104.
        const float fx = smooth(x - std::floor(x)), fy = smooth(y - std::floor(y));
        const float top = value(x0, y0) + (value(x1, y0) - value(x0, y0)) * fx;
        const float bottom = value(x0, y1) + (value(x1, y1) - value(x0, y1)) * fx;
        return top + (bottom - top) * fy;
    }

private:
    static float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
    float value(uint32_t x, uint32_t y) const { return values_[size_t(y) * cells_ + x]; }
    uint32_t cells_;
    std::vector<float> values_;
};

void paintClouds(elPicture& picture, const float* colour, uint32_t cells, uint32_t seed) {
    constexpr int kOctaves = 5;
    std::vector<TilingNoise> octaves;
    // Each octave doubles the lattice (at 64 cells the fifth has 1024 x 1024 values) and gets its
    // own seed, 977 apart, so the octaves do not repeat one pattern.
    for (int o = 0; o < kOctaves; ++o) octaves.emplace_back(cells << o, seed + 977u * o);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(picture.width);
            const float v = static_cast<float>(y) / static_cast<float>(picture.height);
            float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
            for (const TilingNoise& octave : octaves) {
                sum += octave.at(u, v) * amplitude;
                weight += amplitude;
                amplitude *= 0.5f;
            }
            // Only the upper part of the noise shows: wisps with dark gaps between them
            // (the summed octaves mostly lie between 0.35 and 0.7).
            const float lump = std::clamp((sum / weight - 0.42f) / 0.25f, 0.0f, 1.0f);
            // Squaring softens the edges. For example, a normalized sum of 0.545 gives lump 0.5
            // and strength 0.25.
            if (lump > 0.0f) addLight(picture, x, y, colour, lump * lump);
        }
    }
}

void paintStars(elPicture& picture, uint32_t count, float brightness, uint32_t state) {
    const float tints[3][3] = {{255, 255, 255}, {190, 215, 255}, {255, 225, 185}};
    const float full = std::clamp(brightness, 0.0f, 255.0f) / 255.0f;
    for (uint32_t i = 0; i < count; ++i) {
        // Each star takes four random numbers in a fixed order (x, y, tint, size), so changing
        // that order changes every star for a given seed.
        const uint32_t x = nextRandom(state) % picture.width;
        const uint32_t y = nextRandom(state) % picture.height;
        const float* tint = tints[nextRandom(state) % 3];
        // Most stars faint, a few bright.
        const float r = unitRandom(state);
        // Cubing r keeps most stars near 0.15 of full. For example, r = 0.5 gives 0.15 + 0.85 ×
        // 0.125 ≈ 0.256.
        const float strength = full * (0.15f + 0.85f * r * r * r);
        addLight(picture, x, y, tint, strength);
        if (r < 0.9f) continue;
        const uint32_t w = picture.width, h = picture.height;
        // The four neighbours of the brightest tenth (r ≥ 0.9), at 0.4 of the star's strength. w -
        // 1 and h - 1 step left and up through addLight's modulo.
        const uint32_t steps[4][2] = {{1, 0}, {w - 1, 0}, {0, 1}, {0, h - 1}};
        for (const auto& step : steps)
            addLight(picture, x + step[0], y + step[1], tint, strength * 0.4f);
    }
}

void paintSky(const float* colours, elTextureRecipe& recipe) {
    // The faces are as wide as the picture, so a size line must come first; picture itself is left
    // untouched.
    const uint32_t size = recipe.picture.width;
    for (int face = 0; face < 6; ++face) {
        elPicture& picture = recipe.faces[face];
        picture = elPicture(size, size);
        for (uint32_t y = 0; y < size; ++y) {
            for (uint32_t x = 0; x < size; ++x) {
                float d[3];
                faceDirection(face, centred(x, size), centred(y, size), d);
                // Above the horizon the zenith colour grows with the height; below it the
                // ground colour takes over within a few degrees.
                const float* to = d[1] >= 0.0f ? colours : colours + 6;
                // The colours are zenith (0-2), horizon (3-5) and ground (6-8). Above the horizon
                // t = sqrt(height), so height 0.25 is halfway to the zenith colour. Below it,
                // -0.0625 is already halfway to the ground colour, and -0.125 reaches it fully.
                const float t = d[1] >= 0.0f ? std::sqrt(d[1]) : std::min(1.0f, -d[1] * 8.0f);
                float colour[4] = {0, 0, 0, 255};
                for (int c = 0; c < 3; ++c)
                    colour[c] = colours[3 + c] + (to[c] - colours[3 + c]) * t;
                put(picture, x, y, colour);
            }
        }
    }
    recipe.cube = true;
}

// Scales a pixel's colour, leaving its alpha.
void shade(elPicture& picture, uint32_t x, uint32_t y, float factor) {
    uint8_t* p = picture.pixel(x, y);
    for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] * factor);
}

void paintCraters(uint32_t count, float size, uint32_t state, elPicture& picture) {
    const auto w = static_cast<int64_t>(picture.width), h = static_cast<int64_t>(picture.height);
    for (uint32_t i = 0; i < count; ++i) {
        // Crater centres always lie inside the picture. Rows beyond the top or bottom are skipped,
        // while columns wrap; int64 keeps the negative offsets signed.
        const int64_t cx = nextRandom(state) % w, cy = nextRandom(state) % h;
        const float radius =
            size * (0.35f + 0.65f * static_cast<float>(nextRandom(state) % 1000) / 1000.0f);
        const auto reach = static_cast<int64_t>(std::ceil(radius));
        for (int64_t dy = -reach; dy <= reach; ++dy) {
            const int64_t y = cy + dy;
            if (y < 0 || y >= h) continue;
            for (int64_t dx = -reach; dx <= reach; ++dx) {
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy)) / radius;
                if (d > 1.0f) continue;
                const int64_t x = ((cx + dx) % w + w) % w;
                shade(picture, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                      d > 0.75f ? 1.25f : 0.7f);
            }
        }
    }
}

// The picture's brightness (0-1) as height, turned into tangent-space normals.
void paintNormals(elPicture& picture, float strength) {
    const uint32_t w = picture.width, h = picture.height;
    // The heights are copied out first because the loop below overwrites the pixels that
    // neighbouring normals still need to read.
    std::vector<float> height(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = picture.pixel(x, y);
            height[size_t(y) * w + x] = (p[0] + p[1] + p[2]) / (3.0f * 255.0f);
        }
    }
    const auto at = [&](uint32_t x, uint32_t y) { return height[size_t(y % h) * w + x % w]; };
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Central differences with wrapping. Adding w - 1 rather than subtracting 1 avoids
            // unsigned underflow at column 0.
            const float dx = (at(x + 1, y) - at(x + w - 1, y)) * 0.5f * strength;
            const float dy = (at(x, y + 1) - at(x, y + h - 1)) * 0.5f * strength;
            const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
            // The normal is (-dx, -dy, 1) normalized and stored as 128 + 127n, so a flat area
            // gives (128, 128, 255).
            const float normal[4] = {128.0f - 127.0f * dx / length, 128.0f - 127.0f * dy / length,
                                     128.0f + 127.0f / length, 255.0f};
            put(picture, x, y, normal);
        }
    }
}

}  // namespace

bool elPaintTextureRecipe(const std::string& text, elTextureRecipe& recipe, std::string& error) {
    // The result is reset, so nothing from an earlier recipe survives a failure or a success.
    recipe = elTextureRecipe{};
    elPicture& picture = recipe.picture;
    for (const elRecipeLine& line : elReadRecipe(text)) {
        const std::string& command = line.words[0];
        const std::string at = "line " + std::to_string(line.number) + ": ";
        // Zeroed so that commands reading fewer numbers leave the rest at 0.
        float a[8] = {};
        if (command == "size") {
            if (!colourAt(line, 1, 2, a, error)) return false;
            if (a[0] < 1 || a[1] < 1 || a[0] > 4096 || a[1] > 4096) {
                error = at + "sizes run from 1 to 4096";
                return false;
            }
            // A later size line starts a fresh picture and discards what was painted before it.
            picture = elPicture(static_cast<uint32_t>(a[0]), static_cast<uint32_t>(a[1]));
            continue;
        }
        // Every command other than size needs a picture to paint on.
        if (picture.width == 0) {
            error = at + "the size comes first";
            return false;
        }
        // A mipmaps line with a different word count falls through to the unknown-or-incomplete
        // error. Any word other than "yes" turns mip maps off.
        if (command == "mipmaps" && line.words.size() == 2) {
            recipe.mipmaps = line.words[1] == "yes";
            continue;
        }
        const uint32_t w = picture.width, h = picture.height;
        if (command == "fill") {
            if (!colourAt(line, 1, 4, a, error)) return false;
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) put(picture, x, y, a);
        } else if (command == "gradient") {
            if (!colourAt(line, 1, 8, a, error)) return false;
            for (uint32_t y = 0; y < h; ++y) {
                // t runs from 0 on the top row to 1 on the bottom row. A one-row picture takes the
                // first colour.
                const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
                float colour[4];
                for (int c = 0; c < 4; ++c) colour[c] = a[c] + (a[4 + c] - a[c]) * t;
                for (uint32_t x = 0; x < w; ++x) put(picture, x, y, colour);
            }
        } else if (command == "bands" || command == "checker") {
            if (!colourAt(line, 1, 5, a, error)) return false;
            const uint32_t count = std::max(1u, static_cast<uint32_t>(a[0]));
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) {
                    // For example, with h = 8 and count 4, each band is 2 rows high; bands paints
                    // the even bands, and checker also alternates across the columns.
                    const uint32_t row = y * count / h, column = x * count / w;
                    const bool on = command == "bands" ? row % 2 == 0 : (row + column) % 2 == 0;
                    if (on) put(picture, x, y, a + 1);
                }
            }
        } else if (command == "noise") {
            if (!colourAt(line, 1, 2, a, error)) return false;
            // This is the same seeding and xorshift step as seeded() and nextRandom(), written out
            // here.
            uint32_t state = static_cast<uint32_t>(a[1]) * 2654435761u + 1;
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) {
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    // The shift ranges from -amount to +amount in steps of amount/1000 and is
                    // added to red, green and blue alike, leaving alpha.
                    const float shift = (static_cast<float>(state % 2001) / 1000.0f - 1.0f) * a[0];
                    uint8_t* p = picture.pixel(x, y);
                    for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + shift);
                }
            }
        } else if (command == "disc" || command == "glow") {
            if (!colourAt(line, 1, command == "disc" ? 4 : 3, a, error)) return false;
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) {
                    // The distance uses centred units on each axis, so the shape reaches every
                    // edge of the picture whatever its aspect.
                    const float u = centred(x, w), v = centred(y, h);
                    const float distance = std::sqrt(u * u + v * v);
                    if (command == "disc") {
                        if (distance <= 1.0f) put(picture, x, y, a);
                    } else {
                        const float colour[4] = {a[0], a[1], a[2],
                                                 255.0f * std::max(0.0f, 1.0f - distance)};
                        put(picture, x, y, colour);
                    }
                }
            }
        } else if (command == "craters") {
            if (!colourAt(line, 1, 3, a, error)) return false;
            // The negated range check also rejects NaN numbers.
            if (!(a[0] >= 0 && a[0] <= 4096 && a[1] >= 1 && a[1] <= 1024 && a[2] >= 0 &&
                  a[2] < 4294967296.0f)) {
                error = at + "craters take a count up to 4096, a size from 1 to 1024 and a seed";
                return false;
            }
            paintCraters(static_cast<uint32_t>(a[0]), a[1], seeded(a[2]), picture);
        } else if (command == "clouds") {
            if (!colourAt(line, 1, 5, a, error)) return false;
            if (a[3] < 1 || a[3] > 64) {
                error = at + "clouds take 1 to 64 cells";
                return false;
            }
            // a holds the clouds colour in its first three numbers; paintClouds reads only those.
            paintClouds(picture, a, static_cast<uint32_t>(a[3]), seeded(a[4]));
        } else if (command == "stars") {
            if (!colourAt(line, 1, 3, a, error)) return false;
            if (a[0] < 0 || a[0] > 1000000) {
                error = at + "stars take 0 to 1000000 stars";
                return false;
            }
            paintStars(picture, static_cast<uint32_t>(a[0]), a[1], seeded(a[2]));
        } else if (command == "normals") {
            if (!colourAt(line, 1, 1, a, error)) return false;
            paintNormals(picture, a[0]);
        } else if (command == "sky") {
            float colours[9];
            if (!colourAt(line, 1, 9, colours, error)) return false;
            // Nine numbers are read into their own array, because a holds only eight.
            paintSky(colours, recipe);
        } else {
            error = at + "unknown or incomplete command '" + command + "'";
            return false;
        }
    }
    // Reached when no size line was given, for example with an empty recipe.
    if (picture.width == 0) {
        error = "no size";
        return false;
    }
    return true;
}
