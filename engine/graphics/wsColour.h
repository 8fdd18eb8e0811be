#pragma once

#include <cstdint>

#include "engine/core/elVec4.h"

// Colours the device packs for the renderer are A8R8G8B8: each channel is the float times 255.99
// truncated toward zero, and only its low 8 bits are kept (1.2 wraps to 0x33; nothing clamps).
uint32_t packColourARGB(const elVec4& rgba);
// A colour handed into the device packed as 0xRRGGBBAA, as four floats 0..1.
elVec4 unpackColour(uint32_t rrggbbaa);
