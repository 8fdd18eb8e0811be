#pragma once

#include <cstdint>
#include <vector>

// Small DDS and TGA files for the tests, written byte by byte as the formats lay them out.
struct DdsPixelFormat {
    uint32_t flags;
    uint32_t fourCC;
    uint32_t bits;
    uint32_t r, g, b, a;
};

DdsPixelFormat ddsFourCC(const char code[4]);
DdsPixelFormat ddsArgb32();  // a8r8g8b8
DdsPixelFormat ddsRgb24();

std::vector<uint8_t> ddsFile(uint32_t width, uint32_t height, uint32_t mipCount, bool cube,
                             const DdsPixelFormat& format, const std::vector<uint8_t>& payload);

// An uncompressed true-colour TGA; pixels are blue, green, red (and alpha) from the row
// stored first.
std::vector<uint8_t> tgaFile(uint32_t width, uint32_t height, uint32_t bits, bool topFirst,
                             const std::vector<uint8_t>& pixels);
