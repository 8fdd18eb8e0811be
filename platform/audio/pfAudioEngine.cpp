/*
 * Runs the software mixer. create builds the engine over a backend, and creating the mastering
 * voice opens that backend, which then pulls render. Each pull, in passes, sums every source voice
 * whose output channel count matches into an accumulator, scales the sum by the master volume and
 * clamps it. The master pointer, the voice list and released_ are changed only under mixMutex_,
 * which render holds for its whole call, so no voice is added or removed during a mix. Lifetime is
 * a hold count: the creator's hold plus one per live voice, and the last dropHold deletes the
 * engine.
 */
#include "platform/audio/pfAudioEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/audio/pfAudioTestHooks.h"
#include "platform/kernel/pfTestHooks.h"

namespace {

// Accepts only integer PCM at 8 or 16 bits whose block align matches exactly; for example, 2
// channels at 16 bits needs blockAlign 4.
bool playableFormat(const pfWaveFormat& format) {
    if (format.formatTag != pfWaveFormatTag::pcm &&
        format.formatTag != pfWaveFormatTag::extensiblePcm) {
        return false;
    }
    if (format.channels < 1 || format.channels > pfMaxAudioChannels) return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
    if (format.blockAlign != format.channels * format.bitsPerSample / 8) return false;
    return format.samplesPerSec >= pfMinSampleRate && format.samplesPerSec <= pfMaxSampleRate;
}

// An absent or empty chain passes; otherwise only a single effect is accepted, and it must output
// the voice's own channel count.
bool validChain(const pfEffectChain* chain, uint32_t channels) {
    if (!chain || chain->effectCount == 0) return true;
    if (chain->effectCount > 1 || !chain->descriptors) return false;
    const pfEffectDescriptor& d = chain->descriptors[0];
    return d.effect && d.outputChannels == channels;
}

}  // namespace

// Stored atomically, and render reads it once per call, so a change applies from the next pull.
pfResult pfMasteringVoice::setVolume(float volume) {
    volume_.store(volume);
    return pfResults::ok;
}

float pfMasteringVoice::getVolume() const { return volume_.load(); }

// The engine closes the output before deleting this voice, so the voice must not be used after
// this call.
void pfMasteringVoice::destroyVoice() { engine_->destroyMasteringVoice(); }

pfResult pfAudioEngine::create(pfAudioEngine*& engine) {
    engine = nullptr;
    // The injected failure comes before any backend is made, so a failing create opens nothing.
    if (pfTestHooks::consumeFailure(pfAudioTestHooks::engineCreationFailures)) {
        return pfResults::fail;
    }
    std::unique_ptr<pfAudioBackend> backend(pfAudioBackend::make());
    // A null backend from make is reported as out of memory, whatever the factory's reason was.
    if (!backend) return pfResults::outOfMemory;
    const pfResult result = backend->initialise();
    // On an initialise failure the unique_ptr destroys the backend, and engine stays null.
    if (pfFailed(result)) return result;
    engine = new (std::nothrow) pfAudioEngine(std::move(backend));
    return engine ? pfResults::ok : pfResults::outOfMemory;
}

pfAudioEngine::pfAudioEngine(std::unique_ptr<pfAudioBackend> backend)
    : backend_(std::move(backend)) {
    // The buffers are sized once for the largest pass, 256 frames times 8 channels, 2048 floats
    // each, so render does not grow them while mixing.
    accumulator_.resize(kPassFrames * pfMaxAudioChannels);
    scratch_.resize(kPassFrames * pfMaxAudioChannels);
    events_.reserve(4 * pfMaxQueuedBuffers);
    voices_.reserve(64);
}

pfAudioEngine::~pfAudioEngine() = default;

void pfAudioEngine::release() {
    // Closing first means render is no longer called; released_ then stops new voices, and
    // dropping the creator's hold deletes the engine only if no voice still holds it.
    backend_->close();
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        released_ = true;
    }
    dropHold();
}

void pfAudioEngine::dropHold() {
    // fetch_sub returns the count before the decrement, so 1 means this was the last hold; holds_
    // starts at 1 for the creator.
    if (holds_.fetch_sub(1) == 1) delete this;
}

