#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 4-bit IMA ADPCM in the block layout of Microsoft's IMA ADPCM wave format: per channel a 4-byte
// header (first sample, step index, a zero byte), then nibbles low first; stereo data alternates
// 4 bytes of the left and 4 of the right channel. The encoder keeps its own copy of the
// standard's tables and decoder arithmetic, so that the engine's decoder is checked against an
// independent implementation.
struct elAdpcmData {
    std::vector<uint8_t> bytes;
    uint32_t blockBytes = 0;
    uint32_t samplesPerBlock = 0;  // 16-bit values per block, all channels together
    uint32_t blocks = 0;
};

// Values one block of that size holds: mono (bytes - 4) x 2 + 1, stereo
// (bytes - 8) / 8 x 16 + 2. 0 for other channel counts or blocks too small.
uint32_t elAdpcmSamplesPerBlock(uint32_t blockBytes, uint32_t channels);

// Encodes interleaved 16-bit samples of 1 or 2 channels into whole blocks of blockBytes (a
// multiple of 4 x channels, at least 8 x channels); the last block repeats the last frame.
// Empty for bad arguments.
elAdpcmData elEncodeImaAdpcm(const int16_t* samples, size_t frames, uint32_t channels,
                             uint32_t blockBytes);
