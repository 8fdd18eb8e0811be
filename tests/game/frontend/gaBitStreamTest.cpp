#include <gtest/gtest.h>

#include <cstring>

#include "game/frontend/gaBitStream.h"

TEST(BitStream, PacksLowBitFirstAcrossBytesAndReadsItBack) {
    uint8_t bytes[6] = {};
    gaBitStream out(bytes, sizeof bytes);
    out.writeBits(0b101, 3);
    out.writeBits(0xA5, 8);
    out.writeBool(true);
    out.writeUInt32(0x12345678);
    EXPECT_EQ(out.position(), 44u);
    EXPECT_EQ(out.bytesUsed(), 6u);
    // Bits 0-2: 101; bits 3-10: 0xA5; bit 11: 1; bits 12-43: 0x12345678.
    const uint8_t expected[6] = {0x2D, 0x8D, 0x67, 0x45, 0x23, 0x01};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);

    gaBitStream in(bytes, sizeof bytes);
    EXPECT_EQ(in.readBits(3), 0b101u);
    EXPECT_EQ(in.readBits(8), 0xA5u);
    EXPECT_TRUE(in.readBool());
    EXPECT_EQ(in.readUInt32(), 0x12345678u);
    EXPECT_EQ(in.check(), out.check()) << "reading passes the same bits through the register";
}

TEST(BitStream, CheckRegisterByHand) {
    // r starts at 1 and takes each bit in at the bottom; once bit 31 is set the polynomial is
    // added, and the next shift drops bit 31 again.
    uint8_t bytes[8] = {};
    gaBitStream stream(bytes, sizeof bytes);
    stream.writeBits(0b101, 3);  // 1 -> 0b11 -> 0b110 -> 0b1101
    EXPECT_EQ(stream.check(), 13u);

    gaBitStream zeros(bytes, sizeof bytes);
    zeros.writeBits(0, 8);
    zeros.writeBits(0, 8);
    zeros.writeBits(0, 8);
    zeros.writeBits(0, 7);  // 31 shifts: 1 << 31, then XOR 0x04C11DB7
    EXPECT_EQ(zeros.check(), 0x84C11DB7u);
    zeros.writeBits(0, 1);  // shifted: 0x09823B6E, bit 31 clear
    EXPECT_EQ(zeros.check(), 0x09823B6Eu);
}

// Values a register working one bit at a time gave for long runs of every width, at every bit
// offset, and past the end of the buffer: faster ways of working it must give the same.
TEST(BitStream, LongRunsGiveTheKnownChecks) {
    uint8_t bytes[200] = {};
    gaBitStream out(bytes, 150);
    for (uint32_t i = 0; i < 200; ++i) {
        out.writeBits(static_cast<uint8_t>(i * 37 + 11), 1 + i % 8);
        if (i % 7 == 3) out.writeUInt32(i * 0x9E3779B9u);
        if (i % 11 == 5) out.writeBool(i % 2 == 0);
    }
    uint32_t written = 0;
    for (uint8_t byte : bytes) written = written * 31 + byte;
    EXPECT_EQ(out.position(), 1846u);
    EXPECT_EQ(out.check(), 0x2B9F8841u);
    EXPECT_EQ(written, 0x5717E930u);

    uint8_t source[100];
    for (uint32_t i = 0; i < 100; ++i) source[i] = static_cast<uint8_t>(i * 29 + 3);
    gaBitStream in(source, 90);
    uint32_t values = 0;
    for (uint32_t i = 0; i < 60; ++i) values = values * 33 ^ in.readBits(1 + (i * 7) % 32);
    EXPECT_EQ(in.position(), 994u);
    EXPECT_EQ(in.check(), 0x833ADD3Du);
    EXPECT_EQ(values, 0x6D4959F3u);
}

TEST(BitStream, FloatsKeepTheirExactBitPatterns) {
    const float values[] = {-0.0f, 1e-40f, 1.0f, -3.4e38f};
    for (float value : values) {
        uint8_t bytes[4] = {};
        gaBitStream out(bytes, sizeof bytes);
        out.writeFloat(value);
        gaBitStream in(bytes, sizeof bytes);
        const float back = in.readFloat();
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value;
    }
}

TEST(BitStream, StaysInsideItsBuffer) {
    uint8_t bytes[2] = {0xFF, 0xFF};
    gaBitStream in(bytes, 1);
    EXPECT_EQ(in.readBits(16), 0xFFu) << "bits past the buffer read as 0";
    uint8_t out[2] = {};
    gaBitStream writer(out, 1);
    writer.writeBits(0xFF, 8);
    writer.writeBits(0xFF, 8);
    EXPECT_EQ(out[1], 0x00) << "bits past the buffer are not written";
}
