#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/pfAudioTypes.h"
#include "platform/audio/pfReverbEffect.h"
#include "platform/audio/pfVoiceCallback.h"

class pfAudioEngine;
class pfMasteringVoice;

// One effect of a chain. This mixer's only effect is the reverb; its output channel count must
// equal the voice's channel count.
struct pfEffectDescriptor {
    pfReverbEffect* effect = nullptr;
    bool initialState = true;
    uint32_t outputChannels = 0;
};

// At most one effect.
struct pfEffectChain {
    uint32_t effectCount = 0;
    const pfEffectDescriptor* descriptors = nullptr;
};

// A voice that plays a queue of PCM buffers into the mastering voice: resampled by its format's
// rate and frequency ratio, filtered, through its effect, scaled by its volume and per-channel
// volumes, and spread over the outputs by its output matrix.
//
// Every operation may be called from any thread; the voice's lock guards its state against the
// mixing thread. Callbacks run on the mixing thread outside that lock.
class pfSourceVoice {
public:
    pfSourceVoice(const pfSourceVoice&) = delete;
    pfSourceVoice& operator=(const pfSourceVoice&) = delete;

    pfResult start(uint32_t flags = 0);
    // Keeps the queue and the position; with pfAudioFlags::playTails the effect rings out.
    pfResult stop(uint32_t flags = 0);
    // Fails when the queue is full, or when the data, its size or its regions do not fit the
    // voice's format.
    pfResult submitSourceBuffer(const pfAudioBuffer& buffer);
    // Removes every queued buffer, except the one playing when the voice is started; each removed
    // buffer is reported ended at the next mixing pass.
    pfResult flushSourceBuffers();
    void getState(pfVoiceState& state) const;

    pfResult setVolume(float volume);
    float getVolume() const;
    // Clamped to [pfMinFrequencyRatio, the voice's maximum].
    pfResult setFrequencyRatio(float ratio);
    float getFrequencyRatio() const;
    // How many times setFrequencyRatio was called.
    uint32_t frequencyRatioCalls() const;
    // Levels are destination-major: levels[d * sourceChannels + s]. The destination is the
    // mastering voice (null names it too); the channel counts must be the voice's and the
    // mastering voice's.
    pfResult setOutputMatrix(const pfMasteringVoice* destination, uint32_t sourceChannels,
                             uint32_t destinationChannels, const float* levels);
    void getOutputMatrix(uint32_t sourceChannels, uint32_t destinationChannels,
                         float* levels) const;
    pfResult setChannelVolumes(uint32_t channels, const float* volumes);
    void getChannelVolumes(uint32_t channels, float* volumes) const;
    // Needs a voice created with pfAudioFlags::useFilter.
    pfResult setFilterParameters(const pfFilterParameters& parameters);
    void getFilterParameters(pfFilterParameters& parameters) const;
    // Null or an empty chain removes the effects.
    pfResult setEffectChain(const pfEffectChain* chain);
    pfResult setEffectParameters(uint32_t effectIndex, const pfReverbParameters& parameters);
    uint32_t getEffectCount() const;

    // Waits for a mixing pass in progress, then frees the voice.
    void destroyVoice();

    const pfWaveFormat& format() const { return format_; }
    uint32_t outputChannels() const { return outputChannels_; }

private:
    friend class pfAudioEngine;

    enum class EventKind : uint8_t {
        passStart,
        passEnd,
        streamEnd,
        bufferStart,
        bufferEnd,
        loopEnd
    };
    struct Event {
        EventKind kind;
        void* context;
    };
    using EventList = std::vector<Event>;

    struct Queued {
        pfAudioBuffer buffer;
        uint32_t playEnd = 0;
        uint32_t loopBegin = 0;
        uint32_t loopEnd = 0;
        uint32_t loopsLeft = 0;  // pfLoopInfinite never counts down
        uint32_t position = 0;   // frames already taken into the current segment
        bool begun = false;
    };

    pfSourceVoice(pfAudioEngine* engine, const pfWaveFormat& format, uint32_t flags,
                  float maxFrequencyRatio, pfVoiceCallback* callback, uint32_t outputChannels,
                  uint32_t outputRate);
    ~pfSourceVoice();

    // The mixing thread's work for one pass: adds the voice's frames to accumulator
    // (outputChannels interleaved) and appends its events.
    void mix(float* accumulator, uint32_t frames, float* scratch, EventList& events);
    pfVoiceCallback* callback() const { return callback_; }

    bool beginSegment(EventList& events);
    template <int Bits, int Channels>
    bool nextFrame(float* frame, EventList& events);
    template <int Bits, int Channels>
    bool resample(float* out, uint32_t frames, EventList& events);
    bool produce(float* out, uint32_t frames, EventList& events);
    void filter(float* frames, uint32_t count);
    void accumulate(const float* frames, uint32_t count, float* accumulator) const;
    void removeQueued(uint32_t keep);
    void updateStep();
    void setDefaultMatrix();
    bool effectActive() const;

    pfAudioEngine* engine_;
    const pfWaveFormat format_;
    const uint32_t flags_;
    const float maxFrequencyRatio_;
    pfVoiceCallback* const callback_;
    const uint32_t outputChannels_;
    const uint32_t outputRate_;

    mutable std::mutex mutex_;
    bool started_ = false;
    uint32_t tailFrames_ = 0;

    Queued queue_[pfMaxQueuedBuffers];
    uint32_t head_ = 0;
    uint32_t count_ = 0;
    const uint8_t* segmentData_ = nullptr;
    uint32_t segmentLeft_ = 0;
    uint64_t samplesPlayed_ = 0;
    EventList pendingEvents_;

    float volume_ = 1.0f;
    float frequencyRatio_ = 1.0f;
    uint32_t frequencyRatioCalls_ = 0;
    float step_ = 1.0f;
    float channelVolumes_[pfMaxAudioChannels];
    float matrix_[pfMaxAudioChannels * pfMaxAudioChannels] = {};

    pfFilterParameters filter_;
    float filterLow_[pfMaxAudioChannels] = {};
    float filterBand_[pfMaxAudioChannels] = {};

    pfReverbEffect* effect_ = nullptr;
    bool effectEnabled_ = false;

    // The resampler interpolates between frame a and the next frame b.
    float a_[pfMaxAudioChannels] = {};
    float b_[pfMaxAudioChannels] = {};
    float frac_ = 0.0f;
    bool primed_ = false;
    bool haveA_ = false;
    bool haveB_ = false;
};
