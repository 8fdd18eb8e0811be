/*
 * Implements one source voice, shared between client threads and the mixing thread. Client calls
 * check their arguments, then change the voice's state under the voice's mutex. Once per pass the
 * mixing thread calls mix, which first hands over events left by flushes. It then pulls source
 * frames through produce, resample, nextFrame and beginSegment, which walk the ring of queued
 * buffers. The frames are then filtered, passed through the optional reverb and added into the
 * output by accumulate. Events are only appended to a list here; the callbacks run later, outside
 * the lock.
 */
#include "platform/audio/pfSourceVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/pfAudioEngine.h"

using Lock = std::lock_guard<std::mutex>;

namespace {

// Reads one channel of a frame as a float. 16-bit samples are copied out with memcpy, so an
// unaligned frame pointer is fine; -32768 maps to -1.0.
template <int Bits>
inline float sampleAt(const uint8_t* frame, uint32_t channel) {
    if constexpr (Bits == 16) {
        int16_t value;
        memcpy(&value, frame + 2 * channel, sizeof value);
        return static_cast<float>(value) * (1.0f / 32768.0f);
    } else {
        // 8-bit PCM is unsigned with its centre at 128: byte 0 gives -1.0, 128 gives 0.0 and 255
        // gives 127/128.
        return static_cast<float>(static_cast<int>(frame[channel]) - 128) * (1.0f / 128.0f);
    }
}

}  // namespace

pfSourceVoice::pfSourceVoice(pfAudioEngine* engine, const pfWaveFormat& format, uint32_t flags,
                             float maxFrequencyRatio, pfVoiceCallback* callback,
                             uint32_t outputChannels, uint32_t outputRate)
    : engine_(engine),
      format_(format),
      flags_(flags),
      maxFrequencyRatio_(maxFrequencyRatio),
      callback_(callback),
      outputChannels_(outputChannels),
      outputRate_(outputRate) {
    // Per-channel volumes start at unity gain.
    std::fill(std::begin(channelVolumes_), std::end(channelVolumes_), 1.0f);
    // One flush of a full queue adds at most pfMaxQueuedBuffers bufferEnd events, so such a flush
    // fits without growing the vector.
    pendingEvents_.reserve(pfMaxQueuedBuffers);
    // Both steps depend on the constant format and output members set above, so they must come
    // after the initialiser list.
    setDefaultMatrix();
    updateStep();
}

pfSourceVoice::~pfSourceVoice() {
    // Drops the reference that setEffectChain took with addRef.
    if (effect_) effect_->release();
}

void pfSourceVoice::destroyVoice() { engine_->destroySourceVoice(this); }

// A mono voice goes to every output of a stereo or mono device and to the front pair of a
// larger one; otherwise source s goes to output s, wrapping when the device has fewer.
void pfSourceVoice::setDefaultMatrix() {
    const uint32_t sources = format_.channels;
    std::fill(std::begin(matrix_), std::end(matrix_), 0.0f);
    if (sources == 1) {
        // With one source, index d*1+0 is just d, so only the first two outputs get unity gain.
        for (uint32_t d = 0; d < std::min(outputChannels_, 2u); ++d) matrix_[d] = 1.0f;
        return;
    }
    // Example: stereo into a mono device puts source 0 at matrix_[0] and source 1 at
    // matrix_[(1%1)*2+1] = matrix_[1], so both feed output 0.
    for (uint32_t s = 0; s < sources; ++s) matrix_[(s % outputChannels_) * sources + s] = 1.0f;
}

void pfSourceVoice::updateStep() {
    // Source frames consumed per output frame. Example: 22050 Hz at ratio 1 into 48000 Hz gives
    // about 0.459; ratio 2 gives about 0.919.
    step_ = frequencyRatio_ * static_cast<float>(format_.samplesPerSec) /
            static_cast<float>(outputRate_);
}

pfResult pfSourceVoice::start(uint32_t) {
    Lock lock(mutex_);
    started_ = true;
    // Clears any ring-out left over from an earlier stop.
    tailFrames_ = 0;
    return pfResults::ok;
}

pfResult pfSourceVoice::stop(uint32_t flags) {
    Lock lock(mutex_);
    started_ = false;
    // A tail is kept only when the caller asks for it and an enabled effect exists. mix then
    // counts it down while the voice is stopped.
    tailFrames_ =
        (flags & pfAudioFlags::playTails) && effectActive() ? effect_->tailFrames() : 0;
    return pfResults::ok;
}

