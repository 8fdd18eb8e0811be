/*
 * Encodes interleaved 16-bit samples into fixed-size 4-bit IMA ADPCM blocks.
 * elAdpcmSamplesPerBlock sizes a block, and elEncodeImaAdpcm writes each block's per-channel
 * headers and nibble data, passing every sample through one Channel per channel. Channel::encode
 * moves its predictor and step index exactly as a decoder would, so both sides stay in step. Each
 * block header resets the predictor to the block's first sample but carries the step index over
 * from the end of the previous block.
 */
#include "tools/elAdpcmEncoder.h"

#include <algorithm>

namespace {

const int32_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Step index change per nibble; the sign bit is ignored, so entries 8-15 repeat entries 0-7.
const int32_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct Channel {
    int32_t predictor = 0;
    int32_t index = 0;

    // Picks the nibble nearest to the sample and moves the state as a decoder would.
    uint8_t encode(int32_t sample) {
        // Successive approximation on the magnitude: bit 4 when it reaches step, bit 2 when the
        // rest reaches step/2, bit 1 for step/4. Example: step 16 and difference -30 give sign 8,
        // then 4 (rest 14), 2 (rest 6) and 1, so nibble 15.
        int32_t step = kStepTable[index];
        int32_t difference = sample - predictor;
        uint8_t nibble = 0;
        if (difference < 0) {
            nibble = 8;
            difference = -difference;
        }
        for (uint8_t bit = 4; bit != 0; bit >>= 1) {
            if (difference >= step) {
                nibble |= bit;
                difference -= step;
            }
            step >>= 1;
        }
        // The delta is rebuilt from the nibble, with the step/8 rounding term, not taken from the
        // remainder, so the predictor equals what a decoder reconstructs; nibble 15 at step 16
        // gives 2 + 16 + 8 + 4 = 30.
        step = kStepTable[index];
        int32_t delta = step >> 3;
        if (nibble & 4) delta += step;
        if (nibble & 2) delta += step >> 1;
        if (nibble & 1) delta += step >> 2;
        predictor = std::clamp(predictor + ((nibble & 8) ? -delta : delta), -32768, 32767);
        index = std::clamp(index + kIndexTable[nibble], 0, 88);
        return nibble;
    }
};

}  // namespace

// Mono: 256 bytes hold the header sample plus 252 x 2 = 505. Stereo: two headers hold one sample
// each and the data comes in 8-byte groups of 16 values, so 256 bytes give 31 x 16 + 2 = 498.
uint32_t elAdpcmSamplesPerBlock(uint32_t blockBytes, uint32_t channels) {
    if (channels == 1 && blockBytes >= 8) return (blockBytes - 4) * 2 + 1;
    if (channels == 2 && blockBytes >= 16) return (blockBytes - 8) / 8 * 16 + 2;
    return 0;
}

elAdpcmData elEncodeImaAdpcm(const int16_t* samples, size_t frames, uint32_t channels,
                             uint32_t blockBytes) {
    elAdpcmData out;
    const uint32_t perBlock = elAdpcmSamplesPerBlock(blockBytes, channels);
    if (perBlock == 0 || blockBytes % (4 * channels) != 0 || frames == 0) return out;
    const uint32_t framesPerBlock = perBlock / channels;
    out.blockBytes = blockBytes;
    out.samplesPerBlock = perBlock;
    // Rounds up: 1000 mono frames at 505 per block take 2 blocks.
    out.blocks = static_cast<uint32_t>((frames + framesPerBlock - 1) / framesPerBlock);
    out.bytes.assign(size_t{out.blocks} * blockBytes, 0);
    // Frames past the end read the last frame, padding the final block.
    auto sampleAt = [&](size_t frame, uint32_t c) {
        return static_cast<int32_t>(samples[std::min(frame, frames - 1) * channels + c]);
    };
    Channel state[2];
    for (uint32_t b = 0; b < out.blocks; ++b) {
        uint8_t* block = out.bytes.data() + size_t{b} * blockBytes;
        const size_t first = size_t{b} * framesPerBlock;
        for (uint32_t c = 0; c < channels; ++c) {
            const int32_t head = sampleAt(first, c);
            // Header: the first sample low byte first, then the step index; the fourth byte stays
            // zero from the assign.
            block[4 * c] = static_cast<uint8_t>(head & 0xFF);
            block[4 * c + 1] = static_cast<uint8_t>((head >> 8) & 0xFF);
            block[4 * c + 2] = static_cast<uint8_t>(state[c].index);
            state[c].predictor = head;
        }
        uint8_t* data = block + 4 * channels;
        if (channels == 1) {
            // For mono, framesPerBlock is odd, so the samples after the header pair up exactly
            // into bytes, low nibble first.
            for (uint32_t i = 0; i + 1 < framesPerBlock; i += 2) {
                const uint8_t low = state[0].encode(sampleAt(first + 1 + i, 0));
                const uint8_t high = state[0].encode(sampleAt(first + 2 + i, 0));
                data[i / 2] = static_cast<uint8_t>(low | (high << 4));
            }
            continue;
        }
        // Each group of 8 frames after the header takes 4 bytes of left-channel nibbles, then 4 of
        // right.
        for (uint32_t g = 0; g < (framesPerBlock - 1) / 8; ++g) {
            for (uint32_t c = 0; c < 2; ++c) {
                for (uint32_t k = 0; k < 8; k += 2) {
                    const size_t frame = first + 1 + size_t{g} * 8 + k;
                    const uint8_t low = state[c].encode(sampleAt(frame, c));
                    const uint8_t high = state[c].encode(sampleAt(frame + 1, c));
                    data[8 * g + 4 * c + k / 2] = static_cast<uint8_t>(low | (high << 4));
                }
            }
        }
    }
    return out;
}