pfResult pfAudioEngine::createMasteringVoice(pfMasteringVoice*& voice, uint32_t channels,
                                             uint32_t sampleRate, uint32_t, uint32_t deviceIndex,
                                             const pfEffectChain* chain) {
    voice = nullptr;
    // Flags are ignored, and any non-empty effect chain on the mastering voice is refused.
    if (deviceIndex != 0 || (chain && chain->effectCount != 0)) {
        return pfResults::invalidArgument;
    }
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        if (master_ || released_) return pfResults::audioInvalidCall;
    }
    if (pfTestHooks::consumeFailure(pfAudioTestHooks::deviceOpenFailures)) {
        return pfResults::audioDeviceInvalidated;
    }
    // Only the zero fields take the device's values; for example, channels 0 with rate 44100 takes
    // just the device's channel count.
    if (channels == 0 || sampleRate == 0) {
        uint32_t ownChannels = 0;
        uint32_t ownRate = 0;
        const pfResult result = backend_->defaultFormat(ownChannels, ownRate);
        if (pfFailed(result)) return result;
        if (channels == 0) channels = ownChannels;
        if (sampleRate == 0) sampleRate = ownRate;
    }
    if (channels < 1 || channels > pfMaxAudioChannels || sampleRate < pfMinSampleRate ||
        sampleRate > pfMaxSampleRate) {
        return pfResults::invalidArgument;
    }
    auto* master = new (std::nothrow) pfMasteringVoice(this, channels, sampleRate);
    if (!master) return pfResults::outOfMemory;
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        // master_ is published before open because the backend may call render as soon as open
        // starts it, and render reads the master's channel count.
        master_ = master;
    }
    const pfResult result = backend_->open(channels, sampleRate, this);
    if (pfFailed(result)) {
        {
            // The master is withdrawn under the lock before it is deleted, so no render pass can
            // still be using it.
            std::lock_guard<std::mutex> lock(mixMutex_);
            master_ = nullptr;
        }
        delete master;
        return result;
    }
    // The mastering voice takes its own hold, so the engine stays alive after release until the
    // voice is destroyed.
    addHold();
    voice = master;
    return pfResults::ok;
}

void pfAudioEngine::destroyMasteringVoice() {
    // Closing the backend first stops render calls before master_ is cleared and deleted.
    backend_->close();
    pfMasteringVoice* master = nullptr;
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        master = master_;
        master_ = nullptr;
    }
    delete master;
    dropHold();
}

pfResult pfAudioEngine::createSourceVoice(pfSourceVoice*& voice, const pfWaveFormat& format,
                                          uint32_t flags, float maxFrequencyRatio,
                                          pfVoiceCallback* callback,
                                          const pfEffectChain* chain) {
    voice = nullptr;
    // The ratio test is written as a negated range, so a NaN ratio fails as well.
    if (!playableFormat(format) || !validChain(chain, format.channels) ||
        !(maxFrequencyRatio >= pfMinFrequencyRatio && maxFrequencyRatio <= pfMaxFrequencyRatio)) {
        return pfResults::invalidArgument;
    }
    uint32_t outputChannels = 0;
    uint32_t outputRate = 0;
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        if (!master_ || released_) return pfResults::audioInvalidCall;
        // A source voice takes the master's channels and rate at creation; render skips a voice
        // whose channel count no longer matches.
        outputChannels = master_->channels();
        outputRate = master_->sampleRate();
    }
    auto* created = new (std::nothrow)
        pfSourceVoice(this, format, flags, maxFrequencyRatio, callback, outputChannels, outputRate);
    if (!created) return pfResults::outOfMemory;
    // The chain is attached before the voice is listed, so render never mixes a half-built voice;
    // if attaching fails, the unlisted voice is simply deleted.
    if (chain && chain->effectCount != 0) {
        const pfResult result = created->setEffectChain(chain);
        if (pfFailed(result)) {
            delete created;
            return result;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        try {
            // The reserve in the constructor covers only 64 voices, so a later push_back can still
            // throw.
            voices_.push_back(created);
        } catch (const std::bad_alloc&) {
            delete created;
            return pfResults::outOfMemory;
        }
    }
    addHold();
    voice = created;
    return pfResults::ok;
}

void pfAudioEngine::destroySourceVoice(pfSourceVoice* voice) {
    {
        // The voice is unlisted under the mix lock, so it cannot be mid-mix when it is deleted
        // below.
        std::lock_guard<std::mutex> lock(mixMutex_);
        auto found = std::find(voices_.begin(), voices_.end(), voice);
        if (found != voices_.end()) voices_.erase(found);
    }
    delete voice;
    dropHold();
}