pfResult pfSourceVoice::submitSourceBuffer(const pfAudioBuffer& buffer) {
    const uint32_t block = format_.blockAlign;
    // The byte count must be a whole number of frames (blockAlign bytes each).
    if (!buffer.audioData || buffer.audioBytes == 0 || buffer.audioBytes % block != 0) {
        return pfResults::invalidArgument;
    }
    const uint32_t frames = buffer.audioBytes / block;
    // A playLength of 0 means "to the end". Example: 1000 frames, playBegin 200, playLength 0
    // gives playEnd 1000.
    if (buffer.playBegin >= frames || buffer.playLength > frames - buffer.playBegin) {
        return pfResults::invalidArgument;
    }
    Queued queued;
    queued.buffer = buffer;
    queued.playEnd = buffer.playLength ? buffer.playBegin + buffer.playLength : frames;
    if (buffer.loopCount != 0) {
        if (buffer.loopCount > pfMaxLoopCount && buffer.loopCount != pfLoopInfinite) {
            return pfResults::invalidArgument;
        }
        // The loop region must lie inside [playBegin, playEnd); a loopLength of 0 runs the loop to
        // playEnd.
        if (buffer.loopBegin < buffer.playBegin || buffer.loopBegin >= queued.playEnd ||
            buffer.loopLength > queued.playEnd - buffer.loopBegin) {
            return pfResults::invalidArgument;
        }
        queued.loopBegin = buffer.loopBegin;
        queued.loopEnd = buffer.loopLength ? buffer.loopBegin + buffer.loopLength : queued.playEnd;
        queued.loopsLeft = buffer.loopCount;
    }
    queued.position = buffer.playBegin;
    Lock lock(mutex_);
    // The queue is a fixed ring. The new entry goes after the last one, at (head_ + count_) modulo
    // the capacity.
    if (count_ == pfMaxQueuedBuffers) return pfResults::audioInvalidCall;
    queue_[(head_ + count_) % pfMaxQueuedBuffers] = queued;
    ++count_;
    return pfResults::ok;
}

// Removes entries from the newest end, so keep = 1 leaves the head in place. Their bufferEnd
// events wait in pendingEvents_ until mix delivers them on the mixing thread.
void pfSourceVoice::removeQueued(uint32_t keep) {
    while (count_ > keep) {
        --count_;
        pendingEvents_.push_back(
            {EventKind::bufferEnd, queue_[(head_ + count_) % pfMaxQueuedBuffers].buffer.context});
    }
    // With nothing left, the segment and resampler state are cleared. The next buffer then starts
    // at its first frame instead of interpolating from old a_/b_ frames.
    if (count_ == 0) {
        head_ = 0;
        segmentLeft_ = 0;
        primed_ = haveA_ = haveB_ = false;
    }
}

pfResult pfSourceVoice::flushSourceBuffers() {
    Lock lock(mutex_);
    // The head survives only if the voice is started and has already begun that buffer.
    const bool keepPlaying = started_ && count_ > 0 && queue_[head_].begun;
    removeQueued(keepPlaying ? 1 : 0);
    return pfResults::ok;
}

void pfSourceVoice::getState(pfVoiceState& state) const {
    Lock lock(mutex_);
    state.buffersQueued = count_;
    state.currentBufferContext = count_ ? queue_[head_].buffer.context : nullptr;
    state.samplesPlayed = samplesPlayed_;
}

pfResult pfSourceVoice::setVolume(float volume) {
    Lock lock(mutex_);
    volume_ = volume;
    return pfResults::ok;
}

float pfSourceVoice::getVolume() const {
    Lock lock(mutex_);
    return volume_;
}

pfResult pfSourceVoice::setFrequencyRatio(float ratio) {
    Lock lock(mutex_);
    // Every call is counted, including a rejected NaN.
    ++frequencyRatioCalls_;
    // NaN is caught first: std::clamp would pass it through, because both of its comparisons are
    // false.
    if (std::isnan(ratio)) return pfResults::invalidArgument;
    frequencyRatio_ = std::clamp(ratio, pfMinFrequencyRatio, maxFrequencyRatio_);
    updateStep();
    return pfResults::ok;
}

float pfSourceVoice::getFrequencyRatio() const {
    Lock lock(mutex_);
    return frequencyRatio_;
}

uint32_t pfSourceVoice::frequencyRatioCalls() const {
    Lock lock(mutex_);
    return frequencyRatioCalls_;
}

