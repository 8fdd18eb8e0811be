#include "tools/elTextureRecipe.h"

#include <algorithm>
#include <cmath>

#include "tools/elRecipe.h"

namespace {

bool colourAt(const elRecipeLine& line, size_t first, int channels, float* colour,
              std::string& error) {
    for (int c = 0; c < channels; ++c) {
        if (!elRecipeWordNumber(line, first + c, colour[c], error)) return false;
    }
    return true;
}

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
    const float directions[6][3] = {{1, -v, -u}, {-1, -v, u}, {u, 1, v},
                                    {u, -1, -v}, {u, -v, 1},  {-u, -v, -1}};
    const float length = std::sqrt(directions[face][0] * directions[face][0] +
                                   directions[face][1] * directions[face][1] +
                                   directions[face][2] * directions[face][2]);
    for (int c = 0; c < 3; ++c) d[c] = directions[face][c] / length;
}

void paintSky(const float* colours, elTextureRecipe& recipe) {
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

uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Scales a pixel's colour, leaving its alpha.
void shade(elPicture& picture, uint32_t x, uint32_t y, float factor) {
    uint8_t* p = picture.pixel(x, y);
    for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] * factor);
}

void paintCraters(uint32_t count, float size, uint32_t seed, elPicture& picture) {
    const auto w = static_cast<int64_t>(picture.width), h = static_cast<int64_t>(picture.height);
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < count; ++i) {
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

}  // namespace

bool elPaintTextureRecipe(const std::string& text, elTextureRecipe& recipe, std::string& error) {
    recipe = elTextureRecipe{};
    elPicture& picture = recipe.picture;
    for (const elRecipeLine& line : elReadRecipe(text)) {
        const std::string& command = line.words[0];
        const std::string at = "line " + std::to_string(line.number) + ": ";
        float a[8] = {};
        if (command == "size") {
            if (!colourAt(line, 1, 2, a, error)) return false;
            if (a[0] < 1 || a[1] < 1 || a[0] > 4096 || a[1] > 4096) {
                error = at + "sizes run from 1 to 4096";
                return false;
            }
            picture = elPicture(static_cast<uint32_t>(a[0]), static_cast<uint32_t>(a[1]));
            continue;
        }
        if (picture.width == 0) {
            error = at + "the size comes first";
            return false;
        }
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
                    const uint32_t row = y * count / h, column = x * count / w;
                    const bool on = command == "bands" ? row % 2 == 0 : (row + column) % 2 == 0;
                    if (on) put(picture, x, y, a + 1);
                }
            }
        } else if (command == "noise") {
            if (!colourAt(line, 1, 2, a, error)) return false;
            uint32_t state = static_cast<uint32_t>(a[1]) * 2654435761u + 1;
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) {
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    const float shift = (static_cast<float>(state % 2001) / 1000.0f - 1.0f) * a[0];
                    uint8_t* p = picture.pixel(x, y);
                    for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + shift);
                }
            }
        } else if (command == "disc" || command == "glow") {
            if (!colourAt(line, 1, command == "disc" ? 4 : 3, a, error)) return false;
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) {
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
            if (!(a[0] >= 0 && a[0] <= 4096 && a[1] >= 1 && a[1] <= 1024 && a[2] >= 0 &&
                  a[2] < 4294967296.0f)) {
                error = at + "craters take a count up to 4096, a size from 1 to 1024 and a seed";
                return false;
            }
            paintCraters(static_cast<uint32_t>(a[0]), a[1], static_cast<uint32_t>(a[2]), picture);
        } else if (command == "sky") {
            float colours[9];
            if (!colourAt(line, 1, 9, colours, error)) return false;
            paintSky(colours, recipe);
        } else {
            error = at + "unknown or incomplete command '" + command + "'";
            return false;
        }
    }
    if (picture.width == 0) {
        error = "no size";
        return false;
    }
    return true;
}
