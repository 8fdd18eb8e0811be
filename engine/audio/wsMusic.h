#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>

#include "engine/audio/elMusic.h"
#include "engine/audio/wsAudioObject.h"
#include "engine/core/elPooled.h"
#include "engine/core/wsThread.h"
#include "engine/files/wsRawFile.h"
#include "platform/kernel/pfEvent.h"

// Music from an Ogg Vorbis file, "audio/<name>.ogg" under the data folder: streamed with
// overlapped reads into two 64 KB halves, or read whole once and decoded from memory. Each
// music object has a streaming thread that decodes into four rotating 32000-byte PCM buffers
// on its voice.
//
// The streaming thread and the game thread go in lock-step: the thread does one step, hands
// the game thread a command and waits; the game thread answers it during the music's
// per-frame update without ever waiting, and lets the thread go on. So everything that must
// happen on the game thread (getting a voice, applying play, pause and stop) happens in the
// answer, and the thread runs exactly one step per game frame.
class wsMusic final : public elMusic,
                      public wsAudioObject,
                      public wsThread,
                      public elPooled<wsMusic, 2> {
public:
    enum StreamState : uint32_t { opening = 1, stopped = 2, playing = 3, paused = 4 };
    enum Command : uint32_t { none = 0, getVoice = 3, stepDone = 4 };
    static constexpr uint32_t kHalfBytes = 0x10000;
    static constexpr uint32_t kBufferBytes = 32000;
    static constexpr uint32_t kBuffers = 4;

    wsMusic(int32_t positional, const elAudioName& name, bool streamed);
    ~wsMusic() override;

    void play() override;
    void pause() override;
    void stop() override;
    // Asked to play and able to: false once stopped, ended or failed.
    bool isPlaying() override { return playing_ && !failed_.load(); }

    bool prepare(bool) override { return failed_.load(); }
    void update(float step) override;
    void setMixLevel(float level) override { mixLevel_.store(level); }
    uint32_t getCategoryMask() override { return categories.load(); }
    void setPausedByFocus(bool paused) override;
    void close() override;

    int run() override;

    bool hasFailed() const { return failed_.load(); }
    // True while the streaming thread has finished a step and waits for the game thread.
    bool isWaitingForAnswer() const { return commandEvent_.isSet(); }
    uint32_t streamState() const { return streamState_.load(); }
    bool isStreamed() const { return streamed_; }

private:
    void streamStep();
    void openStream();
    void openDecoder();
    bool refillBuffers();
    void queueBuffer(uint32_t index, uint32_t bytes);
    uint32_t decodePcm(uint8_t* destination, uint32_t bytes);
    size_t readMemory(uint8_t* destination, size_t bytes);
    size_t readStream(uint8_t* destination, size_t bytes);
    bool reopenDecoder();
    void startFullRead();
    bool awaitRead();
    bool settleRead();
    bool nextHalf();
    void applyVolumes();
    void closeStream();
    // Closes the stream for good; a reason names the file's fault once on the error stream
    // (null for a failure of no file's making: no memory, no voice).
    void fail(const char* reason);

    static size_t readMemoryCallback(void* buffer, size_t size, size_t count, void* source);
    static size_t readStreamCallback(void* buffer, size_t size, size_t count, void* source);

    // Streamed mode.
    elSSP<wsRawFile> file_;
    uint8_t* readBlock_ = nullptr;
    uint8_t* halves_[2] = {};
    uint32_t halfBytes_[2] = {};
    uint32_t currentHalf_ = 0;
    uint32_t bytesLeft_ = 0;
    bool readInFlight_ = false;
    // What the read in flight fills: half 0 or 1, or both.
    static constexpr uint32_t kBothHalves = 2;
    uint32_t readTarget_ = kBothHalves;
    bool endOfData_ = false;
    bool atEnd_ = false;
    // Memory mode.
    uint8_t* wholeFile_ = nullptr;
    uint32_t wholeSize_ = 0;

    bool decoderOpen_ = false;
    OggVorbis_File decoder_{};
    uint8_t* pcmBlock_ = nullptr;
    uint32_t bufferIds_[kBuffers] = {};
    uint32_t nextId_ = 1;
    const bool streamed_;
    std::atomic<bool> failed_{false};
    bool loopPending_ = false;
    bool needsOpen_ = true;
    std::atomic<float> mixLevel_{1.0f};

    // Game thread only.
    uint32_t requestedState_ = stopped;
    bool requestPending_ = false;
    bool playing_ = false;

    // Handed over through the two events.
    std::atomic<uint32_t> streamState_{stopped};
    uint32_t previousState_ = stopped;
    uint32_t command_ = none;
    std::atomic<bool> quit_{false};
    bool threadStarted_ = false;
    // Closed for good: the streaming thread waits for an answer it never gets.
    bool closed_ = false;
    uint32_t sampleRate_ = 0;
    uint32_t channels_ = 0;
    pfEvent commandEvent_{false, false};
    pfEvent goOn_{false, true};
};
