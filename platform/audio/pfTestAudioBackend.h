#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/pfAudioBackend.h"

// An output without a device: the test pulls the mix itself, so every sample can be checked
// and voices run dry exactly when the test says.
class pfTestAudioBackend final : public pfAudioBackend {
public:
    // Every engine created from now on gets a test backend whose own format is the one given.
    // pfAudioBackend::setFactory(nullptr) goes back to the device.
    static void install(uint32_t channels = 2, uint32_t sampleRate = 48000);
    // The test backend made last, while it exists.
    static pfTestAudioBackend* current();

    ~pfTestAudioBackend() override;

    pfResult initialise() override { return pfResults::ok; }
    pfResult defaultFormat(uint32_t& channels, uint32_t& sampleRate) override;
    pfResult open(uint32_t channels, uint32_t sampleRate, pfAudioEngine* engine) override;
    void close() override;
    const char* name() const override { return "test output"; }

    // Mixes frames of output, interleaved in the opened channel count; empty when not open.
    std::vector<float> render(uint32_t frames);
    bool isOpen() const { return engine_ != nullptr; }
    uint32_t channels() const { return channels_; }
    uint32_t sampleRate() const { return sampleRate_; }

private:
    pfTestAudioBackend() = default;
    static pfAudioBackend* make();

    pfAudioEngine* engine_ = nullptr;
    uint32_t channels_ = 0;
    uint32_t sampleRate_ = 0;
};