pfResult pfSourceVoice::setOutputMatrix(const pfMasteringVoice* destination,
                                        uint32_t sourceChannels, uint32_t destinationChannels,
                                        const float* levels) {
    // A null destination is accepted as the mastering voice.
    if (!levels || sourceChannels != format_.channels || destinationChannels != outputChannels_ ||
        (destination && destination->channels() != outputChannels_)) {
        return pfResults::invalidArgument;
    }
    Lock lock(mutex_);
    // Copies sourceChannels * destinationChannels levels.
    std::copy(levels, levels + sourceChannels * destinationChannels, matrix_);
    return pfResults::ok;
}

void pfSourceVoice::getOutputMatrix(uint32_t sourceChannels, uint32_t destinationChannels,
                                    float* levels) const {
    // On mismatched counts, levels is left untouched.
    if (sourceChannels != format_.channels || destinationChannels != outputChannels_) return;
    Lock lock(mutex_);
    std::copy(matrix_, matrix_ + sourceChannels * destinationChannels, levels);
}

pfResult pfSourceVoice::setChannelVolumes(uint32_t channels, const float* volumes) {
    if (!volumes || channels != format_.channels) return pfResults::invalidArgument;
    Lock lock(mutex_);
    std::copy(volumes, volumes + channels, channelVolumes_);
    return pfResults::ok;
}

void pfSourceVoice::getChannelVolumes(uint32_t channels, float* volumes) const {
    if (channels != format_.channels) return;
    Lock lock(mutex_);
    std::copy(channelVolumes_, channelVolumes_ + channels, volumes);
}

pfResult pfSourceVoice::setFilterParameters(const pfFilterParameters& parameters) {
    if (!(flags_ & pfAudioFlags::useFilter)) return pfResults::audioInvalidCall;
    // The tests are written negated so that NaN fails them.
    if (!(parameters.frequency >= 0.0f && parameters.frequency <= 1.0f) ||
        !(parameters.oneOverQ > 0.0f && parameters.oneOverQ <= 1.5f)) {
        return pfResults::invalidArgument;
    }
    Lock lock(mutex_);
    filter_ = parameters;
    return pfResults::ok;
}

void pfSourceVoice::getFilterParameters(pfFilterParameters& parameters) const {
    Lock lock(mutex_);
    parameters = filter_;
}

pfResult pfSourceVoice::setEffectChain(const pfEffectChain* chain) {
    pfReverbEffect* effect = nullptr;
    bool enabled = false;
    if (chain && chain->effectCount != 0) {
        // Only one effect is supported, and its output channel count must equal the voice's.
        if (chain->effectCount > 1 || !chain->descriptors) return pfResults::invalidArgument;
        const pfEffectDescriptor& d = chain->descriptors[0];
        if (!d.effect || d.outputChannels != format_.channels) return pfResults::invalidArgument;
        effect = d.effect;
        enabled = d.initialState;
    }
    pfReverbEffect* old = nullptr;
    {
        Lock lock(mutex_);
        // The effect is bound only when it is new. If bind fails, the current effect stays in
        // place. Passing the same effect again only updates its enabled flag.
        if (effect && effect != effect_ && !effect->bind(outputRate_, format_.channels)) {
            return pfResults::invalidArgument;
        }
        // The new effect gains a reference. The old one is released at the end, after the lock is
        // dropped.
        if (effect && effect != effect_) effect->addRef();
        if (effect != effect_) old = effect_;
        effect_ = effect;
        effectEnabled_ = enabled;
        // Removing the effect also cancels a pending tail.
        if (!effect) tailFrames_ = 0;
    }
    if (old) old->release();
    return pfResults::ok;
}

pfResult pfSourceVoice::setEffectParameters(uint32_t effectIndex,
                                            const pfReverbParameters& parameters) {
    Lock lock(mutex_);
    // Only index 0 exists.
    if (effectIndex != 0 || !effect_) return pfResults::invalidArgument;
    effect_->setParameters(parameters);
    return pfResults::ok;
}

uint32_t pfSourceVoice::getEffectCount() const {
    Lock lock(mutex_);
    return effect_ ? 1 : 0;
}

bool pfSourceVoice::effectActive() const { return effect_ && effectEnabled_; }

