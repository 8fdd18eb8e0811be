/*
 * Decodes 4-bit IMA ADPCM blocks into 16-bit samples. adpcmDecodeBlock checks the layout and reads
 * each channel's header into a ChannelState. It writes each header's predictor as that channel's
 * first value, then passes the nibbles through adpcmDecodeNibble, which updates that channel's
 * predictor and step index in place. Mono reads each byte low nibble first; stereo walks 8-byte
 * groups and writes left and right values alternately.
 */
#include "engine/audio/wsAdpcm.h"

#include <algorithm>

const int16_t kAdpcmStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t kAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

namespace {

struct ChannelState {
    int32_t predictor = 0;
    int32_t stepIndex = 0;
};

// The predictor is sign-extended from a little-endian s16, and the step index is capped at 88 so
// table lookups stay in range; the fourth header byte is ignored.
ChannelState readHeader(const uint8_t* header) {
    ChannelState state;
    state.predictor = static_cast<int16_t>(header[0] | (header[1] << 8));
    state.stepIndex = std::min<int32_t>(header[2], 88);
    return state;
}

}  // namespace

int16_t adpcmDecodeNibble(uint8_t nibble, int32_t& predictor, int32_t& stepIndex) {
    const int32_t step = kAdpcmStepTable[stepIndex];
    // Builds the difference from step/8 plus step, step/2 and step/4 for nibble bits 4, 2 and 1.
    // For example, step 16 with nibble 5 gives 2 + 16 + 4 = 22; bit 8 makes it negative.
    int32_t difference = step >> 3;
    if (nibble & 4) difference += step;
    if (nibble & 2) difference += step >> 1;
    if (nibble & 1) difference += step >> 2;
    if (nibble & 8) difference = -difference;
    // Clamping keeps the predictor inside s16, so the cast on return cannot wrap.
    predictor = std::clamp(predictor + difference, -32768, 32767);
    stepIndex = std::clamp(stepIndex + kAdpcmIndexTable[nibble & 15], 0, 88);
    return static_cast<int16_t>(predictor);
}

uint32_t adpcmDecodeBlock(const uint8_t* source, int16_t* destination,
                          const adpcmBlockParams& layout) {
    const uint32_t channels = layout.channels;
    const uint32_t limit = layout.samplesPerBlock;
    if ((channels != 1 && channels != 2) || layout.blockBytes < 4 * channels || limit < channels) {
        return 0;
    }
    ChannelState state[2];
    uint32_t written = 0;
    for (uint32_t c = 0; c < channels; ++c) {
        state[c] = readHeader(source + 4 * c);
        // The header sample counts toward samplesPerBlock. With a limit of 4, mono writes the
        // header and then stops after 3 nibbles.
        destination[written++] = static_cast<int16_t>(state[c].predictor);
    }
    const uint8_t* data = source + 4 * channels;
    const uint32_t dataBytes = layout.blockBytes - 4 * channels;
    if (channels == 1) {
        const uint32_t bytes = std::min(limit / 2, dataBytes);
        for (uint32_t i = 0; i < bytes && written < limit; ++i) {
            destination[written++] =
                adpcmDecodeNibble(data[i] & 15, state[0].predictor, state[0].stepIndex);
            if (written < limit) {
                destination[written++] =
                    adpcmDecodeNibble(data[i] >> 4, state[0].predictor, state[0].stepIndex);
            }
        }
        return written;
    }
    // Each 8-byte group gives 16 values, 8 per channel. For example, blockBytes 2048 leaves 2040
    // data bytes, which is 255 groups; with a limit of 4082 that is 2 + 255 × 16 = 4082 values.
    const uint32_t groups = std::min(limit / 16, dataBytes / 8);
    // The written + 16 check allows for the two header values already written.
    for (uint32_t g = 0; g < groups && written + 16 <= limit; ++g) {
        const uint8_t* group = data + 8 * g;
        for (uint32_t k = 0; k < 8; ++k) {
            for (uint32_t c = 0; c < 2; ++c) {
                // For each k, the byte comes from the channel's 4-byte half and the nibble from
                // the low or high half by k's parity, so the output alternates left and right.
                const uint8_t byte = group[4 * c + k / 2];
                const uint8_t nibble = (k % 2 == 0) ? (byte & 15) : (byte >> 4);
                destination[written++] =
                    adpcmDecodeNibble(nibble, state[c].predictor, state[c].stepIndex);
            }
        }
    }
    return written;
}
