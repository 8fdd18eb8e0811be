#pragma once

#include <cstdint>

// The layout of 4-bit IMA ADPCM blocks as Microsoft's IMA ADPCM wave format stores them: per
// channel a 4-byte header (first sample as s16, step index, one unused byte), then the nibbles,
// low nibble first; stereo data alternates 4 bytes of the left and 4 of the right channel.
struct adpcmBlockParams {
    uint32_t blockBytes = 0;       // the size of one encoded block
    uint32_t samplesPerBlock = 0;  // 16-bit values one block yields, all channels together
    uint32_t channels = 0;         // 1 or 2
};

// The standard's step table and step-index adjustments.
extern const int16_t kAdpcmStepTable[89];
extern const int8_t kAdpcmIndexTable[16];

// Decodes one block. Writes at most samplesPerBlock values and reads at most blockBytes bytes
// (so odd layouts decode short instead of overrunning); a header step index above 88 counts as
// 88. Returns the number of values written; 0 for a channel count other than 1 or 2.
uint32_t adpcmDecodeBlock(const uint8_t* source, int16_t* destination,
                          const adpcmBlockParams& layout);

// One decoder step: the new predictor for a nibble, with predictor and step index updated.
int16_t adpcmDecodeNibble(uint8_t nibble, int32_t& predictor, int32_t& stepIndex);
