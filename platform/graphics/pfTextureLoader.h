#pragma once

#include <cstdint>

#include "platform/graphics/pfGraphicsTypes.h"
#include "platform/kernel/pfResult.h"

class pfCubeTexture;
class pfDevice;
class pfTexture;

// Sizes and levels that come from the file: pfFileSize keeps the file's width and height
// (which need not be powers of two), pfAllLevels takes every level the file holds.
constexpr uint32_t pfFileSize = 0;
constexpr uint32_t pfAllLevels = 0;

struct pfImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 0;
    pfFormat format = pfFormat::unknown;
    pfResourceType resourceType = pfResourceType::texture;
};

// A texture from DDS or TGA data in memory (pfImageFile.h). The picture is not resampled: a
// width or height other than pfFileSize must equal the file's, and the format must be unknown
// (the file's) or the file's own. mipLevels above what the file holds are cut to what it
// holds. filter, mipFilter and colourKey are accepted for the engine's calls and not used.
// A cube map file gives its +x face.
pfResult pfCreateTextureFromFileInMemoryEx(pfDevice* device, const void* data, uint32_t size,
                                           uint32_t width, uint32_t height, uint32_t mipLevels,
                                           uint32_t usage, pfFormat format, pfPool pool,
                                           uint32_t filter, uint32_t mipFilter, pfColour colourKey,
                                           pfImageInfo* sourceInfo, pfTexture** texture);

// A managed cube texture with every level of a DDS cube map; invalidCall for other files.
pfResult pfCreateCubeTextureFromFileInMemory(pfDevice* device, const void* data, uint32_t size,
                                             pfCubeTexture** texture);
