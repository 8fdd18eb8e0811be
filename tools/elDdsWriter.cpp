/*
 * Serialises pictures as uncompressed 32-bit DDS data. header builds a fixed 128-byte prefix, and
 * appendLevels then writes each level's pixels reordered to blue, green, red, alpha, making each
 * smaller level with halved when mips are wanted. A cube map puts all six faces behind one header,
 * each face with its own full chain of levels. elReadDdsSize reads back only the two size fields
 * of such a header.
 */
#include "tools/elDdsWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Writes value little-endian into four bytes that must already exist at at; header's 128-byte
// string provides them.
void put32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
}

// Counts halvings until both sides reach 1, plus the full level, with each side stopping at 1 on
// its own: 256 x 64 gives 256, 128, 64, 32, 16, 8, 4, 2, 1, which is 9 levels.
uint32_t levelCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

// Each target texel is the rounded mean of a 2 x 2 source block, with +2 rounding to nearest. The
// indices clamp to the last row and column, so a source 1 texel high reads its single row twice.
elPicture halved(const elPicture& from) {
    elPicture to(from.width > 1 ? from.width / 2 : 1, from.height > 1 ? from.height / 2 : 1);
    for (uint32_t y = 0; y < to.height; ++y) {
        for (uint32_t x = 0; x < to.width; ++x) {
            const uint32_t x0 = std::min(x * 2, from.width - 1),
                           x1 = std::min(x * 2 + 1, from.width - 1);
            const uint32_t y0 = std::min(y * 2, from.height - 1),
                           y1 = std::min(y * 2 + 1, from.height - 1);
            for (int c = 0; c < 4; ++c) {
                const uint32_t sum = from.pixel(x0, y0)[c] + from.pixel(x1, y0)[c] +
                                     from.pixel(x0, y1)[c] + from.pixel(x1, y1)[c];
                to.pixel(x, y)[c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return to;
}

// Appends the picture's pixels as blue, green, red, alpha, then its smaller levels.
void appendLevels(std::string& out, const elPicture& picture, uint32_t levels) {
    // Works on a copy so that each level is halved from the one before it, not from the full
    // picture.
    elPicture level = picture;
    for (uint32_t i = 0; i < levels; ++i) {
        if (i > 0) level = halved(level);
        const size_t at = out.size();
        out.resize(at + level.rgba.size());
        for (size_t p = 0; p < level.rgba.size(); p += 4) {
            out[at + p + 0] = static_cast<char>(level.rgba[p + 2]);
            out[at + p + 1] = static_cast<char>(level.rgba[p + 1]);
            out[at + p + 2] = static_cast<char>(level.rgba[p + 0]);
            out[at + p + 3] = static_cast<char>(level.rgba[p + 3]);
        }
    }
}

// Every field not set stays zero. Height comes before width, and the pitch is one row of 4-byte
// texels.
std::string header(uint32_t width, uint32_t height, uint32_t levels, bool mipmaps, bool cube) {
    std::string out(128, '\0');
    std::memcpy(out.data(), "DDS ", 4);
    put32(out, 4, 124);
    put32(out, 8, 0x100F | (mipmaps ? 0x20000 : 0));
    put32(out, 12, height);
    put32(out, 16, width);
    put32(out, 20, width * 4);
    // The level count is written only with mipmaps; without them it is zero, though one level
    // still follows.
    put32(out, 28, mipmaps ? levels : 0);
    put32(out, 76, 32);
    put32(out, 80, 0x41);  // colour with alpha
    put32(out, 88, 32);
    // Read as little-endian words, these masks select bytes 2, 1, 0 and 3, which hold red, green,
    // blue and alpha in the order appendLevels writes.
    put32(out, 92, 0xFF0000);
    put32(out, 96, 0xFF00);
    put32(out, 100, 0xFF);
    put32(out, 104, 0xFF000000);
    put32(out, 108, 0x1000 | (mipmaps ? 0x400008 : 0) | (cube ? 0x8 : 0));
    put32(out, 112, cube ? 0xFE00 : 0);
    return out;
}

}  // namespace

std::string elWriteDds(const elPicture& picture, bool mipmaps) {
    const uint32_t levels = mipmaps ? levelCount(picture.width, picture.height) : 1;
    std::string out = header(picture.width, picture.height, levels, mipmaps, false);
    appendLevels(out, picture, levels);
    return out;
}

std::string elWriteCubeDds(const elPicture (&faces)[6], bool mipmaps) {
    // The first face sets the edge. A face of another width, or any non-square face, gives an
    // empty string that the caller has to check for.
    const uint32_t edge = faces[0].width;
    for (const elPicture& face : faces) {
        if (face.width != edge || face.height != edge) return {};
    }
    const uint32_t levels = mipmaps ? levelCount(edge, edge) : 1;
    std::string out = header(edge, edge, levels, mipmaps, true);
    // Faces are stored whole and in order, with all of one face's levels before the next face.
    for (const elPicture& face : faces) appendLevels(out, face, levels);
    return out;
}

// The size fields are copied raw from the fixed header offsets where header wrote them.
bool elReadDdsSize(const std::string& dds, uint32_t& width, uint32_t& height) {
    if (dds.size() < 128 || dds.compare(0, 4, "DDS ") != 0) return false;
    std::memcpy(&height, dds.data() + 12, 4);
    std::memcpy(&width, dds.data() + 16, 4);
    return true;
}
