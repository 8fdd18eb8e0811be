/*
 * A bank sound played through a source voice. play, pause and stop only record the requested
 * state_. Once per frame, update compares it with appliedState_ and acts on the difference. On the
 * first play it prepares the bank, entry and voice, submits the data when none is queued, starts
 * or stops the voice, and then pushes gain, pitch, 3D position, reverb and low-pass settings.
 * failed_ is permanent: once set, update does nothing.
 */
#include "engine/audio/wsAudio.h"

#include "engine/audio/wsAudioManager.h"
#include "engine/audio/wsAudioVoice.h"

wsAudio::wsAudio(int32_t positional_, const elAudioName& name_)
    : elAudio(positional_, name_), wsAudioObject(kindSound) {}

wsAudio::~wsAudio() {
    unregister();
    wsAudioManager* manager = wsAudioManager::get();
    // A voice goes back to the manager when one exists; otherwise it is deleted directly.
    if (voice && manager)
        manager->releaseSourceVoice(voice);
    else
        delete voice;
    voice = nullptr;
    entry_.release();
    batch_.release();
}

void wsAudio::play() {
    // A stop followed by a play before the next update leaves appliedState_ at playing. restart_
    // then makes update stop the voice and queue the data again from the start.
    if (stopStamp_ == updateCount_ && state_ == stopped) restart_ = true;
    state_ = playing;
}

void wsAudio::pause() { state_ = paused; }

void wsAudio::stop() {
    state_ = stopped;
    stopStamp_ = updateCount_;
}

// Returns true when the sound cannot play and false once it is ready; every failure latches
// failed_.
bool wsAudio::prepare(bool) {
    if (failed_) return true;
    if (batch_) return false;
    wsAudioManager* manager = wsAudioManager::get();
    if (!name.isValid() || !manager) {
        failed_ = true;
        return true;
    }
    wsWaveBatchHandle use = manager->acquireWaveBatch(wsAudioManager::waveBatchNameOf(name));
    if (!use || !use->isLoaded()) {
        failed_ = true;
        return true;
    }
    batch_ = std::move(use);
    entry_ = batch_->find(wsAudioManager::soundNameOf(name));
    if (!entry_) {
        failed_ = true;
        return true;
    }
    // The voice's format comes from the entry, so the entry's data can be submitted as it is.
    voice = manager->acquireSourceVoice(
        entry_->sampleRate, wsAudioFormat::bitsPerSample(entry_->formatCode), entry_->channels);
    if (!voice) failed_ = true;
    return failed_;
}

// Queues the entry's data: whole, or for a looping sound from the start cue to the end cue with
// the part from the loop cue repeating. Cue values count samples; positions are cut to whole
// frames inside the data. False when there is nothing to play or the voice refuses it.
bool wsAudio::submitPcm() {
    voice->beginGeneration();
    const uint32_t bytesPerSample = wsAudioFormat::bitsPerSample(entry_->formatCode) / 8;
    const uint32_t frameBytes = bytesPerSample * entry_->channels;
    // Cuts the size to whole frames. For example, 16-bit stereo has 4-byte frames, so a dataSize
    // of 1003 becomes 1000.
    const uint32_t size = entry_->dataSize - entry_->dataSize % frameBytes;
    pfAudioBuffer buffer;
    buffer.flags = pfAudioFlags::endOfStream;
    if (!looping) {
        buffer.audioData = entry_->data;
        buffer.audioBytes = size;
        buffer.context = voice->contextFor(0);
        return !pfFailed(voice->sourceVoice->submitSourceBuffer(buffer));
    }
    auto cueBytes = [&](int32_t cue, uint32_t otherwise) {
        // An out-of-range cue gives the fallback. Cue 1001 in 16-bit stereo is 2002 bytes, which
        // is cut to 2000.
        if (cue < 0 || static_cast<uint32_t>(cue) >= entry_->cueCount) return otherwise;
        const uint64_t bytes = uint64_t{entry_->cues[cue]} * bytesPerSample;
        return bytes >= size ? size : static_cast<uint32_t>(bytes - bytes % frameBytes);
    };
    const uint32_t start = cueBytes(startCue, 0);
    const uint32_t end = endCue == -1 ? size : cueBytes(endCue, size);
    const uint32_t loop = cueBytes(loopCue, 0);
    if (start >= end) return false;
    // If the loop cue equals the start cue, or the loop point is at or past the end, the whole
    // start-to-end range loops as one buffer.
    if (startCue == loopCue || loop >= end) {
        buffer.audioData = entry_->data + start;
        buffer.audioBytes = end - start;
        buffer.loopCount = pfLoopInfinite;
        buffer.context = voice->contextFor(0);
        return !pfFailed(voice->sourceVoice->submitSourceBuffer(buffer));
    }
    // An introduction from the start, then the part from the loop position for ever.
    pfAudioBuffer intro;
    intro.audioData = entry_->data + start;
    intro.audioBytes = end - start;
    intro.context = voice->contextFor(0);
    buffer.audioData = entry_->data + loop;
    buffer.audioBytes = end - loop;
    buffer.loopCount = pfLoopInfinite;
    buffer.context = voice->contextFor(1);
    return !pfFailed(voice->sourceVoice->submitSourceBuffer(intro)) &&
           !pfFailed(voice->sourceVoice->submitSourceBuffer(buffer));
}

