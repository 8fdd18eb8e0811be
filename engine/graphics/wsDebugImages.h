#pragma once

#include <cstdint>
#include <vector>

// The renderer's embedded debug images, made as DDS files in memory (32-bit ARGB, one level)
// for the device's texture loader.
//
// The debug font: 8 x 1032 texels, 129 cells of 8 x 8 stacked from the top. Cell 0 is solid
// white; cell k (1 to 127) holds character 32 + k in white on transparent (codes past 126 are
// empty); cell 128 is unused.
std::vector<uint8_t> makeDebugFontImage();
// The debug backing: 24 x 24 texels in 3 x 3 cells of 8 x 8, the corners, edges and centre of a
// panel: white, opaque inside and fading out towards the rounded outer border.
std::vector<uint8_t> makeDebugBackingImage();
