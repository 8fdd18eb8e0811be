#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/pfGraphicsTypes.h"

// A picture read from DDS or TGA data, level by level and, for cube maps, face by face in
// the order +x, -x, +y, -y, +z, -z. Rows run from the top. Levels point into the file data,
// or into `converted` when the file's layout had to change (24-bit DDS and TGA pictures
// become x8r8g8b8, bottom-up TGA pictures are turned over).
struct pfImage {
    enum class FileFormat { dds, tga };
    struct Level {
        const uint8_t* data = nullptr;
        size_t size = 0;
    };

    FileFormat fileFormat = FileFormat::dds;
    pfFormat format = pfFormat::unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levelCount = 0;
    uint32_t faceCount = 0;     // 6 for cube maps
    std::vector<Level> levels;  // face-major
    std::vector<uint8_t> converted;

    const Level& level(uint32_t face, uint32_t index) const {
        return levels[size_t(face) * levelCount + index];
    }
};

// Reads DDS (block-compressed, 16- and 32-bit colour, 24-bit colour, luminance, alpha and
// float formats; mip chains; complete cube maps) and uncompressed TGA (24- and 32-bit colour,
// 8-bit grey). False for anything else and for any data that is short or inconsistent.
bool pfReadImageFile(const void* data, size_t size, pfImage& image);
