#include "engine/audio/wsMusic.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/audio/wsAudioManager.h"
#include "engine/audio/wsAudioVoice.h"
#include "engine/core/elFileManager.h"
#include "engine/core/elLoadFailure.h"
#include "engine/files/wsFileManager.h"
#include "platform/kernel/pfClock.h"

namespace {

constexpr uint32_t kBlockBytes = 2 * wsMusic::kHalfBytes;
constexpr uint32_t kPcmBlockBytes = wsMusic::kBuffers * wsMusic::kBufferBytes;

}  // namespace

wsMusic::wsMusic(int32_t positional_, const elAudioName& name_, bool streamed)
    : elMusic(positional_, name_), wsAudioObject(kindMusic), wsThread(1), streamed_(streamed) {
    threadStarted_ = start(false);
    // Without its thread the music can never play.
    if (!threadStarted_) failed_.store(true);
}

wsMusic::~wsMusic() {
    unregister();
    quit_.store(true);
    goOn_.set();
    if (threadStarted_) join();
    // The voice ends with the music instead of going back to the manager.
    delete voice;
    voice = nullptr;
}

// The streaming thread is left waiting for an answer it never gets (as at the end of the
// process), so the stream can be closed here; the thread ends with the object.
void wsMusic::close() {
    if (threadStarted_ && !closed_) commandEvent_.wait();
    closed_ = true;
    failed_.store(true);
    playing_ = false;
    closeStream();
    wsAudioObject::close();
}

void wsMusic::play() {
    requestedState_ = playing;
    requestPending_ = true;
    playing_ = true;
}

void wsMusic::pause() {
    requestedState_ = paused;
    requestPending_ = true;
    playing_ = false;
}

void wsMusic::stop() {
    requestedState_ = stopped;
    requestPending_ = true;
    playing_ = false;
}

void wsMusic::setPausedByFocus(bool pausedNow) {
    if (!voice) return;
    if (pausedNow) {
        voice->stop(0);
    } else if (streamState_.load() == playing) {
        voice->start();
    }
}

// The game thread's answer to the streaming thread's command; never waits.
void wsMusic::update(float) {
    if (failed_.load()) return;
    if (commandEvent_.wait(0) != pfWaitResult::signalled) return;
    wsAudioManager* manager = wsAudioManager::get();
    if (command_ == getVoice) {
        // A reopened file of the same format keeps its voice.
        const bool fits = voice && voice->format.samplesPerSec == sampleRate_ &&
                          voice->format.channels == channels_;
        if (!fits) {
            if (voice) manager->releaseSourceVoice(voice);
            voice = manager->acquireSourceVoice(sampleRate_, 16, channels_);
        }
    } else if (command_ == stepDone) {
        // A request made while a streamed file opens waits until it has opened.
        if (requestPending_ && streamState_.load() != opening) {
            streamState_.store(requestedState_);
            requestPending_ = false;
        }
        if (streamState_.load() == stopped) playing_ = false;
    }
    command_ = none;
    goOn_.set();
}

int wsMusic::run() {
    goOn_.wait();
    while (!quit_.load()) {
        streamStep();
        if (quit_.load()) break;
        command_ = stepDone;
        commandEvent_.set();
        goOn_.wait();
    }
    closeStream();
    return 0;
}

void wsMusic::fail(const char* reason) {
    if (reason) {
        const std::string path =
            std::string(streamed_ ? "audio/" : "raw:audio/") + name.getString() + ".ogg";
        elReportLoadFailure(path.c_str(), reason);
    }
    closeStream();
    failed_.store(true);
}

void wsMusic::streamStep() {
    const uint32_t previous = previousState_;
    if (streamState_.load() == playing && previous != playing) {
        // Whatever came before (a pause too, when nothing was opened since the last stop), a
        // play with the file not open opens it; a resume after a pause does not.
        if (needsOpen_) openStream();
        if (streamState_.load() != opening && !failed_.load() && voice) voice->start();
    }
    uint32_t state = streamState_.load();
    if (state == stopped && previous != stopped) {
        if (voice) voice->stop(pfAudioFlags::playTails);
        needsOpen_ = true;
    }
    if (state == paused && previous != paused && voice) voice->stop(0);
    if (state == playing && voice && !failed_.load()) {
        if (positional == 0) applyVolumes();
        if (refillBuffers() && !voice->playing.load()) {
            streamState_.store(stopped);
            needsOpen_ = true;
            voice->stop(pfAudioFlags::playTails);
        }
        wsAudioManager* manager = wsAudioManager::get();
        voice->setReverbEnabled(manager->reverbWanted(categories.load()));
        voice->setLowPassEnabled(manager->lowPassWanted(categories.load()));
    }
    state = streamState_.load();
    previousState_ = state;
    if (state == opening && !failed_.load() && file_->finishAsyncRead()) {
        if (!settleRead()) {
            fail("could not be read");
            return;
        }
        openDecoder();
        if (!failed_.load()) {
            streamState_.store(playing);
            needsOpen_ = false;
        }
    }
}

