/*
 * Provides an output with no device, used for tests. install sets the format that new test
 * backends report and registers make as the backend factory. latest tracks the most recently made
 * backend. render pulls the mix from the engine on the caller's thread.
 */
#include "platform/audio/pfTestAudioBackend.h"

#include <new>

#include "platform/audio/pfAudioEngine.h"

namespace {

// The format reported by defaultFormat, as set by install.
std::atomic<uint32_t> ownChannels{2};
std::atomic<uint32_t> ownRate{48000};
std::atomic<pfTestAudioBackend*> latest{nullptr};

}  // namespace

void pfTestAudioBackend::install(uint32_t channels, uint32_t sampleRate) {
    ownChannels.store(channels);
    ownRate.store(sampleRate);
    pfAudioBackend::setFactory(&pfTestAudioBackend::make);
}

pfAudioBackend* pfTestAudioBackend::make() {
    auto* backend = new (std::nothrow) pfTestAudioBackend;
    if (backend) latest.store(backend);
    return backend;
}

pfTestAudioBackend* pfTestAudioBackend::current() { return latest.load(); }

pfTestAudioBackend::~pfTestAudioBackend() {
    pfTestAudioBackend* self = this;
    // Clears latest only if it still points here, so destroying an older backend leaves a newer
    // one current.
    latest.compare_exchange_strong(self, nullptr);
}

pfResult pfTestAudioBackend::defaultFormat(uint32_t& channels, uint32_t& sampleRate) {
    channels = ownChannels.load();
    sampleRate = ownRate.load();
    return pfResults::ok;
}

pfResult pfTestAudioBackend::open(uint32_t channels, uint32_t sampleRate, pfAudioEngine* engine) {
    // A second open before close fails.
    if (engine_) return pfResults::audioInvalidCall;
    engine_ = engine;
    channels_ = channels;
    sampleRate_ = sampleRate;
    return pfResults::ok;
}

void pfTestAudioBackend::close() { engine_ = nullptr; }

std::vector<float> pfTestAudioBackend::render(uint32_t frames) {
    if (!engine_) return {};
    // size_t keeps frames * channels from overflowing 32 bits.
    std::vector<float> out(size_t{frames} * channels_);
    engine_->render(out.data(), frames);
    return out;
}