// Makes the head of the queue current, stepping over loop ends and finished buffers.
bool pfSourceVoice::beginSegment(EventList& events) {
    // Each segment is a contiguous run from position to end, which is loopEnd while loops remain
    // and playEnd after that. position jumps to end at once. Example: play 0..100, loop 20..60,
    // loopCount 2 plays 0..60, then 20..60, then 20..100, with two loopEnd events.
    while (count_ > 0) {
        Queued& q = queue_[head_];
        if (!q.begun) {
            q.begun = true;
            events.push_back({EventKind::bufferStart, q.buffer.context});
        }
        const bool looping = q.loopsLeft != 0;
        const uint32_t end = looping ? q.loopEnd : q.playEnd;
        if (q.position < end) {
            // size_t keeps position * blockAlign from overflowing 32 bits.
            segmentData_ = q.buffer.audioData + size_t{q.position} * format_.blockAlign;
            segmentLeft_ = end - q.position;
            q.position = end;
            return true;
        }
        if (looping) {
            if (q.loopsLeft != pfLoopInfinite) --q.loopsLeft;
            q.position = q.loopBegin;
            events.push_back({EventKind::loopEnd, q.buffer.context});
            continue;
        }
        // bufferEnd is reported before streamEnd. The buffer is copied before the head moves on.
        const pfAudioBuffer finished = q.buffer;
        head_ = (head_ + 1) % pfMaxQueuedBuffers;
        --count_;
        events.push_back({EventKind::bufferEnd, finished.context});
        if (finished.flags & pfAudioFlags::endOfStream) {
            events.push_back({EventKind::streamEnd, nullptr});
        }
    }
    // An empty ring restarts at slot 0.
    head_ = 0;
    return false;
}

template <int Bits, int Channels>
inline bool pfSourceVoice::nextFrame(float* frame, EventList& events) {
    // false only when the queue has run dry.
    if (segmentLeft_ == 0 && !beginSegment(events)) return false;
    // Channels = 0 selects the general case, which uses the format's runtime channel count and
    // blockAlign stride.
    const uint32_t channels = Channels ? Channels : format_.channels;
    for (uint32_t c = 0; c < channels; ++c) frame[c] = sampleAt<Bits>(segmentData_, c);
    segmentData_ += (Channels ? Channels * Bits / 8 : format_.blockAlign);
    --segmentLeft_;
    // Counts source frames consumed, including the look-ahead frame b.
    ++samplesPlayed_;
    return true;
}

// Linear interpolation between consecutive source frames. Returns false when no frame of the
// pass carried data (the voice is idle); frames after the data runs out are silent.
template <int Bits, int Channels>
bool pfSourceVoice::resample(float* out, uint32_t frames, EventList& events) {
    const uint32_t channels = Channels ? Channels : format_.channels;
    // The previous pass ran out of data, so prime again from fresh frames.
    if (primed_ && !haveA_) primed_ = false;
    if (!primed_) {
        // Priming loads a from the first frame and b from the next frame, or from silence if there
        // is none.
        haveA_ = nextFrame<Bits, Channels>(a_, events);
        if (!haveA_) return false;
        haveB_ = nextFrame<Bits, Channels>(b_, events);
        if (!haveB_) std::fill(b_, b_ + channels, 0.0f);
        frac_ = 0.0f;
        primed_ = true;
    } else if (!haveB_) {
        haveB_ = nextFrame<Bits, Channels>(b_, events);
    }
    const float step = step_;
    float frac = frac_;
    uint32_t i = 0;
    // Each output frame is a + (b - a) * frac. Whenever frac passes 1, b shifts into a and a new b
    // is read. Example at step 0.5: a, then (a+b)/2, then old b.
    for (; i < frames && haveA_; ++i) {
        for (uint32_t c = 0; c < channels; ++c) out[c] = a_[c] + (b_[c] - a_[c]) * frac;
        out += channels;
        frac += step;
        while (frac >= 1.0f) {
            frac -= 1.0f;
            for (uint32_t c = 0; c < channels; ++c) a_[c] = b_[c];
            // Once b is missing, a becomes invalid at the next shift, which ends the loop. The
            // last frame fades toward silence.
            haveA_ = haveB_;
            if (haveB_) haveB_ = nextFrame<Bits, Channels>(b_, events);
            if (!haveB_) std::fill(b_, b_ + channels, 0.0f);
        }
    }
    frac_ = frac;
    // The rest of the pass is filled with silence, and the next pass primes again.
    if (i < frames) {
        std::fill(out, out + (frames - i) * channels, 0.0f);
        primed_ = false;
    }
    return i > 0;
}

bool pfSourceVoice::produce(float* out, uint32_t frames, EventList& events) {
    // Any bit depth other than 16 is read as 8-bit.
    const bool wide = format_.bitsPerSample == 16;
    // Mono and stereo use fixed-count instantiations; other channel counts use the general one.
    switch (format_.channels) {
    case 1:
        return wide ? resample<16, 1>(out, frames, events) : resample<8, 1>(out, frames, events);
    case 2:
        return wide ? resample<16, 2>(out, frames, events) : resample<8, 2>(out, frames, events);
    default: break;
    }
    return wide ? resample<16, 0>(out, frames, events) : resample<8, 0>(out, frames, events);
}

