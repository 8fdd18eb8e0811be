#pragma once

#include <cstdint>

#include "platform/kernel/pfResult.h"

class pfAudioEngine;

// Where the mixed output goes. A backend opens one output at a time and, while it is open,
// pulls the engine's mix (pfAudioEngine::render) on a thread of its own or, for the test
// backend, on the caller's.
class pfAudioBackend {
public:
    virtual ~pfAudioBackend() = default;

    // Makes the output system usable; the engine's creation fails with it.
    virtual pfResult initialise() = 0;
    // The device's own format: the defaults of a mastering voice and the device's details.
    virtual pfResult defaultFormat(uint32_t& channels, uint32_t& sampleRate) = 0;
    // Opens the output at exactly that format and starts pulling the engine's mix.
    virtual pfResult open(uint32_t channels, uint32_t sampleRate, pfAudioEngine* engine) = 0;
    // Stops pulling; once it returns, render is not called again until the next open.
    virtual void close() = 0;
    virtual const char* name() const = 0;

    // Makes the backend of every engine created from now on; null restores the SDL device.
    using Factory = pfAudioBackend* (*)();
    static void setFactory(Factory factory);
    // Null when the factory could not make one.
    static pfAudioBackend* make();
};
