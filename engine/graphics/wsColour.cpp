#include "engine/graphics/wsColour.h"

#include <cmath>

namespace {

// The low byte of the truncated channel. Values a 32-bit integer cannot hold (and NaN) have no
// defined truncation and give 0.
uint32_t channelByte(float value) {
    float scaled = value * 255.99f;
    if (!(std::fabs(scaled) < 2147483648.0f)) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFF;
}

}  // namespace

uint32_t packColourARGB(const elVec4& rgba) {
    return channelByte(rgba.w) << 24 | channelByte(rgba.x) << 16 | channelByte(rgba.y) << 8 |
           channelByte(rgba.z);
}

elVec4 unpackColour(uint32_t rrggbbaa) {
    return elVec4((rrggbbaa >> 24 & 0xFF) / 255.0f, (rrggbbaa >> 16 & 0xFF) / 255.0f,
                  (rrggbbaa >> 8 & 0xFF) / 255.0f, (rrggbbaa & 0xFF) / 255.0f);
}
