#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"

// A piece of music, as the game's music player holds it. The fields the music's streaming
// thread reads while the game writes them are atomic.
class elMusic : public virtual elSSPBase {
public:
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() = 0;

    // Not 0: neither volumes nor pitch are applied (music has no position).
    const int32_t positional;
    // The file's path below the audio folder, without its extension.
    elAudioName name;
    std::atomic<uint32_t> categories{0};
    // Linear gain per source channel (the fourth also serves channels beyond it); silent until
    // the owner sets them.
    std::atomic<float> channelVolumes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::atomic<float> pitch{0.0f};  // octaves
    float pitchOffset = 0.0f;        // set per category by the manager; music does not use it
    int32_t spare = 31;              // not read by the audio code
    // Restart from the beginning of the file at its end.
    std::atomic<bool> looping{false};

protected:
    elMusic(int32_t positional_, const elAudioName& name_) : positional(positional_), name(name_) {}
};