void wsMusic::applyVolumes() {
    wsAudioManager* manager = wsAudioManager::get();
    const float level =
        manager->isMuted() ? 0.0f : manager->categoryProduct(categories.load()) * mixLevel_.load();
    float volumes[pfMaxAudioChannels];
    for (uint32_t c = 0; c < channels_; ++c) {
        volumes[c] = channelVolumes[std::min(c, 3u)].load() * level;
    }
    voice->sourceVoice->setChannelVolumes(channels_, volumes);
    voice->setPitch(pitch.load());
}

// The first read of a streamed file: up to both halves at the file's position.
void wsMusic::startFullRead() {
    const int32_t asked = file_->beginAsyncRead(static_cast<int32_t>(kBlockBytes), readBlock_);
    const uint32_t count = asked > 0 ? static_cast<uint32_t>(asked) : 0;
    halfBytes_[0] = std::min(count, kHalfBytes);
    halfBytes_[1] = count - halfBytes_[0];
    currentHalf_ = 0;
    bytesLeft_ = halfBytes_[0];
    readInFlight_ = asked > 0;
    readTarget_ = kBothHalves;
}

// Waits for the read in flight; false when it failed.
bool wsMusic::awaitRead() {
    if (!readInFlight_) return true;
    while (!file_->finishAsyncRead()) pfSleepMilliseconds(1);
    return settleRead();
}

// A read has ended: its half (or both) holds what arrived, which a short or failed read makes
// less than was asked for; the decoder must never be handed bytes the read did not write.
// False when the read failed.
bool wsMusic::settleRead() {
    readInFlight_ = false;
    const int32_t got = file_->lastAsyncCount();
    const uint32_t count = got > 0 ? static_cast<uint32_t>(got) : 0;
    if (readTarget_ == kBothHalves) {
        const uint32_t consumed = currentHalf_ == 0 ? halfBytes_[0] - bytesLeft_ : 0;
        halfBytes_[0] = std::min(count, kHalfBytes);
        halfBytes_[1] = count - halfBytes_[0];
        if (currentHalf_ == 0) bytesLeft_ = halfBytes_[0] - std::min(consumed, halfBytes_[0]);
    } else {
        halfBytes_[readTarget_] = count;
    }
    return got >= 0;
}

void wsMusic::openStream() {
    if (streamed_) {
        if (file_) {
            awaitRead();
            file_->rewind();
        } else {
            auto* files = dynamic_cast<wsFileManager*>(elFileManager::getInstance());
            const std::string path = std::string("audio/") + name.getString() + ".ogg";
            if (files) files->openRawFileAsync(file_, path.c_str());
            if (!file_ || !file_->isOpen()) {
                fail("missing, or it does not open");
                return;
            }
        }
        if (!readBlock_) readBlock_ = new (std::nothrow) uint8_t[kBlockBytes];
        if (!readBlock_) {
            fail(nullptr);
            return;
        }
        halves_[0] = readBlock_;
        halves_[1] = readBlock_ + kHalfBytes;
        endOfData_ = false;
        startFullRead();
        streamState_.store(opening);
    } else {
        if (!wholeFile_) {
            elSSP<elFile> file;
            const std::string path = std::string("raw:audio/") + name.getString() + ".ogg";
            if (elFileManager* files = elFileManager::getInstance()) {
                files->openFile(file, path.c_str(), true);
            }
            const int32_t size = file && file->isOpen() ? file->size() : 0;
            if (size > 0) wholeFile_ = new (std::nothrow) uint8_t[static_cast<uint32_t>(size)];
            const int32_t got = wholeFile_ ? file->read(wholeFile_, size) : -1;
            if (got <= 0) {
                fail("missing, empty or unreadable");
                return;
            }
            wholeSize_ = static_cast<uint32_t>(got);
        }
        bytesLeft_ = wholeSize_;
        endOfData_ = false;
    }
    if (decoderOpen_) {
        ov_clear(&decoder_);
        decoderOpen_ = false;
    }
    if (streamState_.load() != opening) openDecoder();
    if (!failed_.load()) needsOpen_ = false;
}

