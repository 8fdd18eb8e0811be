#pragma once

#include <cstdint>

#include "platform/audio/pfAudioBackend.h"

// The real output: an SDL audio device in 32-bit float samples, whose callback thread pulls the
// engine's mix. Devices still open at process exit are closed before static objects go.
class pfSdlAudioBackend final : public pfAudioBackend {
public:
    static pfAudioBackend* make();
    ~pfSdlAudioBackend() override;

    pfResult initialise() override;
    // The device's own channel count (1, 2, 4, 6 or 8; otherwise 2) and rate; 2 channels at
    // 48000 Hz when SDL does not know them.
    pfResult defaultFormat(uint32_t& channels, uint32_t& sampleRate) override;
    pfResult open(uint32_t channels, uint32_t sampleRate, pfAudioEngine* engine) override;
    void close() override;
    const char* name() const override { return "SDL audio device"; }

    struct Device;

private:
    pfSdlAudioBackend() = default;

    bool initialised_ = false;
    Device* device_ = nullptr;
};
