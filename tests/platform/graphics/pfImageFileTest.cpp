/*
 * Checks that pfReadImageFile parses DDS and TGA bytes into a pfImage, which exposes each face and
 * mip level through level(face, level) as a size and a data pointer. Compressed and 32-bit DDS
 * levels are asserted to point straight into the caller's buffer, so that buffer must outlive the
 * image. 24-bit data is expanded to four bytes per pixel. A test reuses one pfImage across reads,
 * so each successful read replaces the previous result, and truncated, inconsistent or unsupported
 * input must return false.
 */
#include <gtest/gtest.h>

#include "platform/graphics/pfImageFile.h"
#include "tests/platform/graphics/imageBytes.h"

namespace {

// Fills size bytes with their own index, wrapping every 256 through the uint8_t cast, so each
// level's bytes differ from its neighbours'.
std::vector<uint8_t> counting(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i);
    return bytes;
}

TEST(pfImageFile, CompressedMipChainPointsAtEachLevel) {
    // 8x8 DXT1: levels of 4, 1, 1 and 1 blocks of 8 bytes.
    std::vector<uint8_t> file = ddsFile(8, 8, 4, false, ddsFourCC("DXT1"), counting(56));
    pfImage image;
    ASSERT_TRUE(pfReadImageFile(file.data(), file.size(), image));
    EXPECT_EQ(image.format, pfFormat::dxt1);
    EXPECT_EQ(image.levelCount, 4u);
    EXPECT_EQ(image.faceCount, 1u);
    // Blocks cover 4x4 pixels and round up: 8x8 is 2x2 blocks (32 bytes), while 4x4, 2x2 and 1x1
    // each still take one 8-byte block, 56 bytes in all.
    size_t expected[] = {32, 8, 8, 8};
    // Level data starts after the 4-byte magic and the 124-byte DDS header.
    size_t at = 128;
    for (uint32_t l = 0; l < 4; ++l) {
        EXPECT_EQ(image.level(0, l).size, expected[l]);
        EXPECT_EQ(image.level(0, l).data, file.data() + at);
        at += expected[l];
    }
}

