#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/kernel/pfResult.h"

// The reverb's settings. Delays are milliseconds, gains decibels, the decay time seconds; the
// mix is the wet share in percent. This reverb reads the mix, both delays, the late diffusion,
// the room filter (frequency, main and high-frequency gains), the reverb gain, the decay time
// and the room size; the other fields are kept as given.
struct pfReverbParameters {
    float wetDryMix = 100.0f;
    uint32_t reflectionsDelay = 5;
    uint8_t reverbDelay = 5;
    uint8_t rearDelay = 5;
    uint8_t positionLeft = 6;
    uint8_t positionRight = 6;
    uint8_t positionMatrixLeft = 27;
    uint8_t positionMatrixRight = 27;
    uint8_t earlyDiffusion = 8;
    uint8_t lateDiffusion = 8;
    uint8_t lowEQGain = 8;
    uint8_t lowEQCutoff = 4;
    uint8_t highEQGain = 8;
    uint8_t highEQCutoff = 4;
    float roomFilterFreq = 5000.0f;
    float roomFilterMain = 0.0f;
    float roomFilterHF = 0.0f;
    float reflectionsGain = 0.0f;
    float reverbGain = 0.0f;
    float decayTime = 1.0f;
    float density = 100.0f;
    float roomSize = 100.0f;
};

// A small reverb for one or two channels: a pre-delay, a room filter, four parallel comb
// filters whose feedback gives the decay time, and two all-pass diffusers, mixed with the dry
// signal. Reference counted; a voice whose effect chain holds it takes a reference. The voice
// that runs it guards it with its own lock.
class pfReverbEffect {
public:
    pfReverbEffect(const pfReverbEffect&) = delete;
    pfReverbEffect& operator=(const pfReverbEffect&) = delete;

    void addRef() { refCount_.fetch_add(1); }
    // The last release deletes the effect.
    void release();

    // Prepares the delay lines for a rate and 1 or 2 channels; false otherwise. Binding again at
    // the same rate and channel count only clears the lines.
    bool bind(uint32_t sampleRate, uint32_t channels);
    // Out-of-range values are clamped.
    void setParameters(const pfReverbParameters& parameters);
    const pfReverbParameters& getParameters() const { return parameters_; }

    // Frames of the bound channel count, processed in place.
    void process(float* frames, uint32_t count);
    void clear();
    // How long the output rings on after the input falls silent, in frames.
    uint32_t tailFrames() const;
    uint32_t channels() const { return channels_; }

private:
    friend pfResult pfCreateReverb(pfReverbEffect*& effect);
    pfReverbEffect() = default;
    ~pfReverbEffect() = default;

    struct DelayLine {
        uint32_t offset = 0;  // into lines_
        uint32_t length = 0;  // the delay in frames, at least 1
        uint32_t position = 0;
    };
    static constexpr int kCombs = 4;
    static constexpr int kAllPasses = 2;
    struct Channel {
        DelayLine preDelay;
        DelayLine combs[kCombs];
        DelayLine allPasses[kAllPasses];
        float combGain[kCombs] = {};
        float roomState = 0.0f;
    };

    void layOut();
    float& at(DelayLine& line) { return lines_[line.offset + line.position]; }
    static void advance(DelayLine& line) {
        if (++line.position == line.length) line.position = 0;
    }

    std::atomic<int32_t> refCount_{1};
    pfReverbParameters parameters_;
    uint32_t sampleRate_ = 0;
    uint32_t channels_ = 0;
    Channel channel_[2];
    std::vector<float> lines_;
    float wet_ = 1.0f;
    float roomCoefficient_ = 1.0f;
    float roomMain_ = 1.0f;
    float roomHighs_ = 1.0f;
    float allPassGain_ = 0.5f;
    float reverbGain_ = 1.0f;
};

// Creates a reverb with the default settings and one reference; fails only through the
// test hook.
pfResult pfCreateReverb(pfReverbEffect*& effect);
