#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/wsAdpcm.h"
#include "tools/elAdpcmEncoder.h"

namespace {

// A sweep with some noise: enough movement to exercise every step size.
std::vector<int16_t> sweep(size_t frames, uint32_t channels) {
    std::vector<int16_t> out(frames * channels);
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 22050.0;
        for (uint32_t c = 0; c < channels; ++c) {
            noise = noise * 1103515245u + 12345u;
            const double tone = std::sin(2 * 3.14159265 * (200 + 1800 * t) * t + c);
            out[i * channels + c] =
                static_cast<int16_t>(12000 * tone + static_cast<int>((noise >> 16) % 200) - 100);
        }
    }
    return out;
}

}  // namespace

// Standard blocks decode to exactly their sample count and follow the encoder's input within
// the codec's error.
TEST(adpcmDecode, StandardBlocksFollowTheEncodedSignal) {
    const struct {
        uint32_t channels, blockBytes, values;
    } layouts[] = {{1, 512, 1017}, {2, 1024, 2034}};
    for (const auto& l : layouts) {
        const std::vector<int16_t> input = sweep(l.values / l.channels * 3, l.channels);
        const elAdpcmData encoded = elEncodeImaAdpcm(input.data(), input.size() / l.channels,
                                                     l.channels, l.blockBytes);
        ASSERT_EQ(encoded.samplesPerBlock, l.values);
        ASSERT_EQ(encoded.blocks, 3u);
        std::vector<int16_t> decoded(l.values * 3 + 16, 0x5A5A);
        const adpcmBlockParams layout{l.blockBytes, l.values, l.channels};
        for (uint32_t b = 0; b < 3; ++b) {
            EXPECT_EQ(adpcmDecodeBlock(encoded.bytes.data() + b * l.blockBytes,
                                       decoded.data() + b * l.values, layout),
                      l.values);
        }
        EXPECT_EQ(decoded[l.values * 3], 0x5A5A) << "nothing written past the blocks";
        double error = 0.0;
        double signal = 0.0;
        for (size_t i = 0; i < input.size(); ++i) {
            const double d = decoded[i] - input[i];
            error += d * d;
            signal += static_cast<double>(input[i]) * input[i];
        }
        EXPECT_GT(10 * std::log10(signal / error), 20.0) << l.channels << " channels";
        for (uint32_t b = 0; b < 3; ++b) {
            for (uint32_t c = 0; c < l.channels; ++c) {
                const size_t first = b * l.values + c;
                EXPECT_EQ(decoded[first], input[first]) << "a block starts with its exact sample";
            }
        }
    }
}

TEST(adpcmDecode, OddHeadersAndLayoutsStayInBounds) {
    std::vector<uint8_t> block(64, 0x77);
    block[0] = 0x10;
    block[1] = 0x00;
    block[2] = 200;  // step index beyond the table
    std::vector<int16_t> out(300, 0);
    EXPECT_EQ(adpcmDecodeBlock(block.data(), out.data(), {64, 121, 1}), 121u);
    EXPECT_EQ(out[0], 16);
    // A layout claiming more values than the block holds decodes what is there.
    EXPECT_EQ(adpcmDecodeBlock(block.data(), out.data(), {64, 1017, 1}), 121u);
    EXPECT_EQ(adpcmDecodeBlock(block.data(), out.data(), {64, 1000, 2}), 2u + 7 * 16);
    EXPECT_EQ(adpcmDecodeBlock(block.data(), out.data(), {64, 100, 3}), 0u);
    EXPECT_EQ(adpcmDecodeBlock(block.data(), out.data(), {2, 100, 1}), 0u);
}

// Blocks decoded by hand with the standard IMA step and index tables, independent of our
// encoder: a mistake in nibble order, stereo grouping, header layout or the tables that the
// encoder shared would still be caught here.
TEST(adpcmDecode, KnownBlocksDecodeToTheirHandComputedValues) {
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        uint32_t channels;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        // Left: predictor 256, index 0; nibbles 3,7 8,0 4,F 1,2 (low nibble first). The first
        // is 3 at step 7: 7>>3 + 7>>1 + 7>>2 = 4, so 260, index 0-1 kept at 0; then 7 at step 7:
        // 0+7+3+1 = 11, so 271, index 8. Right: predictor -1000, index 20 (step 50); nibbles
        // C,0 A,9 6,5 1,E; the first is C (sign and 4): -(50>>3 + 50) = -56, so -1056. The
        // two channels' values alternate after the two header samples.
        {"stereo, one group of eight nibbles each",
         {0x00, 0x01, 0x00, 0x00, 0x18, 0xFC, 0x14, 0x00,  // headers: left, right
          0x73, 0x08, 0xF4, 0x21, 0x0C, 0x9A, 0x56, 0xE1},  // 4 bytes left, 4 bytes right
         2,
         {256, -1000, 260, -1056, 271, -1049, 269, -1082, 270, -1100, 284, -1028, 254, -918, 266,
          -875, 284, -1048}},
        // Predictor -32700, index 60 (step 2272); nibbles F,F 7,7 0,3 7,7: clamped at -32768
        // twice, then up by 19578 and 41971 (clamped at 32767 from there), the index held at 88.
        {"mono, clamped at both ends",
         {0x44, 0x80, 60, 0x00, 0xFF, 0x77, 0x30, 0x77},
         1,
         {-32700, -32768, -32768, -13190, 28781, 32767, 32767, 32767, 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> decoded(c.expected.size() + 1, 0x5A5A);
        const adpcmBlockParams layout{static_cast<uint32_t>(c.block.size()),
                                      static_cast<uint32_t>(c.expected.size()), c.channels};
        EXPECT_EQ(adpcmDecodeBlock(c.block.data(), decoded.data(), layout), c.expected.size());
        EXPECT_EQ(decoded.back(), 0x5A5A) << "nothing written past the block";
        decoded.pop_back();
        EXPECT_EQ(decoded, c.expected);
    }
}
