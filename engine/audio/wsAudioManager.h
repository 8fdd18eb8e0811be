#pragma once

#include <atomic>
#include <cstdint>

#include "engine/audio/elAudioManager.h"
#include "engine/audio/wsAdpcm.h"
#include "engine/audio/wsWaveBatchTable.h"
#include "engine/audio/wsWorkerThread.h"
#include "engine/core/elSpinLock.h"
#include "engine/core/vectorfast.h"
#include "platform/audio/pf3dAudio.h"
#include "platform/audio/pfAudioEngine.h"
#include "platform/audio/pfReverbEffect.h"

class wsAudioObject;
class wsAudioVoice;

// The audio manager over the mixing engine: the engine and its mastering voice, the 3D audio
// instance, up to four listeners, 32 volume categories with linear fades, the registered sound
// and music objects, the one-shot sounds, the idle voices kept for reuse by format, the banks,
// the ADPCM decode worker with its buffers, and the reverb and low-pass switches.
//
// Created once on the game thread, initialised after the data packs are mounted, updated once
// per frame, shut down (never destroyed) as the game ends. A failed start-up leaves the game
// silent: no engine, so no sound or music gets a voice. Everything runs on the game thread; the
// music streaming threads read the category volumes and switches, which are atomic for that.
class wsAudioManager final : public elAudioManager {
public:
    static constexpr uint32_t kMaxListeners = 4;
    static constexpr uint32_t kCategories = 32;
    static constexpr uint32_t kDecodeBuffers = 32;
    static constexpr uint32_t kDecodeBufferBytes = 32776;
    static constexpr uint32_t kDecodeBufferSamples = 16384;

    // A job of the decode worker: blocks of ADPCM data into 16-bit samples.
    struct WorkItem {
        uint32_t ticket = 0;
        bool cancelled = false;
        bool notify = false;
        const uint8_t* source = nullptr;
        uint32_t blockCount = 0;
        int16_t* destination = nullptr;
        const adpcmBlockParams* layout = nullptr;
    };
    static void adpcmDecodeProc(WorkItem& job, wsWorkerThreadResponse& response);
    using DecodeWorker = wsWorkerThread<WorkItem, wsWorkerThreadResponse, &adpcmDecodeProc>;

    // Whether the game window is the foreground window; audio pauses while it is not. Without
    // a test the game always counts as in front.
    using ForegroundTest = bool (*)();

    // Makes the manager when there is none; a second call does nothing.
    static wsAudioManager* create();
    // The manager, or null before create.
    static wsAudioManager* get() { return static_cast<wsAudioManager*>(getInstance()); }

    wsAudioManager();
    // Shuts down and unpublishes; in the game it never runs.
    ~wsAudioManager() override;

    // Opens the engine, the output, the 3D instance and the decode worker. On failure one
    // message box names the failed call and the game runs silent.
    bool init();
    void update(int32_t frames, float frameTime);
    // Closes every registered sound and music (silent from then on, each without its voice),
    // then releases everything init made. The game thread runs it as the game ends.
    void shutdown();