uint32_t pfAudioEngine::sourceVoiceCount() const {
    std::lock_guard<std::mutex> lock(mixMutex_);
    return static_cast<uint32_t>(voices_.size());
}

pfResult pfAudioEngine::getDeviceCount(uint32_t& count) {
    // A single device, index 0, is reported.
    count = 1;
    return pfResults::ok;
}

pfResult pfAudioEngine::getDeviceDetails(uint32_t index, pfDeviceDetails& details) {
    if (index != 0) return pfResults::invalidArgument;
    if (pfTestHooks::consumeFailure(pfAudioTestHooks::deviceDetailsFailures)) {
        return pfResults::audioDeviceInvalidated;
    }
    uint32_t channels = 0;
    uint32_t rate = 0;
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        // An open master's format takes precedence; otherwise the backend's default format is
        // used.
        if (master_) {
            channels = master_->channels();
            rate = master_->sampleRate();
        }
    }
    if (channels == 0) {
        const pfResult result = backend_->defaultFormat(channels, rate);
        if (pfFailed(result)) return result;
    }
    details = pfDeviceDetails{};
    // snprintf truncates the backend name to the 64-byte field and terminates it.
    snprintf(details.displayName, sizeof details.displayName, "%s", backend_->name());
    pfWaveFormat& format = details.outputFormat;
    format.formatTag = pfWaveFormatTag::extensiblePcm;
    format.channels = static_cast<uint16_t>(channels);
    format.samplesPerSec = rate;
    // The output is described as 32-bit samples; stereo at 48000 Hz gives blockAlign 8 and
    // avgBytesPerSec 384000.
    format.bitsPerSample = 32;
    format.validBitsPerSample = 32;
    format.blockAlign = static_cast<uint16_t>(channels * 4);
    format.avgBytesPerSec = rate * format.blockAlign;
    format.channelMask = pfSpeakers::layoutFor(channels);
    return pfResults::ok;
}

void pfAudioEngine::dispatch(pfSourceVoice* voice) {
    // Replays, in order, the events the voice queued during its mix, on the render thread while
    // mixMutex_ is held, so a callback must not call an engine method that takes that lock.
    // Without a callback the events are dropped, and events_ is emptied either way, so the next
    // voice starts with an empty list.
    pfVoiceCallback* callback = voice->callback();
    if (!callback) {
        events_.clear();
        return;
    }
    for (const pfSourceVoice::Event& event : events_) {
        switch (event.kind) {
        case pfSourceVoice::EventKind::passStart:
            // The pass-start callback always receives 0.
            callback->onVoiceProcessingPassStart(0);
            break;
        case pfSourceVoice::EventKind::passEnd: callback->onVoiceProcessingPassEnd(); break;
        case pfSourceVoice::EventKind::streamEnd: callback->onStreamEnd(); break;
        case pfSourceVoice::EventKind::bufferStart: callback->onBufferStart(event.context); break;
        case pfSourceVoice::EventKind::bufferEnd: callback->onBufferEnd(event.context); break;
        case pfSourceVoice::EventKind::loopEnd: callback->onLoopEnd(event.context); break;
        }
    }
    events_.clear();
}

void pfAudioEngine::render(float* out, uint32_t frames) {
    std::lock_guard<std::mutex> lock(mixMutex_);
    const uint32_t channels = master_ ? master_->channels() : 0;
    // Without a master nothing is written, and the caller's buffer keeps whatever it held.
    if (channels == 0) {
        return;
    }
    const float volume = master_->getVolume();
    while (frames > 0) {
        // For example, 600 stereo frames are mixed as passes of 256, 256 and 88 frames, advancing
        // out by 512, 512 and 176 floats.
        const uint32_t n = std::min(frames, kPassFrames);
        float* mixed = accumulator_.data();
        // The accumulator is cleared for only the samples this pass uses.
        std::fill(mixed, mixed + n * channels, 0.0f);
        for (pfSourceVoice* voice : voices_) {
            if (voice->outputChannels() != channels) continue;
            voice->mix(mixed, n, scratch_.data(), events_);
            dispatch(voice);
        }
        for (uint32_t i = 0; i < n * channels; ++i) {
            // Volume applies after summing; two voices each at 0.8 with volume 1 sum to 1.6 and
            // clamp to 1.
            out[i] = std::clamp(mixed[i] * volume, -1.0f, 1.0f);
        }
        out += n * channels;
        frames -= n;
    }
}