// A state-variable filter whose coefficients are the parameters themselves.
void pfSourceVoice::filter(float* frames, uint32_t count) {
    if (!(flags_ & pfAudioFlags::useFilter)) return;
    // A low-pass filter at frequency 1 or above changes nothing, so it is skipped without touching
    // the filter state.
    if (filter_.type == pfFilterType::lowPass && filter_.frequency >= 1.0f) return;
    const uint32_t channels = format_.channels;
    const float f = filter_.frequency;
    const float q = filter_.oneOverQ;
    // Each channel keeps its own low and band state in filterLow_ and filterBand_. The notch
    // output is high plus low.
    for (uint32_t c = 0; c < channels; ++c) {
        float low = filterLow_[c];
        float band = filterBand_[c];
        float* sample = frames + c;
        for (uint32_t i = 0; i < count; ++i, sample += channels) {
            low += f * band;
            const float high = *sample - low - q * band;
            band += f * high;
            switch (filter_.type) {
            case pfFilterType::lowPass: *sample = low; break;
            case pfFilterType::bandPass: *sample = band; break;
            case pfFilterType::highPass: *sample = high; break;
            case pfFilterType::notch: *sample = high + low; break;
            }
        }
        // The state is saved, so the next pass continues the filter without a jump.
        filterLow_[c] = low;
        filterBand_[c] = band;
    }
}

void pfSourceVoice::accumulate(const float* frames, uint32_t count, float* accumulator) const {
    const uint32_t sources = format_.channels;
    const uint32_t outputs = outputChannels_;
    // Each gain is matrix level times channel volume times voice volume, indexed
    // destination-major. If all gains are zero, nothing is added.
    float gain[pfMaxAudioChannels * pfMaxAudioChannels];
    bool silent = true;
    for (uint32_t d = 0; d < outputs; ++d) {
        for (uint32_t s = 0; s < sources; ++s) {
            const float g = matrix_[d * sources + s] * channelVolumes_[s] * volume_;
            gain[d * sources + s] = g;
            silent = silent && g == 0.0f;
        }
    }
    if (silent) return;
    // Fast path for mono to stereo: gain[0] feeds output 0 and gain[1] feeds output 1.
    if (sources == 1 && outputs == 2) {
        for (uint32_t i = 0; i < count; ++i) {
            accumulator[2 * i] += gain[0] * frames[i];
            accumulator[2 * i + 1] += gain[1] * frames[i];
        }
        return;
    }
    // Stereo fast path: gain[1] is source 1 (right) into output 0 (left).
    if (sources == 2 && outputs == 2) {
        for (uint32_t i = 0; i < count; ++i) {
            const float l = frames[2 * i];
            const float r = frames[2 * i + 1];
            accumulator[2 * i] += gain[0] * l + gain[1] * r;
            accumulator[2 * i + 1] += gain[2] * l + gain[3] * r;
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const float* in = frames + i * sources;
        float* out = accumulator + i * outputs;
        for (uint32_t d = 0; d < outputs; ++d) {
            float sum = 0.0f;
            for (uint32_t s = 0; s < sources; ++s) sum += gain[d * sources + s] * in[s];
            out[d] += sum;
        }
    }
}

void pfSourceVoice::mix(float* accumulator, uint32_t frames, float* scratch, EventList& events) {
    Lock lock(mutex_);
    // Events from flushes are delivered before this pass's passStart.
    events.insert(events.end(), pendingEvents_.begin(), pendingEvents_.end());
    pendingEvents_.clear();
    // A stopped voice with no tail reports nothing more.
    if (!started_ && tailFrames_ == 0) return;
    events.push_back({EventKind::passStart, nullptr});
    bool sounding = false;
    if (started_) {
        sounding = produce(scratch, frames, events);
    } else {
        // The tail counts down without going below zero. Example: 1000 frames left at 480 per pass
        // gives 520, then 40, then 0.
        tailFrames_ -= std::min(tailFrames_, frames);
    }
    if (sounding || effectActive()) {
        // produce leaves scratch unwritten when priming finds no data, and a ringing tail has no
        // input at all. Silence is fed so the effect can ring out.
        if (!sounding) std::fill(scratch, scratch + frames * format_.channels, 0.0f);
        filter(scratch, frames);
        if (effectActive()) effect_->process(scratch, frames);
        accumulate(scratch, frames, accumulator);
    }
    events.push_back({EventKind::passEnd, nullptr});
}