void wsMusic::openDecoder() {
    const ov_callbacks callbacks{streamed_ ? &readStreamCallback : &readMemoryCallback, nullptr,
                                 nullptr, nullptr};
    loopPending_ = false;
    atEnd_ = false;
    if (ov_open_callbacks(this, &decoder_, nullptr, 0, callbacks) != 0) {
        fail("not an Ogg Vorbis stream");
        return;
    }
    decoderOpen_ = true;
    const vorbis_info* info = ov_info(&decoder_, -1);
    if (!info || info->channels < 1 || info->channels > static_cast<int>(pfMaxAudioChannels) ||
        info->rate < static_cast<long>(pfMinSampleRate) ||
        info->rate > static_cast<long>(pfMaxSampleRate)) {
        fail("a channel count or sample rate the mixer cannot play");
        return;
    }
    sampleRate_ = static_cast<uint32_t>(info->rate);
    channels_ = static_cast<uint32_t>(info->channels);
    if (!pcmBlock_) pcmBlock_ = new (std::nothrow) uint8_t[kPcmBlockBytes];
    if (!pcmBlock_) {
        fail(nullptr);
        return;
    }
    command_ = getVoice;
    commandEvent_.set();
    goOn_.wait();
    if (quit_.load()) return;
    if (!voice) {
        fail(nullptr);
        return;
    }
    // Whatever a stopped stream left queued points into the PCM block about to be refilled.
    voice->beginGeneration();
    for (uint32_t i = 0; i < kBuffers && !atEnd_; ++i) {
        const uint32_t got = decodePcm(pcmBlock_ + i * kBufferBytes, kBufferBytes);
        if (failed_.load() || got == 0) break;
        queueBuffer(i, got);
    }
}

void wsMusic::queueBuffer(uint32_t index, uint32_t bytes) {
    bufferIds_[index] = nextId_++;
    pfAudioBuffer buffer;
    buffer.audioData = pcmBlock_ + index * kBufferBytes;
    buffer.audioBytes = bytes;
    // A buffer the decoder could not fill is the stream's last.
    const uint32_t capacity = kBufferBytes - kBufferBytes % (channels_ * 2);
    buffer.flags = bytes < capacity ? pfAudioFlags::endOfStream : 0;
    buffer.context = voice->contextFor(bufferIds_[index]);
    voice->sourceVoice->submitSourceBuffer(buffer);
}

bool wsMusic::refillBuffers() {
    if (atEnd_) return true;
    const uint32_t last = voice->lastFinished.load();
    for (uint32_t i = 0; i < kBuffers; ++i) {
        if (bufferIds_[i] > last) continue;
        const uint32_t got = decodePcm(pcmBlock_ + i * kBufferBytes, kBufferBytes);
        if (failed_.load()) return true;
        if (got > 0) queueBuffer(i, got);
        if (atEnd_) return true;
    }
    return false;
}

bool wsMusic::reopenDecoder() {
    const ov_callbacks callbacks{streamed_ ? &readStreamCallback : &readMemoryCallback, nullptr,
                                 nullptr, nullptr};
    if (ov_test_callbacks(this, &decoder_, nullptr, 0, callbacks) != 0) return false;
    decoderOpen_ = true;
    return ov_test_open(&decoder_) == 0;
}

