#pragma once

#include <cstdint>

#include "engine/audio/elAudio.h"
#include "engine/audio/elMusic.h"
#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elSingleton.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"

class wsWaveBatchTable;

// The process's audio service, reached through the singleton pointer. Names are audio-name
// tokens: a directory, a slash and a sound's name select that sound in the bank
// "audio/<directory>/audio.wavebatch"; a name without a slash lives in "audio/audio.wavebatch".
// Masks are category masks: bit i is volume category i (0 to 31). Game thread only.
class elAudioManager : public elSingleton<elAudioManager> {
public:
    ~elAudioManager() override = default;

    // A new stopped sound; the caller holds the only reference.
    virtual elSSP<elAudio>& createSound(elSSP<elAudio>& out, const elAudioName& name,
                                        int32_t positional, uint32_t mask) = 0;
    // New stopped music, "audio/<name>.ogg", streamed from the data folder or read whole.
    virtual elSSP<elMusic>& createMusic(elSSP<elMusic>& out, const elAudioName& name,
                                        bool streamed, int32_t positional, uint32_t mask) = 0;
    // A sound told to play and kept alive until it stops; the caller may drop it at once.
    virtual elSSP<elAudio>& playSound(elSSP<elAudio>& out, const elAudioName& name,
                                      int32_t positional, float volume, float pitch,
                                      const elVec3* position, uint32_t mask) = 0;
    // At most 4 listeners; more count as 4.
    virtual void setListenerCount(uint32_t count) = 0;
    virtual uint32_t getListenerCount() = 0;
    // Row 1 is the up axis, row 2 the front, the translation the position. Index 0 to 3.
    virtual void setListenerTransform(uint32_t index, const elMatrix34& transform) = 0;
    // The squared distance to the nearest listener (3.4028235e38 with none) and its index.
    virtual float findNearestListener(const elVec3& position, uint32_t* index) = 0;
    virtual void prepareAll() = 0;
    // Loads the bank of the sound; it stays loaded until a purge.
    virtual void preloadSound(elAudioName name) = 0;
    // Loads "audio/<batch>/audio.wavebatch" and keeps it for the manager's life.
    virtual void loadWaveBatch(const elAudioName& batch) = 0;
    // Drops the one-shots, deletes the idle voices and unloads every bank nobody uses.
    virtual void releaseAll() = 0;
    virtual void unloadSound(elAudioName name) = 0;
    virtual void setCategoryVolume(uint32_t index, float volume) = 0;
    virtual void setCategoryVolumes(uint32_t mask, float volume) = 0;
    virtual float getCategoryVolume(uint32_t index) = 0;
    virtual void setCategoryPitch(uint32_t mask, float octaves) = 0;
    // Linear fade of each category of the mask (all with mask 0); at once for seconds <= 0.
    virtual void fadeCategoryVolume(uint32_t mask, float target, float seconds) = 0;
    virtual void playCategories(uint32_t mask) = 0;
    virtual void pauseCategories(uint32_t mask) = 0;
    virtual void stopCategories(uint32_t mask) = 0;
    virtual void setReverb(bool enabled, float wetLevel, uint32_t mask) = 0;
    virtual void setLowPass(int32_t mode, uint32_t mask) = 0;
    // No sound gets a Doppler shift at its next update.
    virtual void teleportSounds() = 0;
    virtual void enableReverb(bool enabled) = 0;
    virtual wsWaveBatchTable* getWaveBatchTable() = 0;

    // The game's name for preloadSound.
    void loadSoundBatch(const elAudioName& name) { preloadSound(name); }
};
