#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"

// A playable sound, as the game holds it. The game writes the public fields and calls play,
// pause and stop; all of it reaches the output at the sound's next per-frame update.
class elAudio : public virtual elSSPBase {
public:
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // True while the sound is asked to play and can: false once it has stopped, ended by
    // itself, or failed to find its data or a voice.
    virtual bool isPlaying() = 0;
    // The cue points of the sound's bank entry; 0 until the sound has found its entry.
    virtual uint32_t getCueCount() = 0;

    // 0: a plain volume; otherwise positioned against the listeners.
    int32_t positional;
    // A directory, a slash and the sound's own name; the directory names the bank.
    elAudioName name;
    elVec3 position;
    elVec3 secondVector;  // not read by the audio code
    uint32_t categories = 0;
    // The game writes one value into all four; the sound plays at the first.
    float channelVolumes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float pitch = 0.0f;        // octaves
    float pitchOffset = 0.0f;  // octaves; set per category by the manager
    float minDistance = 5.0f;  // full volume up to this distance from a listener
    float maxDistance = 70.0f; // silent from this distance on
    float dopplerScale = 1.0f;
    int32_t spare = 30;  // not read by the audio code
    // Indexes into the entry's cue list; an end of -1 means the end of the data.
    int32_t startCue = 0;
    int32_t endCue = -1;
    int32_t loopCue = 0;
    bool looping = false;
    // No Doppler shift at the next update; cleared by every update.
    bool teleported = true;
    // A positional sound placed at the first listener instead of its own position.
    bool atListener = false;

protected:
    elAudio(int32_t positional_, const elAudioName& name_) : positional(positional_), name(name_) {}
};
