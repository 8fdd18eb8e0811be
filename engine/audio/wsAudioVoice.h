#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "engine/core/elPooled.h"
#include "engine/core/elVec3.h"
#include "platform/audio/pf3dAudio.h"
#include "platform/audio/pfAudioEngine.h"
#include "platform/audio/pfReverbEffect.h"
#include "platform/audio/pfSourceVoice.h"
#include "platform/audio/pfVoiceCallback.h"

// One source voice with what a sound or a music stream needs on it: its PCM format (the key by
// which the manager reuses voices), its own reverb instance that can be switched into its effect
// chain, a filter that can be switched to a low pass, and the emitter of a positional sound.
// The voice is its source voice's callback: the callbacks run on the mixing thread and only
// write the playing flag and the last finished buffer index.
//
// Buffer contexts: every queued buffer carries (generation << 28) | (index % 2^28); a buffer
// that ends carrying an older generation (flushed or superseded) does not count as finished.
class wsAudioVoice final : public pfVoiceCallback, public elPooled<wsAudioVoice, 496> {
public:
    static constexpr float kMaxFrequencyRatio = 11.0f;
    static constexpr uint32_t kMaxMatrix = pfMaxAudioChannels * pfMaxAudioChannels;
    static constexpr float kNoPitch = std::numeric_limits<float>::quiet_NaN();

    wsAudioVoice() = default;
    // Destroys the source voice and releases the reverb.
    ~wsAudioVoice() override;

    void onVoiceProcessingPassStart(uint32_t) override {}
    void onVoiceProcessingPassEnd() override {}
    void onStreamEnd() override { playing.store(false); }
    void onBufferStart(void*) override {}
    void onBufferEnd(void* context) override;
    void onLoopEnd(void*) override {}
    void onVoiceError(void*, pfResult) override {}

    // Creates the source voice (with a filter, frequency ratios up to 11) and the reverb. False
    // when the engine refuses the format (silently) or the reverb cannot be made (with a
    // message); the caller then deletes the voice.
    bool create(const pfWaveFormat& format, pfAudioEngine* engine);
    // Default output matrix, frequency ratio 1, no last position or pitch; full volume on
    // every channel, so that nothing a previous owner set carries over. At every reuse.
    void reset();
    // Marks the voice playing and starts it; a voice with nothing queued stays not playing.
    void start();
    // Stops the source voice (with or without tails) and clears the playing flag.
    void stop(uint32_t flags);
    // Starts queueing anew: the next generation, the queue flushed and nothing finished yet.
    void beginGeneration();
    // The context of a buffer queued with that index in the current generation.
    void* contextFor(uint32_t index) const;
    // Sends 2^octaves as the frequency ratio when the pitch changed.
    void setPitch(float octaves);
    // The per-frame update of a playing positional sound against the manager's listeners.
    void update3d(float step, float gain, float octaves, const elVec3& position, bool teleported,
                  float minDistance, float maxDistance, float dopplerScale);
    // Only for voices of one or two channels.
    void setReverbEnabled(bool on);
    void setLowPassEnabled(bool on);

    pfWaveFormat format;
    pfSourceVoice* sourceVoice = nullptr;
    pfReverbEffect* reverbEffect = nullptr;
    bool reverbOn = false;
    bool lowPassOn = false;
    // The last positional calculation, for one emitter channel: the matrix points at
    // monoMatrix. The voice's own matrix spreads it over the source channels.
    pf3dDspSettings dsp;
    pf3dEmitter emitter;
    float monoMatrix[pfMaxAudioChannels] = {};
    float matrix[kMaxMatrix] = {};
    elVec3 lastPosition;
    // Octaves last sent; NaN while none was sent since the reset, so that any pitch, -1
    // included, is sent the first time.
    float pitch = kNoPitch;
    uint32_t matrixSize = 0;
    std::atomic<uint32_t> generation{0};
    std::atomic<bool> playing{false};
    std::atomic<uint32_t> lastFinished{0};

private:
    void placeEmitter(const pf3dListener& listener, const elVec3& position, float minDistance,
                      float maxDistance);
    void applyMatrix(const float* mono);
};
