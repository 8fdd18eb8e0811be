/*
 * Packing truncates each channel to an integer and keeps its low byte, in ARGB order, so values
 * past 1 or below 0 wrap rather than saturate and NaN or 1e30 give 0; unpacking reads the bytes
 * top-down as red, green, blue, alpha.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/graphics/wsColour.h"

TEST(wsColour, PackTruncatesAndWrapsEachChannel) {
    struct Case {
        elVec4 rgba;
        uint32_t packed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00u},  {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
        {{1.2f, 0.0f, 0.0f, 1.0f}, 0xFF330000u},   // 307 wraps to 51, no saturation
        {{-0.5f, 0.0f, 0.0f, 1.0f}, 0xFF810000u},  // -127 keeps its low byte
        {{nan, 0.0f, 1e30f, 1.0f}, 0xFF000000u},   // no integer: 0
    };
    for (const Case& c : cases) EXPECT_EQ(packColourARGB(c.rgba), c.packed);
}

// The 0x80 in the second byte comes back as green 128/255.
TEST(wsColour, UnpackReadsRedFromTheTopByte) {
    elVec4 colour = unpackColour(0xFF8000FFu);
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour.z, 0.0f);
    EXPECT_FLOAT_EQ(colour.w, 1.0f);
}
