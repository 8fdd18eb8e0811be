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
