#pragma once

#include <cstdint>

// Records shared by the audio engine stand-in: formats, buffers, voice state, filter settings
// and device details. The values of flags and limits are this mixer's own.

enum class pfWaveFormatTag : uint16_t { pcm, extensiblePcm };

// A PCM format. The mixer plays 8-bit unsigned and 16-bit signed integer samples, interleaved
// by channel, 1 to pfMaxAudioChannels channels.
struct pfWaveFormat {
    pfWaveFormatTag formatTag = pfWaveFormatTag::pcm;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t validBitsPerSample = 0;
    uint32_t channelMask = 0;
};

// Speaker bits of a channel mask. A device's output channels carry the speakers of its mask's
// set bits, lowest bit first.
namespace pfSpeakers {
constexpr uint32_t frontLeft = 0x1;
constexpr uint32_t frontRight = 0x2;
constexpr uint32_t frontCenter = 0x4;
constexpr uint32_t lowFrequency = 0x8;
constexpr uint32_t backLeft = 0x10;
constexpr uint32_t backRight = 0x20;
constexpr uint32_t sideLeft = 0x40;
constexpr uint32_t sideRight = 0x80;

// The mask a device of that many channels uses: 1 centre, 2 stereo, 4 quad, 6 5.1, 8 7.1;
// any other count gets its low bits.
uint32_t layoutFor(uint32_t channels);
}  // namespace pfSpeakers

constexpr uint32_t pfMaxAudioChannels = 8;
constexpr uint32_t pfMaxQueuedBuffers = 64;
constexpr uint32_t pfLoopInfinite = 255;
constexpr uint32_t pfMaxLoopCount = 254;
constexpr uint32_t pfMinSampleRate = 1000;
constexpr uint32_t pfMaxSampleRate = 200000;
constexpr float pfMinFrequencyRatio = 1.0f / 1024.0f;
constexpr float pfMaxFrequencyRatio = 1024.0f;

namespace pfAudioFlags {
// Buffer flag: the last buffer of a stream; the voice reports the stream's end after it.
constexpr uint32_t endOfStream = 0x1;
// Stop flag: effects ring out after the source stops.
constexpr uint32_t playTails = 0x1;
// Source-voice flag: the voice has a filter.
constexpr uint32_t useFilter = 0x1;
}  // namespace pfAudioFlags

// One buffer queued on a source voice. Positions and lengths count frames; a play length of 0
// plays to the end, a loop length of 0 loops to the end of the play region. The data must stay
// valid until the buffer has ended (or has been flushed).
struct pfAudioBuffer {
    uint32_t flags = 0;
    uint32_t audioBytes = 0;
    const uint8_t* audioData = nullptr;
    uint32_t playBegin = 0;
    uint32_t playLength = 0;
    uint32_t loopBegin = 0;
    uint32_t loopLength = 0;
    uint32_t loopCount = 0;  // 0 no loop, up to pfMaxLoopCount, or pfLoopInfinite
    void* context = nullptr;
};

struct pfVoiceState {
    void* currentBufferContext = nullptr;
    uint32_t buffersQueued = 0;  // including the one playing
    uint64_t samplesPlayed = 0;
};

enum class pfFilterType { lowPass, bandPass, highPass, notch };

// Frequency is the filter's own coefficient, 2 sin(pi f / rate), at most 1; one over Q lies in
// (0, 1.5]. A low pass at frequency 1 lets everything through.
struct pfFilterParameters {
    pfFilterType type = pfFilterType::lowPass;
    float frequency = 1.0f;
    float oneOverQ = 1.0f;
};

struct pfDeviceDetails {
    char displayName[64] = {};
    pfWaveFormat outputFormat;
};
