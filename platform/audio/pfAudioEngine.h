#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/pfAudioBackend.h"
#include "platform/audio/pfAudioTypes.h"
#include "platform/audio/pfSourceVoice.h"

class pfAudioEngine;

// The engine's one output voice: the device's format and a final volume.
class pfMasteringVoice {
public:
    pfMasteringVoice(const pfMasteringVoice&) = delete;
    pfMasteringVoice& operator=(const pfMasteringVoice&) = delete;

    uint32_t channels() const { return channels_; }
    uint32_t sampleRate() const { return sampleRate_; }
    pfResult setVolume(float volume);
    float getVolume() const;
    // Closes the output.
    void destroyVoice();

private:
    friend class pfAudioEngine;
    pfMasteringVoice(pfAudioEngine* engine, uint32_t channels, uint32_t sampleRate)
        : engine_(engine), channels_(channels), sampleRate_(sampleRate) {}

    pfAudioEngine* engine_;
    const uint32_t channels_;
    const uint32_t sampleRate_;
    std::atomic<float> volume_{1.0f};
};

// The software mixer: one mastering voice and any number of source voices, mixed in passes
// of at most kPassFrames frames. The backend pulls render() on its own thread; the source
// voices' callbacks run there.
//
// The engine lives until it has been released and its last voice destroyed, so a voice that
// outlives the release stays safe to call.
class pfAudioEngine {
public:
    static constexpr uint32_t kPassFrames = 256;

    // The engine over a new backend (pfAudioBackend::make).
    static pfResult create(pfAudioEngine*& engine);
    // Closes the output and drops the creator's hold.
    void release();

    // Channels or rate 0 take the device's own. Only device 0 exists and only one mastering
    // voice at a time.
    pfResult createMasteringVoice(pfMasteringVoice*& voice, uint32_t channels,
                                  uint32_t sampleRate, uint32_t flags, uint32_t deviceIndex,
                                  const pfEffectChain* chain);
    // Needs a mastering voice; fails for formats the mixer does not play (see pfWaveFormat).
    pfResult createSourceVoice(pfSourceVoice*& voice, const pfWaveFormat& format, uint32_t flags,
                               float maxFrequencyRatio, pfVoiceCallback* callback,
                               const pfEffectChain* chain);
    pfResult getDeviceCount(uint32_t& count);
    pfResult getDeviceDetails(uint32_t index, pfDeviceDetails& details);

    // Mixes frames of output, interleaved in the mastering voice's channels, clamped to
    // [-1, 1]. Writes nothing without a mastering voice (no backend pulls then).
    void render(float* out, uint32_t frames);

    pfAudioBackend* backend() const { return backend_.get(); }
    uint32_t sourceVoiceCount() const;

private:
    friend class pfSourceVoice;
    friend class pfMasteringVoice;

    explicit pfAudioEngine(std::unique_ptr<pfAudioBackend> backend);
    ~pfAudioEngine();

    void destroySourceVoice(pfSourceVoice* voice);
    void destroyMasteringVoice();
    void addHold() { holds_.fetch_add(1); }
    void dropHold();
    void dispatch(pfSourceVoice* voice);

    std::unique_ptr<pfAudioBackend> backend_;
    std::atomic<int32_t> holds_{1};
    bool released_ = false;

    // Held for a whole mixing pass, and to change the voice lists.
    mutable std::mutex mixMutex_;
    pfMasteringVoice* master_ = nullptr;
    std::vector<pfSourceVoice*> voices_;
    std::vector<float> accumulator_;
    std::vector<float> scratch_;
    pfSourceVoice::EventList events_;
};
