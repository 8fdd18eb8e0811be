/*
 * Builds DDS and TGA files in memory for image tests. ddsFile fills a 128-byte header of
 * little-endian 32-bit fields from the size, mip count, cube flag and a DdsPixelFormat made by one
 * of the three helpers, then appends the payload unchanged. tgaFile writes an 18-byte header with
 * 16-bit dimensions and appends the pixels the same way.
 */
#include "tests/platform/graphics/imageBytes.h"

#include <cstddef>

namespace {

// Writes value least significant byte first, so put32(out, 4, 124) puts 124, 0, 0, 0 into bytes 4
// to 7.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

DdsPixelFormat ddsFourCC(const char code[4]) {
    // code[0] goes in the lowest byte, so once put32 writes the value the four file bytes appear
    // in the same order as the string.
    uint32_t value = uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
                     uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
    return DdsPixelFormat{0x4, value, 0, 0, 0, 0, 0};
}

DdsPixelFormat ddsArgb32() {
    return DdsPixelFormat{0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
}

DdsPixelFormat ddsRgb24() { return DdsPixelFormat{0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}; }

std::vector<uint8_t> ddsFile(uint32_t width, uint32_t height, uint32_t mipCount, bool cube,
                             const DdsPixelFormat& format, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 'D';
    out[1] = 'D';
    out[2] = 'S';
    out[3] = ' ';
    put32(out, 4, 124);
    // A zero mipCount leaves this field at its base value, and any nonzero count adds one more
    // bit.
    put32(out, 8, 0x1007 | (mipCount ? 0x20000 : 0));
    put32(out, 12, height);
    put32(out, 16, width);
    put32(out, 28, mipCount);
    put32(out, 76, 32);
    put32(out, 80, format.flags);
    put32(out, 84, format.fourCC);
    put32(out, 88, format.bits);
    put32(out, 92, format.r);
    put32(out, 96, format.g);
    put32(out, 100, format.b);
    put32(out, 104, format.a);
    // The cube bit and the bits for more than one mip level are added only when they apply.
    put32(out, 108, 0x1000 | (cube ? 0x8 : 0) | (mipCount > 1 ? 0x400008 : 0));
    put32(out, 112, cube ? 0xFE00 : 0);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> tgaFile(uint32_t width, uint32_t height, uint32_t bits, bool topFirst,
                             const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    // Each dimension keeps only its low 16 bits, low byte first; a width of 300 is written as 44
    // then 1.
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = uint8_t(bits);
    // A top-first image and 32-bit pixels each set their own bits of this byte.
    out[17] = uint8_t((topFirst ? 0x20 : 0) | (bits == 32 ? 8 : 0));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
