#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"

// Bank entry format codes.
namespace wsAudioFormat {
constexpr uint32_t pcm16 = 0;
constexpr uint32_t pcm8 = 1;
constexpr uint32_t imaAdpcm = 2;

// The bits per sample a voice for that format asks for: 16, 8 or 4.
inline uint32_t bitsPerSample(uint32_t formatCode) {
    return formatCode == pcm16 ? 16 : (formatCode == pcm8 ? 8 : 4);
}
}  // namespace wsAudioFormat

// One sound of a loaded bank. The pointers point into the bank's memory, so a resource must not
// outlive its bank's data: whoever holds a resource also holds a use of its bank.
class wsAudioResource : public elSSPBase {
public:
    elAudioName name;  // lower-cased like every token
    uint32_t formatCode = 0;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t decodedSamples = 0;
    uint32_t dataSize = 0;
    const uint32_t* cues = nullptr;
    uint32_t cueCount = 0;
    const uint8_t* data = nullptr;
};
