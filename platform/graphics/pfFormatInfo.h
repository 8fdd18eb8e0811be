#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/pfGraphicsTypes.h"

// Memory layout of each format: texels are stored row by row from the top, and the
// block-compressed formats store rows of 4x4 blocks.
struct pfFormatInfo {
    uint32_t bytesPerBlock = 0;  // 0 for formats with no memory layout (unknown)
    uint32_t blockSize = 1;      // texels along one side of a block
    bool depth = false;
    bool stencil = false;
};

const pfFormatInfo& pfGetFormatInfo(pfFormat format);

inline bool pfIsCompressed(pfFormat format) { return pfGetFormatInfo(format).blockSize > 1; }
inline bool pfIsDepthFormat(pfFormat format) { return pfGetFormatInfo(format).depth; }

// Bytes of one row of texels (or blocks), rows (of blocks) and bytes of a whole level.
uint32_t pfRowPitch(pfFormat format, uint32_t width);
uint32_t pfRowCount(pfFormat format, uint32_t height);
size_t pfLevelSize(pfFormat format, uint32_t width, uint32_t height);

// The size of mip level `level` of an extent: halved per level, never below 1.
inline uint32_t pfMipExtent(uint32_t extent, uint32_t level) {
    uint32_t e = level < 32 ? extent >> level : 0;
    return e ? e : 1;
}
// Levels of a full chain down to 1x1.
uint32_t pfFullMipCount(uint32_t width, uint32_t height);
