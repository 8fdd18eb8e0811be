/*
 * Implements the reverb. bind sizes one shared float buffer to hold every delay line at its
 * largest setting; setParameters clamps the settings and turns them into gains; layOut carves the
 * buffer into per-channel lines sized for the current room and delays. process runs each channel
 * on its own through a pre-delay, a one-pole room filter, four feedback combs averaged together
 * and two all-pass stages, then blends the result with the dry input. process does nothing until
 * bind has succeeded; setParameters may come before or after bind.
 */
#include "platform/audio/pfReverbEffect.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/audio/pfAudioTestHooks.h"
#include "platform/kernel/pfTestHooks.h"

namespace {

// Comb delays of the largest room, in milliseconds; the right channel's are a little longer
// so that the two sides decorrelate.
constexpr float kCombMs[4] = {29.7f, 37.1f, 41.1f, 43.7f};
constexpr float kAllPassMs[2] = {5.0f, 1.7f};
// Added to every delay of the second channel.
constexpr float kStereoSpreadMs = 0.7f;
// The longest pre-delay: the clamped maxima of reflectionsDelay (300) and reverbDelay (85).
constexpr uint32_t kMaxPreDelayMs = 300 + 85;

// Converts decibels to a linear gain; 0 dB gives 1 and -6 dB gives about 0.5.
float decibels(float db) { return std::pow(10.0f, db / 20.0f); }

uint32_t framesFor(float ms, uint32_t rate) {
    // Truncates to whole frames but never below 1, so a line is never empty; 29.7 ms at 48000 Hz
    // is 1425 frames.
    return std::max<uint32_t>(1, static_cast<uint32_t>(ms * 0.001f * static_cast<float>(rate)));
}

}  // namespace

pfResult pfCreateReverb(pfReverbEffect*& effect) {
    effect = nullptr;
    if (pfTestHooks::consumeFailure(pfAudioTestHooks::reverbCreationFailures)) {
        return pfResults::audioEffectCreationFailed;
    }
    effect = new (std::nothrow) pfReverbEffect;
    if (!effect) return pfResults::outOfMemory;
    // The defaults go through setParameters so the derived gains are set; channels_ is still 0, so
    // the layout waits for bind.
    effect->setParameters(pfReverbParameters{});
    return pfResults::ok;
}

void pfReverbEffect::release() {
    if (refCount_.fetch_sub(1) == 1) delete this;
}