void wsAudio::update(float step) {
    if (failed_) return;
    ++updateCount_;
    if (restart_) {
        restart_ = false;
        if (voice) voice->stop(0);
        appliedState_ = stopped;
        queued_ = false;
    }
    // The voice ended on its own. A looping sound is marked applied stopped, so the branch below
    // queues it again in this same update; a one-shot becomes stopped.
    if (state_ == playing && appliedState_ == playing && voice && !voice->playing.load()) {
        queued_ = false;
        if (looping) {
            appliedState_ = stopped;
        } else {
            state_ = stopped;
        }
    }
    if (state_ == playing && appliedState_ != playing) {
        prepare(true);
        if (!failed_ && voice) {
            // Pausing keeps queued_ set, so a resume starts the voice without submitting the data
            // again.
            if (!queued_) {
                queued_ = submitPcm();
                if (!queued_) failed_ = true;
            }
            if (!failed_) voice->start();
        }
    } else if (state_ == stopped && appliedState_ != stopped) {
        if (voice) voice->stop(pfAudioFlags::playTails);
        // Clearing queued_ makes the next play submit the data again from the start.
        queued_ = false;
    } else if (state_ == paused && appliedState_ != paused) {
        if (voice) voice->stop(0);
    }
    // The state counts as applied even after a failure, so the failure is not retried.
    appliedState_ = state_;
    if (failed_) return;
    if (state_ == playing && voice) {
        updateMix(step);
        wsAudioManager* manager = wsAudioManager::get();
        voice->setReverbEnabled(manager->reverbWanted(categories));
        voice->setLowPassEnabled(manager->lowPassWanted(categories));
    }
    teleported = false;
}

void wsAudio::updateMix(float step) {
    wsAudioManager* manager = wsAudioManager::get();
    // Gain is the first channel volume × the category product × the mix level; for example, 0.5 ×
    // 0.8 × 1 = 0.4. Muting sets the level to 0.
    const float level = manager->isMuted() ? 0.0f : mixLevel_;
    const float gain = channelVolumes[0] * manager->categoryProduct(categories) * level;
    const float octaves = pitch + pitchOffset;
    if (positional == 0) {
        voice->sourceVoice->setVolume(gain);
        voice->setPitch(octaves);
        return;
    }
    // atListener places the sound at listener 0's position.
    const elVec3 at = atListener ? manager->listenerTransform(0).translation() : position;
    voice->update3d(step, gain, octaves, at, teleported, minDistance, maxDistance, dopplerScale);
}

void wsAudio::close() {
    // Setting failed_ makes every later update return at once.
    failed_ = true;
    wsAudioObject::close();
}

// A focus pause only stops the voice and leaves state_ unchanged, so a sound restarts on refocus
// only if the game still wants it playing.
void wsAudio::setPausedByFocus(bool pausedNow) {
    if (!voice) return;
    if (pausedNow) {
        voice->stop(0);
    } else if (state_ == playing) {
        voice->start();
    }
}