TEST(pfImageFile, CubeMapsAndConvertedLayouts) {
    std::vector<uint8_t> cube = ddsFile(2, 2, 1, true, ddsArgb32(), counting(6 * 16));
    pfImage image;
    ASSERT_TRUE(pfReadImageFile(cube.data(), cube.size(), image));
    EXPECT_EQ(image.faceCount, 6u);
    // Each 2x2 face at four bytes a pixel takes 16 bytes, and faces follow one another, so face 5
    // starts 80 bytes into the data.
    EXPECT_EQ(image.level(5, 0).data, cube.data() + 128 + 5 * 16);

    // 24-bit colour becomes x8r8g8b8.
    std::vector<uint8_t> rgb = ddsFile(2, 1, 0, false, ddsRgb24(), {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(pfReadImageFile(rgb.data(), rgb.size(), image));
    EXPECT_EQ(image.format, pfFormat::x8r8g8b8);
    ASSERT_EQ(image.level(0, 0).size, 8u);
    // Each three-byte pixel keeps its bytes in order and gains 0xFF as its fourth byte.
    EXPECT_EQ(std::vector<uint8_t>(image.level(0, 0).data, image.level(0, 0).data + 8),
              (std::vector<uint8_t>{1, 2, 3, 0xFF, 4, 5, 6, 0xFF}));

    // A bottom-up TGA is turned over; the 21-byte white pixel reads as opaque white.
    std::vector<uint8_t> tga = tgaFile(1, 2, 24, false, {10, 11, 12, 20, 21, 22});
    ASSERT_TRUE(pfReadImageFile(tga.data(), tga.size(), image));
    // The 1x2 image stores its bottom row (10, 11, 12) first, so after turning over that row comes
    // second.
    EXPECT_EQ(std::vector<uint8_t>(image.level(0, 0).data, image.level(0, 0).data + 8),
              (std::vector<uint8_t>{20, 21, 22, 0xFF, 10, 11, 12, 0xFF}));
    std::vector<uint8_t> blank = tgaFile(1, 1, 24, false, {0xFF, 0xFF, 0xFF});
    // The 18-byte TGA header plus one 3-byte pixel, with nothing after it.
    ASSERT_EQ(blank.size(), 21u);
    ASSERT_TRUE(pfReadImageFile(blank.data(), blank.size(), image));
    EXPECT_EQ(image.format, pfFormat::x8r8g8b8);
}

TEST(pfImageFile, PixelFormatRecordsNameTheirFormat) {
    // Flag values of the DDS pixel-format record, used to build each case's pixels.
    const uint32_t rgb = 0x40, alphaPixels = 0x1, luminance = 0x20000, alphaOnly = 0x2;
    struct Case {
        DdsPixelFormat pixels;
        uint32_t bytes;
        pfFormat expected;
    } cases[] = {
        // Generated textures write an alpha mask without the alpha flag: the alpha is unused.
        {{rgb, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 4, pfFormat::x8b8g8r8},
        {{rgb | alphaPixels, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 4, pfFormat::a8b8g8r8},
        {{rgb | alphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 4, pfFormat::a8r8g8b8},
        {{rgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0}, 2, pfFormat::r5g6b5},
        {{luminance, 0, 8, 0xFF, 0, 0, 0}, 1, pfFormat::l8},
        {{luminance | alphaPixels, 0, 16, 0xFF, 0, 0, 0xFF00}, 2, pfFormat::a8l8},
        {{alphaOnly, 0, 8, 0, 0, 0, 0xFF}, 1, pfFormat::a8},
        {{0x4, 114, 0, 0, 0, 0, 0}, 4, pfFormat::r32f},  // float formats go by number
    };
    pfImage image;
    for (const Case& c : cases) {
        // bytes is per pixel, so the 2x2 level needs four times that.
        std::vector<uint8_t> file = ddsFile(2, 2, 1, false, c.pixels, counting(4 * c.bytes));
        // The streamed value labels which case failed.
        ASSERT_TRUE(pfReadImageFile(file.data(), file.size(), image)) << int(c.expected);
        EXPECT_EQ(image.format, c.expected);
    }
}

TEST(pfImageFile, ShortOrInconsistentFilesAreRefused) {
    std::vector<uint8_t> good =
        ddsFile(8, 4, 3, false, ddsFourCC("DXT5"), counting(16 * 2 + 16 + 16));
    pfImage image;
    ASSERT_TRUE(pfReadImageFile(good.data(), good.size(), image));
    // Every proper prefix, the empty one included, must be refused, so each header and level size
    // check is reached.
    for (size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(pfReadImageFile(good.data(), length, image)) << length;
    }
    // Each entry is wrong in one way: a fourth level that a 4x4 image cannot have, DXT2, zero
    // width, a width of 70000 even with all 70000 * 4 = 280000 bytes present, a non-square cube, a
    // 16-bit TGA whose 8 bytes do cover its 2x2 pixels, and a 32-bit TGA one byte short of 16.
    std::vector<std::vector<uint8_t>> bad = {
        ddsFile(4, 4, 4, false, ddsFourCC("DXT1"), counting(64)),  // more levels than 4x4 has
        ddsFile(4, 4, 1, false, ddsFourCC("DXT2"), counting(16)),
        ddsFile(0, 4, 1, false, ddsArgb32(), {}),
        ddsFile(70000, 1, 1, false, ddsArgb32(), counting(280000)),
        ddsFile(4, 2, 1, true, ddsArgb32(), counting(6 * 32)),  // cube faces must be square
        tgaFile(2, 2, 16, true, counting(8)),
        tgaFile(2, 2, 32, true, counting(15)),
    };
    std::vector<uint8_t> partialCube = ddsFile(2, 2, 1, true, ddsArgb32(), counting(96));
    // The data still holds all 96 bytes of six 2x2 faces, so only the changed header byte can
    // cause the refusal.
    partialCube[113] = 0x3E;  // the -z face is missing
    bad.push_back(partialCube);
    for (const auto& file : bad) EXPECT_FALSE(pfReadImageFile(file.data(), file.size(), image));
}

}  // namespace
