#pragma once

#include <cstdint>

// 16-bit floats as vertex attributes and float textures store them (IEEE half precision):
// conversion rounds to nearest even; overflow becomes infinity.
uint16_t pfFloatToHalf(float value);
float pfHalfToFloat(uint16_t half);