bool pfReverbEffect::bind(uint32_t sampleRate, uint32_t channels) {
    if (channels < 1 || channels > 2 || sampleRate == 0) return false;
    // With the same rate and channel count the existing layout is kept and only silenced.
    if (sampleRate == sampleRate_ && channels == channels_) {
        clear();
        return true;
    }
    // Every line is sized for the largest settings once, so changing them never allocates.
    uint32_t total = 0;
    for (uint32_t c = 0; c < channels; ++c) {
        const float spread = c == 0 ? 0.0f : kStereoSpreadMs;
        // The pre-delay slot alone is 18480 frames at 48000 Hz.
        total += framesFor(static_cast<float>(kMaxPreDelayMs), sampleRate);
        for (float ms : kCombMs) total += framesFor(ms + spread, sampleRate);
        for (float ms : kAllPassMs) total += framesFor(ms + spread, sampleRate);
    }
    try {
        lines_.assign(total, 0.0f);
    } catch (const std::bad_alloc&) {
        // After a failed allocation the effect is left unbound, so process returns at once.
        sampleRate_ = channels_ = 0;
        return false;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    layOut();
    return true;
}

void pfReverbEffect::setParameters(const pfReverbParameters& parameters) {
    parameters_ = parameters;
    pfReverbParameters& p = parameters_;
    p.wetDryMix = std::clamp(p.wetDryMix, 0.0f, 100.0f);
    p.reflectionsDelay = std::min<uint32_t>(p.reflectionsDelay, 300);
    // reverbDelay is capped at 85 and reflectionsDelay at 300, matching the space bind reserved
    // for the pre-delay.
    p.reverbDelay = std::min<uint8_t>(p.reverbDelay, 85);
    p.lateDiffusion = std::min<uint8_t>(p.lateDiffusion, 15);
    p.roomFilterFreq = std::clamp(p.roomFilterFreq, 20.0f, 20000.0f);
    p.roomFilterMain = std::clamp(p.roomFilterMain, -100.0f, 0.0f);
    p.roomFilterHF = std::clamp(p.roomFilterHF, -100.0f, 0.0f);
    p.reverbGain = std::clamp(p.reverbGain, -100.0f, 20.0f);
    p.decayTime = std::max(p.decayTime, 0.1f);
    p.roomSize = std::clamp(p.roomSize, 0.0f, 100.0f);
    wet_ = p.wetDryMix / 100.0f;
    roomMain_ = decibels(p.roomFilterMain);
    roomHighs_ = decibels(p.roomFilterHF);
    // Late diffusion from 0 to 15 maps linearly onto an all-pass gain from 0.5 to 0.7; the default
    // 8 gives about 0.607.
    allPassGain_ = 0.5f + 0.2f * static_cast<float>(p.lateDiffusion) / 15.0f;
    reverbGain_ = decibels(p.reverbGain);
    // Only a bound effect is laid out again; layOut clears the lines, so a parameter change cuts
    // off any ringing tail.
    if (channels_ != 0) layOut();
}

void pfReverbEffect::layOut() {
    const pfReverbParameters& p = parameters_;
    const float rate = static_cast<float>(sampleRate_);
    // Room size 0 to 100 scales the comb delays from 40% to 100% of their maximum.
    const float roomScale = 0.4f + 0.6f * p.roomSize / 100.0f;
    // One-pole coefficient from the cutoff; 5000 Hz at 48000 Hz gives about 0.48.
    roomCoefficient_ = 1.0f - std::exp(-2.0f * 3.14159265f * p.roomFilterFreq / rate);
    uint32_t offset = 0;
    // Each slot advances offset by its maximum size, which matches the totals bind summed, and the
    // length is capped at that maximum, so every line stays inside its slot.
    auto place = [&](DelayLine& line, float maxMs, float ms) {
        line.offset = offset;
        line.length = std::min(framesFor(ms, sampleRate_), framesFor(maxMs, sampleRate_));
        line.position = 0;
        offset += framesFor(maxMs, sampleRate_);
    };
    for (uint32_t c = 0; c < channels_; ++c) {
        Channel& ch = channel_[c];
        const float spread = c == 0 ? 0.0f : kStereoSpreadMs;
        place(ch.preDelay, static_cast<float>(kMaxPreDelayMs),
              static_cast<float>(p.reflectionsDelay + p.reverbDelay));
        for (int i = 0; i < kCombs; ++i) {
            place(ch.combs[i], kCombMs[i] + spread, (kCombMs[i] + spread) * roomScale);
            const float seconds = static_cast<float>(ch.combs[i].length) / rate;
            // Feedback that falls 60 dB over decayTime; a 1425-frame comb at 48000 Hz (about
            // 0.0297 s) with a 1 s decay gets about 0.815.
            ch.combGain[i] = std::pow(10.0f, -3.0f * seconds / p.decayTime);
        }
        for (int i = 0; i < kAllPasses; ++i) {
            place(ch.allPasses[i], kAllPassMs[i] + spread, kAllPassMs[i] + spread);
        }
    }
    clear();
}

void pfReverbEffect::clear() {
    std::fill(lines_.begin(), lines_.end(), 0.0f);
    // The room filter's memory is reset along with the lines.
    for (Channel& ch : channel_) ch.roomState = 0.0f;
}

uint32_t pfReverbEffect::tailFrames() const {
    const pfReverbParameters& p = parameters_;
    // Pre-delay plus decay time; the defaults (5 + 5 ms and 1 s) at 48000 Hz give about 48480
    // frames.
    const float seconds =
        static_cast<float>(p.reflectionsDelay + p.reverbDelay) * 0.001f + p.decayTime;
    return static_cast<uint32_t>(seconds * static_cast<float>(sampleRate_));
}

void pfReverbEffect::process(float* frames, uint32_t count) {
    if (channels_ == 0) return;
    const float dry = 1.0f - wet_;
    for (uint32_t c = 0; c < channels_; ++c) {
        Channel& ch = channel_[c];
        float* sample = frames + c;
        // Samples are interleaved, so each channel steps by the channel count.
        for (uint32_t i = 0; i < count; ++i, sample += channels_) {
            const float input = *sample;
            // The cell is read before it is overwritten, which delays the signal by exactly the
            // line's length.
            float& delayed = at(ch.preDelay);
            float x = delayed;
            delayed = input;
            advance(ch.preDelay);

            ch.roomState += roomCoefficient_ * (x - ch.roomState);
            // The part of the signal above the cutoff is scaled by roomHighs_, then everything is
            // scaled by roomMain_.
            x = (ch.roomState + (x - ch.roomState) * roomHighs_) * roomMain_;

            float sum = 0.0f;
            for (int k = 0; k < kCombs; ++k) {
                float& cell = at(ch.combs[k]);
                const float out = cell;
                cell = x + out * ch.combGain[k];
                advance(ch.combs[k]);
                sum += out;
            }
            // Averaging the four combs keeps their sum near the input level.
            float y = sum * 0.25f;
            for (DelayLine& line : ch.allPasses) {
                float& cell = at(line);
                const float stored = cell;
                const float v = y + allPassGain_ * stored;
                cell = v;
                advance(line);
                // A standard all-pass step: the stored value is fed back into the cell and fed
                // forward with the opposite sign.
                y = stored - allPassGain_ * v;
            }
            *sample = input * dry + y * reverbGain_ * wet_;
        }
    }
}