    elSSP<elAudio>& createSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional,
                                uint32_t mask) override;
    elSSP<elMusic>& createMusic(elSSP<elMusic>& out, const elAudioName& name, bool streamed,
                                int32_t positional, uint32_t mask) override;
    elSSP<elAudio>& playSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional,
                              float volume, float pitch, const elVec3* position,
                              uint32_t mask) override;
    void setListenerCount(uint32_t count) override;
    uint32_t getListenerCount() override { return listenerCount_; }
    void setListenerTransform(uint32_t index, const elMatrix34& transform) override;
    float findNearestListener(const elVec3& position, uint32_t* index) override;
    void prepareAll() override;
    void preloadSound(elAudioName name) override;
    void loadWaveBatch(const elAudioName& batch) override;
    void releaseAll() override;
    void unloadSound(elAudioName name) override;
    void setCategoryVolume(uint32_t index, float volume) override;
    void setCategoryVolumes(uint32_t mask, float volume) override;
    float getCategoryVolume(uint32_t index) override;
    void setCategoryPitch(uint32_t mask, float octaves) override;
    void fadeCategoryVolume(uint32_t mask, float target, float seconds) override;
    void playCategories(uint32_t mask) override;
    void pauseCategories(uint32_t mask) override;
    void stopCategories(uint32_t mask) override;
    void setReverb(bool enabled, float wetLevel, uint32_t mask) override;
    void setLowPass(int32_t mode, uint32_t mask) override;
    void teleportSounds() override;
    void enableReverb(bool enabled) override { reverbMaster_.store(enabled); }
    wsWaveBatchTable* getWaveBatchTable() override { return &wsWaveBatchTable::get(); }

    // Sounds and music objects register themselves for their whole life.
    bool registerObject(wsAudioObject* object);
    void unregisterObject(wsAudioObject* object);
    // An idle voice of exactly that format, or a new one; null without an engine or when the
    // engine refuses the format.
    wsAudioVoice* acquireSourceVoice(uint32_t sampleRate, uint32_t bitsPerSample,
                                     uint32_t channels);
    // Stops the voice, drops its queue and keeps it for reuse.
    void releaseSourceVoice(wsAudioVoice* voice);
    // Drops every one-shot that is no longer playing.
    void reapSounds();
    // "audio/<directory>/audio.wavebatch" for "<directory>/<sound>", "audio/audio.wavebatch"
    // for a name without '/'; the sound's name inside its bank is the part after the last '/'.
    static elAudioName waveBatchNameOf(const elAudioName& name);
    static elAudioName soundNameOf(const elAudioName& name);
    wsWaveBatchHandle acquireWaveBatch(const elAudioName& path);
    void purgeWaveBatches();
    // A decode buffer (kDecodeBufferSamples samples) or null when all are out.
    int16_t* popDecodeBuffer(uint32_t& capacity);
    void pushDecodeBuffer(int16_t* buffer);

    void setForegroundTest(ForegroundTest test) { foregroundTest_ = test; }
    void setMute(bool mute) { mute_.store(mute); }
    bool isMuted() const { return mute_.load(); }
    bool isPausedByFocus() const { return pausedByFocus_; }
    float categoryProduct(uint32_t mask) const;
    bool reverbWanted(uint32_t categories) const;
    bool lowPassWanted(uint32_t categories) const;
    pfReverbParameters reverbParameters() const;

    pfAudioEngine* engine() const { return engine_; }
    uint32_t outputChannels() const { return outputChannels_; }
    float distanceScale() const { return distanceScale_; }
    const pf3dAudioHandle& x3dInstance() const { return x3dInstance_; }
    const pf3dListener& listenerRecord(uint32_t index) const { return listenerRecords_[index]; }
    const elMatrix34& listenerTransform(uint32_t index) const { return listenerTransforms_[index]; }
    const vectorfast<wsAudioObject*>& registeredObjects() const { return registered_; }
    const vectorfast<elSSP<elAudio>>& oneShots() const { return oneShots_; }
    size_t freeVoiceCount() const { return freeVoices_.size(); }
    size_t decodeBufferCount() const { return decodeBuffers_.size(); }
    DecodeWorker& decodeWorker() { return decodeWorker_; }

private:
    void fail(const char* what, pfResult result);
    void rebuildListeners(float step);
    void advanceFades(float step);
    void deleteFreeVoices();
    void warmUpEngine();

    float distanceScale_ = 1.0f;
    elMatrix34 listenerTransforms_[kMaxListeners];
    elVec3 lastListenerPositions_[kMaxListeners];
    uint32_t listenerCount_ = 0;
    vectorfast<wsWaveBatchHandle> heldBatches_;
    vectorfast<wsAudioObject*> registered_;
    vectorfast<elSSP<elAudio>> oneShots_;
    pf3dAudioHandle x3dInstance_;
    pfAudioEngine* engine_ = nullptr;
    pfMasteringVoice* masteringVoice_ = nullptr;
    vectorfast<wsAudioVoice*> freeVoices_;
    pf3dListener listenerRecords_[kMaxListeners];
    pf3dCone listenerCone_;
    bool pausedByFocus_ = false;
    uint32_t outputChannels_ = 0;
    std::atomic<bool> mute_{false};
    std::atomic<bool> reverbOn_{false};
    std::atomic<bool> lowPassOn_{false};
    std::atomic<bool> reverbMaster_{true};
    std::atomic<uint32_t> reverbCategories_{0};
    std::atomic<uint32_t> lowPassCategories_{0};
    mutable elSpinLock reverbLock_;  // the parameters are copied out by the streaming threads
    pfReverbParameters reverbParameters_;
    std::atomic<float> categoryVolume_[kCategories];
    float fadeStart_[kCategories] = {};
    float fadeTarget_[kCategories] = {};
    float fadeDuration_[kCategories] = {};
    float fadeElapsed_[kCategories] = {};
    DecodeWorker decodeWorker_;
    vectorfast<int16_t*> decodeBuffers_;
    ForegroundTest foregroundTest_ = nullptr;
};
