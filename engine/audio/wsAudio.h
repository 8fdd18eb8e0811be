#pragma once

#include <cstdint>

#include "engine/audio/elAudio.h"
#include "engine/audio/wsAudioObject.h"
#include "engine/audio/wsAudioResource.h"
#include "engine/audio/wsWaveBatchTable.h"
#include "engine/core/elPooled.h"

// A sound on a borrowed source voice. Play, pause and stop only record the request; the
// per-frame update brings the voice from the state it was last brought to (the applied state)
// to the requested one, and keeps volume, pitch and position current while it plays. The first
// play finds the sound's bank and entry and borrows a voice of the entry's format; the voice
// stays with the sound until the sound goes.
class wsAudio final : public elAudio, public wsAudioObject, public elPooled<wsAudio, 496> {
public:
    enum State : uint32_t { stopped = 0, paused = 1, playing = 2 };

    wsAudio(int32_t positional, const elAudioName& name);
    ~wsAudio() override;

    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() override { return state_ == playing && !failed_; }
    uint32_t getCueCount() override { return entry_ ? entry_->cueCount : 0; }

    bool prepare(bool now) override;
    void update(float step) override;
    void setMixLevel(float level) override { mixLevel_ = level; }
    uint32_t getCategoryMask() override { return categories; }
    void setPausedByFocus(bool paused) override;
    void close() override;

    bool hasFailed() const { return failed_; }
    uint32_t requestedState() const { return state_; }
    uint32_t appliedState() const { return appliedState_; }

private:
    bool submitPcm();
    void updateMix(float step);

    uint32_t state_ = stopped;
    uint32_t appliedState_ = stopped;
    float mixLevel_ = 1.0f;
    wsWaveBatchHandle batch_;
    elSSP<wsAudioResource> entry_;
    uint32_t updateCount_ = 0;
    uint32_t stopStamp_ = 0xFFFFFFFFu;
    bool restart_ = false;
    bool failed_ = false;
    // The entry's data is on the voice and has not been stopped since: a play after a pause
    // resumes it. A sound paused before it ever played, or paused after a stop, has nothing to
    // resume and is queued afresh.
    bool queued_ = false;
};
