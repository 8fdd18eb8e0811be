#pragma once

#include <cstdint>

class wsAudioVoice;

// The part of a sound or a music object that the audio manager knows. Every object registers
// with the manager when it is built and unregisters when it goes.
class wsAudioObject {
public:
    enum Kind : uint32_t { kindSound = 0, kindMusic = 1 };

    wsAudioObject(const wsAudioObject&) = delete;
    wsAudioObject& operator=(const wsAudioObject&) = delete;
    // Gives a voice still held back to the manager.
    virtual ~wsAudioObject();

    // Acquires what the object needs to play; true when the object has failed for good.
    virtual bool prepare(bool now) = 0;
    // The per-frame work, step in seconds.
    virtual void update(float step) = 0;
    virtual void setMixLevel(float level) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual uint32_t getCategoryMask() = 0;
    virtual void setPausedByFocus(bool) {}
    // The engine is going away: the object stops for good and destroys its voice (a music
    // object ends its streaming thread first, which frees the decoder). It stays registered
    // and inert until it is released.
    virtual void close();

    wsAudioVoice* voice = nullptr;
    const uint32_t kind;

protected:
    explicit wsAudioObject(uint32_t objectKind);
    // Unregisters; the derived destructor calls it first, while the object is still whole.
    void unregister();

private:
    bool registered_ = false;
};
