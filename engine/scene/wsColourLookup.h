#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"

// The colour-grading settings of a render layer, one value per red, green and blue channel.
struct wsColourGrading {
    elVec3 low{0.0f, 0.0f, 0.0f};
    elVec3 mid{0.5f, 0.5f, 0.5f};
    elVec3 high{1.0f, 1.0f, 1.0f};
    elVec3 shadowGamma{1.0f, 1.0f, 1.0f};
    elVec3 highlightGamma{1.0f, 1.0f, 1.0f};
    elVec3 shadowTint{0.0f, 0.0f, 0.0f};
    elVec3 highlightTint{0.0f, 0.0f, 0.0f};
};

// The 256 x 256 colour lookup the tone-mapped composite samples: row r is the tonal zone
// x = r / 255 of a pixel, column c a channel value y = c / 255, and each texel (0xFFRRGGBB)
// holds the graded value of y in red, green and blue. The defaults give out = y everywhere.
// Fills 256 rows of 256 texels, rows pitch bytes apart.
void wsFillColourLookup(const wsColourGrading& grading, uint8_t* texels, uint32_t pitch);

// One channel's graded value (0-255) for tonal zone x and value y, both 0..1.
uint8_t wsGradeChannel(float x, float y, float low, float mid, float high, float shadowGamma,
                       float highlightGamma, float shadowTint, float highlightTint);
