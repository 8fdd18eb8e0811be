#pragma once

#include <cstdint>
#include <string>

#include "tools/elPicture.h"

// DDS files of uncompressed 32-bit pictures (a8r8g8b8: blue, green, red, alpha bytes in memory),
// as texture packs carry them: a plain texture, or a cube map of six faces in the order +x, -x,
// +y, -y, +z, -z, each optionally with its whole mip chain (each level a box-filtered half of the
// one before, down to 1 x 1).
std::string elWriteDds(const elPicture& picture, bool mipmaps);
// The faces must share one square size; empty when they do not.
std::string elWriteCubeDds(const elPicture (&faces)[6], bool mipmaps);

// The width and height in a DDS header; false when the data does not start like a DDS file.
bool elReadDdsSize(const std::string& dds, uint32_t& width, uint32_t& height);
