#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/scene/wsColourLookup.h"

namespace {

uint32_t texel(const std::vector<uint8_t>& image, uint32_t row, uint32_t column) {
    uint32_t value = 0;
    std::memcpy(&value, image.data() + row * 1024 + column * 4, 4);
    return value;
}

TEST(ColourLookup, IdentitySettingsGiveTheValueBack) {
    std::vector<uint8_t> image(256 * 1024);
    wsFillColourLookup(wsColourGrading(), image.data(), 1024);
    for (uint32_t row : {0u, 64u, 128u, 200u, 255u}) {
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t expected = 0xFF000000u | c << 16 | c << 8 | c;
            // The float path may land a hair below an integer, which truncates one lower.
            const uint32_t got = texel(image, row, c);
            EXPECT_NEAR(float(got & 0xFF), float(expected & 0xFF), 1.0f) << row << " " << c;
            EXPECT_EQ((got >> 16) & 0xFF, got & 0xFF);
            EXPECT_EQ(got & 0xFF000000u, 0xFF000000u);
        }
    }
}

TEST(ColourLookup, ShadowGammaOnRedSquaresTheDarkestZoneOnly) {
    wsColourGrading grading;
    grading.shadowGamma = elVec3(2.0f, 1.0f, 1.0f);
    std::vector<uint8_t> image(256 * 1024);
    wsFillColourLookup(grading, image.data(), 1024);
    for (uint32_t c : {0u, 51u, 128u, 255u}) {
        const float y = float(c) / 255.0f;
        const uint32_t row0 = texel(image, 0, c);
        EXPECT_NEAR(float((row0 >> 16) & 0xFF), std::floor(y * y * 255.0f), 1.0f) << c;
        EXPECT_NEAR(float(row0 & 0xFF), float(c), 1.0f);
        EXPECT_NEAR(float((row0 >> 8) & 0xFF), float(c), 1.0f);
        EXPECT_NEAR(float((texel(image, 128, c) >> 16) & 0xFF), float(c), 1.0f);
    }
}

TEST(ColourLookup, EdgeSettingsStayInRange) {
    // A midpoint of exactly 0 puts every zone at or above it and divides by 0.5.
    EXPECT_EQ(wsGradeChannel(0.0f, 1.0f, 0, 0, 1, 1, 1, 0, 0), 255);
    EXPECT_EQ(wsGradeChannel(0.5f, 0.5f, 0, 0, 1, 1, 1, 0, 0), 127);
    // Tints beyond the range clamp at both ends.
    EXPECT_EQ(wsGradeChannel(0.0f, 1.0f, 0, 0.5f, 1, 1, 1, 5.0f, 0), 255);
    EXPECT_EQ(wsGradeChannel(0.0f, 0.5f, 0, 0.5f, 1, 1, 1, -5.0f, 0), 0);
    // A value that is not a number grades to 0, not to an undefined conversion.
    const float nan = std::nanf("");
    EXPECT_EQ(wsGradeChannel(0.0f, 0.5f, 0, 0.5f, 1, nan, 1, 0, 0), 0);
    EXPECT_EQ(wsGradeChannel(0.0f, 0.5f, 0, 0.5f, 1, 1, 1, nan, 0), 0);
    // The low and high limits hold the zone: x below low grades like x = low.
    EXPECT_EQ(wsGradeChannel(0.0f, 0.5f, 0.25f, 0.5f, 1, 2.0f, 1, 0, 0),
              wsGradeChannel(0.25f, 0.5f, 0.25f, 0.5f, 1, 2.0f, 1, 0, 0));
}

}  // namespace