// Fills up to bytes of 16-bit little-endian interleaved samples, in whole frames. At the end of
// a looping file the decoder reopens on the data that restarts behind it, without a gap. A file
// that yields no sample between two reopens (its audio pages all damaged, say) ends instead: it
// would reopen for ever.
uint32_t wsMusic::decodePcm(uint8_t* destination, uint32_t bytes) {
    const uint32_t frameBytes = channels_ * 2;
    if (!decoderOpen_ || frameBytes == 0) return 0;
    bytes -= bytes % frameBytes;
    uint32_t got = 0;
    bool reopenedWithoutSamples = false;
    while (got < bytes) {
        int section = 0;
        const long result = ov_read(&decoder_, reinterpret_cast<char*>(destination + got),
                                    static_cast<int>(bytes - got), 0, 2, 1, &section);
        if (result < 0) {
            fail("its audio data is damaged");
            return got;
        }
        if (result > 0) {
            got += static_cast<uint32_t>(result);
            atEnd_ = false;
            reopenedWithoutSamples = false;
            continue;
        }
        if (!loopPending_ || reopenedWithoutSamples) {
            atEnd_ = true;
            return got;
        }
        // The read that restarts a streamed file is waited for, as a half still being read is:
        // a buffer cut short here would be queued as the stream's last, and the voice would
        // count as stopped while the music goes on.
        if (streamed_ && !awaitRead()) {
            fail("could not be read");
            return got;
        }
        ov_clear(&decoder_);
        decoderOpen_ = false;
        endOfData_ = false;
        loopPending_ = false;
        if (!reopenDecoder()) {
            fail("it could not be decoded again from its start to loop");
            return got;
        }
        reopenedWithoutSamples = true;
    }
    return got;
}

size_t wsMusic::readMemory(uint8_t* destination, size_t bytes) {
    if (endOfData_) return 0;
    const size_t count = std::min<size_t>(bytes, bytesLeft_);
    memcpy(destination, wholeFile_ + (wholeSize_ - bytesLeft_), count);
    bytesLeft_ -= static_cast<uint32_t>(count);
    if (bytesLeft_ == 0) {
        loopPending_ = looping.load();
        if (loopPending_) {
            bytesLeft_ = wholeSize_;
            endOfData_ = true;
        }
    }
    return count;
}

// Copies from the current half; an emptied half is refilled by an overlapped read while the
// other one is used. A half still being read is waited for, so slow reads never look like the
// end of the file.
size_t wsMusic::readStream(uint8_t* destination, size_t bytes) {
    if (endOfData_) return 0;
    if (readInFlight_ && file_->finishAsyncRead()) settleRead();
    size_t copied = 0;
    while (copied < bytes) {
        const size_t count = std::min<size_t>(bytes - copied, bytesLeft_);
        memcpy(destination + copied,
               halves_[currentHalf_] + (halfBytes_[currentHalf_] - bytesLeft_), count);
        bytesLeft_ -= static_cast<uint32_t>(count);
        copied += count;
        if (bytesLeft_ != 0) continue;
        if (!nextHalf()) {
            loopPending_ = looping.load();
            if (loopPending_) {
                awaitRead();
                file_->rewind();
                startFullRead();
                endOfData_ = true;
            }
            return copied;
        }
    }
    return copied;
}

// Moves on to the other half and starts refilling the emptied one. A half that a short read
// left empty is not the end of the file: the read just started is waited for and used instead.
// False at the end of the file, or when a read failed (its half stays empty).
bool wsMusic::nextHalf() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        awaitRead();
        const uint32_t emptied = currentHalf_;
        currentHalf_ ^= 1;
        bytesLeft_ = halfBytes_[currentHalf_];
        const int32_t asked =
            file_->beginAsyncRead(static_cast<int32_t>(kHalfBytes), halves_[emptied]);
        halfBytes_[emptied] = 0;
        readInFlight_ = asked > 0;
        readTarget_ = emptied;
        if (bytesLeft_ != 0) return true;
        if (!readInFlight_) return false;
    }
    return false;
}

size_t wsMusic::readMemoryCallback(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    const size_t got =
        static_cast<wsMusic*>(source)->readMemory(static_cast<uint8_t*>(buffer), size * count);
    // The decoder takes an empty read with errno set for a read error.
    errno = 0;
    return got / size;
}

size_t wsMusic::readStreamCallback(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    const size_t got =
        static_cast<wsMusic*>(source)->readStream(static_cast<uint8_t*>(buffer), size * count);
    errno = 0;
    return got / size;
}

void wsMusic::closeStream() {
    // Nothing queued may point into the blocks freed below.
    if (voice) {
        voice->stop(0);
        voice->beginGeneration();
    }
    if (decoderOpen_) ov_clear(&decoder_);
    decoderOpen_ = false;
    file_.release();
    readInFlight_ = false;
    delete[] readBlock_;
    readBlock_ = nullptr;
    halves_[0] = halves_[1] = nullptr;
    delete[] wholeFile_;
    wholeFile_ = nullptr;
    wholeSize_ = 0;
    delete[] pcmBlock_;
    pcmBlock_ = nullptr;
    atEnd_ = true;
    loopPending_ = false;
    needsOpen_ = true;
}
