/*
 * Plays sounds through the fixture's manager and compares the rendered output with the ramp data
 * written into test banks. SetUp builds a sub-directory bank and a root bank that both hold an
 * entry named boom, so name lookup decides which one is heard. Each test calls update() to let the
 * manager act on play, pause and stop requests, then pulls frames with render() or left(). Those
 * frames are checked sample by sample against expected(), which wraps at kFrames so looping output
 * can be predicted. Beyond plain playback, the tests cover cue points, category gains, fades,
 * mute, failing sounds, 8-bit data, pitch, bank lifetime, voice reuse and name splitting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/wsAudio.h"
#include "engine/audio/wsAudioVoice.h"
#include "tests/engine/audio/audioFixture.h"

namespace {

// Length of the main test ramp; expected() wraps frame indexes at this value.
constexpr size_t kFrames = 1000;

class SoundTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        elWaveBatchWriter sfx;
        sfx.addPcm16("boom", 48000, 1, rampSamples(kFrames));
        // An ADPCM entry, which SoundsThatCannotPlayFailAndAreReaped expects to fail.
        sfx.addAdpcm("voice", 48000, 1, rampSamples(2000), 512);
        // Two 8-bit stereo frames, with left and right interleaved.
        sfx.addPcm8("tick", 48000, 2, {0, 255, 64, 192});
        // Cue values count samples, and the last one lies far beyond the 1000 samples of data.
        sfx.addPcm16("cued", 48000, 1, rampSamples(kFrames), {100, 300, 200, 5000000});
        addBank("audio/sfx/audio.wavebatch", sfx);
        elWaveBatchWriter root;
        // A short root-bank entry with the same name, told apart by its first sample of -500.
        root.addPcm16("boom", 48000, 1, rampSamples(10, -500));
        addBank("audio/audio.wavebatch", root);
    }

    // mask picks the categories the sound follows; 0 follows none.
    elSSP<elAudio> sound(const char* name, uint32_t mask = 0) {
        elSSP<elAudio> s;
        manager->createSound(s, elAudioName(name), 0, mask);
        return s;
    }

    // The left channel of the next frames.
    std::vector<float> left(uint32_t frames) {
        // render returns interleaved stereo floats, so frame i sits at 2*i (left) and 2*i+1
        // (right).
        const std::vector<float> out = render(frames);
        std::vector<float> l(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            l[i] = out[2 * i];
            EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "a mono sound reaches both sides";
        }
        return l;
    }

    static float expected(size_t frame, float gain = 1.0f) {
        // The ramp value is turned from 16-bit into float by dividing by 32768, then scaled. frame
        // % kFrames maps, for example, frame 2500 to 500 for looping output.
        return static_cast<float>(rampSamples(kFrames)[frame % kFrames]) / 32768.0f * gain;
    }
};

}  // namespace

TEST_F(SoundTest, OneShotPlaysItsSamplesThenIsReaped) {
    elSSP<elAudio> s;
    // The mixed-case name still finds the entry in the sfx bank.
    manager->playSound(s, elAudioName("SFX/Boom"), 0, 0.5f, 0.0f, nullptr, 0);
    // Dropping the handle does not stop a one-shot, because the manager's list keeps it.
    s.release();
    ASSERT_EQ(manager->oneShots().size(), 1u);
    update();
    const std::vector<float> out = left(kFrames + 200);
    for (size_t i = 0; i < kFrames; ++i) ASSERT_FLOAT_EQ(out[i], expected(i, 0.5f)) << i;
    // After the 1000 data frames only silence follows, with no loop.
    for (size_t i = kFrames; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    update();
    EXPECT_TRUE(manager->oneShots().empty());
    EXPECT_TRUE(manager->registeredObjects().empty()) << "the reaped sound is gone";
    EXPECT_EQ(manager->freeVoiceCount(), 1u) << "its voice waits for reuse";
}

TEST_F(SoundTest, LoopingSoundRepeatsWithoutAGapUntilStopped) {
    elSSP<elAudio> s = sound("sfx/boom");
    s->looping = true;
    s->play();
    update();
    // 2500 frames cover two and a half passes of the 1000-frame ramp, so both wrap points are
    // checked.
    const std::vector<float> out = left(2500);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], expected(i)) << i;
    update();
    EXPECT_TRUE(s->isPlaying());
    s->stop();
    update();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(left(10)[0], 0.0f);
}

TEST_F(SoundTest, StopThenPlayRestartsAndPauseThenPlayResumes) {
    elSSP<elAudio> s = sound("sfx/boom");
    s->play();
    update();
    // Consumes frames 0 to 299.
    left(300);
    s->play();
    update();
    EXPECT_FLOAT_EQ(left(1)[0], expected(300)) << "play on a playing sound changes nothing";
    s->stop();
    s->play();
    update();
    // The three frames after the restart are 0, 1 and 2, so the pause below leaves the position at
    // 3.
    std::vector<float> out = left(3);
    EXPECT_FLOAT_EQ(out[0], expected(0)) << "stop and play in one frame start over";
    EXPECT_FLOAT_EQ(out[2], expected(2));
    s->pause();
    update();
    // Paused output is silent and does not advance the data.
    EXPECT_EQ(left(5)[0], 0.0f);
    s->play();
    update();
    EXPECT_FLOAT_EQ(left(1)[0], expected(3)) << "resumes where it paused";
    s->stop();
    update();
    s->play();
    update();
    EXPECT_FLOAT_EQ(left(1)[0], expected(0)) << "a later play after a stop starts over too";
}

// A pause keeps the queued data for the next play; with nothing kept there is nothing to
// resume, so the play starts the sound afresh instead of leaving it silent.
TEST_F(SoundTest, PlayAfterAPauseWithNothingToResumeStartsOver) {
    elSSP<elAudio> s = sound("sfx/boom");
    // A pause before any play, while nothing is queued.
    s->pause();
    update();
    s->play();
    update();
    EXPECT_FLOAT_EQ(left(1)[0], expected(0)) << "paused before it ever played";
    // Advances to frame 100 before the stop.
    left(99);
    s->stop();
    update();
    s->pause();
    update();
    s->play();
    update();
    EXPECT_FLOAT_EQ(left(1)[0], expected(0)) << "stopped, then paused";
    update();
    EXPECT_TRUE(s->isPlaying());
}

// Cue values count samples; a looping sound plays from its start cue to its end cue and then
// repeats from its loop cue. Cues past the data end at the data's end.
TEST_F(SoundTest, LoopingWithCuePoints) {
    const struct {
        int32_t start, end, loop;
        size_t first, loopFrom, loopTo;  // frames of the entry
    } cases[] = {
        {0, 1, 2, 100, 200, 300},       // an introduction, then a loop inside it
        {0, 1, 0, 100, 100, 300},       // start and loop cues alike: one loop
        {2, 3, 2, 200, 200, kFrames},   // an end cue past the data
        {0, -1, 2, 100, 200, kFrames},  // no end cue
        {7, -1, 9, 0, 0, kFrames},      // cue indexes beyond the entry's cues
    };
    // Cue indexes pick from {100, 300, 200, 5000000}. In the first case, start cue 0 is 100, end
    // cue 1 is 300 and loop cue 2 is 200, so frames 100 to 299 play once and then 200 to 299
    // repeat. The end value 5000000 ends at 1000, and indexes 7 and 9 match no cue, so play starts
    // and loops from 0.
    for (const auto& c : cases) {
        elSSP<elAudio> s = sound("sfx/cued");
        s->looping = true;
        s->startCue = c.start;
        s->endCue = c.end;
        s->loopCue = c.loop;
        s->play();
        update();
        EXPECT_EQ(s->getCueCount(), 4u);
        const std::vector<float> out = left(2500);
        size_t at = c.first;
        for (size_t i = 0; i < out.size(); ++i, ++at) {
            // at tracks the expected entry frame and jumps back to loopFrom each time it reaches
            // loopTo.
            if (at == c.loopTo) at = c.loopFrom;
            ASSERT_FLOAT_EQ(out[i], expected(at))
                << c.start << "/" << c.end << "/" << c.loop << " " << i;
        }
        // Each case stops its sound, so the next case's output holds only its own sound.
        s->stop();
        update();
    }
}

TEST_F(SoundTest, CategoryVolumesFadesAndMuteScaleTheGain) {
    // Mask 16|64 selects categories 4 and 6.
    elSSP<elAudio> s = sound("sfx/boom", 16 | 64);
    elSSP<elAudio> free = sound("sfx/boom", 0);
    s->looping = free->looping = true;
    s->channelVolumes[0] = 0.8f;
    manager->setCategoryVolume(4, 0.5f);
    manager->setCategoryVolume(6, 0.5f);
    s->play();
    update();
    free->play();
    // All 32 categories go to 0.25, replacing the 0.5 values. s's gain becomes its channel volume
    // 0.8 times 0.25 for category 4 times 0.25 for category 6.
    manager->setCategoryVolumes(0xFFFFFFFF, 0.25f);
    update();
    wsAudioVoice* voice = static_cast<wsAudio*>(s.get())->voice;
    wsAudioVoice* other = static_cast<wsAudio*>(free.get())->voice;
    EXPECT_FLOAT_EQ(voice->sourceVoice->getVolume(), 0.8f * 0.25f * 0.25f);
    EXPECT_FLOAT_EQ(other->sourceVoice->getVolume(), 1.0f) << "mask 0 follows no category";

    manager->setCategoryVolumes(16 | 64, 1.0f);
    // Category 4 fades from 1.0 to 0 over 2 s. Each 0.5 s update takes 0.25 off, and the volume
    // holds at 0 once the fade is done.
    manager->fadeCategoryVolume(16, 0.0f, 2.0f);
    const float steps[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (float volume : steps) {
        update(1, 0.5f);
        EXPECT_FLOAT_EQ(manager->getCategoryVolume(4), volume);
        EXPECT_FLOAT_EQ(voice->sourceVoice->getVolume(), 0.8f * volume);
    }
    manager->setCategoryVolume(4, 1.0f);
    update();
    left(100);
    // 100 frames were rendered before muting, and the 200 muted frames still advance both looping
    // sounds.
    manager->setMute(true);
    update();
    EXPECT_EQ(left(200)[199], 0.0f);
    manager->setMute(false);
    update();
    // The expected frame is 300 = 100 + 200: s at gain 0.8 plus the unmasked sound at 1.0.
    EXPECT_FLOAT_EQ(left(1)[0], expected(300, 0.8f) + expected(300))
        << "muted sounds keep their place in the data";
}

TEST_F(SoundTest, SoundsThatCannotPlayFailAndAreReaped) {
    // A missing entry, a missing bank, the ADPCM entry and an empty name.
    const char* names[] = {"sfx/missing", "nobank/boom", "sfx/voice", ""};
    for (const char* name : names) {
        elSSP<elAudio> s;
        manager->playSound(s, elAudioName(name), 0, 1.0f, 0.0f, nullptr, 0);
        // isPlaying reports the request at once; only the update finds that nothing can play it.
        EXPECT_TRUE(s->isPlaying()) << "asked to play: " << name;
        update();
        EXPECT_FALSE(s->isPlaying()) << name;
        EXPECT_TRUE(static_cast<wsAudio*>(s.get())->hasFailed()) << name;
    }
    update();
    EXPECT_TRUE(manager->oneShots().empty());
    elSSP<elAudio> root = sound("boom");
    root->play();
    update();
    EXPECT_FLOAT_EQ(left(1)[0], -500.0f / 32768.0f) << "a name without '/' lives in the root bank";
}

TEST_F(SoundTest, EightBitStereoAndPitch) {
    elSSP<elAudio> s = sound("sfx/tick");
    s->play();
    update();
    const std::vector<float> out = render(2);
    // 8-bit data is unsigned, and (value - 128) / 128 maps 0 to -1, 255 to 127/128, 64 to -0.5 and
    // 192 to 0.5. Output alternates left and right.
    EXPECT_FLOAT_EQ(out[0], -1.0f);
    EXPECT_FLOAT_EQ(out[1], 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(out[2], -0.5f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    elSSP<elAudio> high = sound("sfx/boom", 2);
    // Pitch counts octaves and adds the category's offset: 0.5 + 0.5 is one octave, a frequency
    // ratio of 2.
    high->pitch = 0.5f;
    high->play();
    manager->setCategoryPitch(2, 0.5f);
    update();
    EXPECT_FLOAT_EQ(static_cast<wsAudio*>(high.get())->voice->sourceVoice->getFrequencyRatio(),
                    2.0f);
    // s follows no category, so its offset stays 0.
    EXPECT_EQ(static_cast<wsAudio*>(s.get())->pitchOffset, 0.0f);
}

TEST_F(SoundTest, ABankUsedByASoundSurvivesReleaseAllUntilTheSoundGoes) {
    elSSP<elAudio> s = sound("sfx/boom");
    s->play();
    update();
    // releaseAll keeps a bank while a live sound still uses it.
    manager->releaseAll();
    const elAudioName path("audio/sfx/audio.wavebatch");
    EXPECT_TRUE(manager->getWaveBatchTable()->slotOf(path)->batch);
    s.release();
    manager->releaseAll();
    EXPECT_FALSE(manager->getWaveBatchTable()->slotOf(path)->batch);
    // Once nothing holds them, releaseAll also frees the voices kept for reuse.
    EXPECT_EQ(manager->freeVoiceCount(), 0u);
}

TEST_F(SoundTest, VoicesAreReusedForTheirExactFormatOnly) {
    // After its release, the only free voice is 44100 Hz, 16-bit mono, and each differing format
    // below gets a new voice.
    wsAudioVoice* first = manager->acquireSourceVoice(44100, 16, 1);
    ASSERT_NE(first, nullptr);
    manager->releaseSourceVoice(first);
    wsAudioVoice* stereo = manager->acquireSourceVoice(44100, 16, 2);
    wsAudioVoice* slower = manager->acquireSourceVoice(22050, 16, 1);
    wsAudioVoice* narrow = manager->acquireSourceVoice(44100, 8, 1);
    EXPECT_NE(stereo, first);
    EXPECT_NE(slower, first);
    EXPECT_NE(narrow, first);
    // The three new voices were never in the free list, which still holds only first.
    EXPECT_EQ(manager->freeVoiceCount(), 1u);
    EXPECT_EQ(manager->acquireSourceVoice(44100, 16, 1), first);
    EXPECT_EQ(manager->acquireSourceVoice(44100, 4, 1), nullptr) << "4-bit PCM is refused";
    EXPECT_EQ(manager->acquireSourceVoice(44100, 16, 65537), nullptr)
        << "a channel count from a bank that would wrap to 1";
    for (wsAudioVoice* v : {first, stereo, slower, narrow}) manager->releaseSourceVoice(v);
}

TEST(wsAudioManagerNames, BanksAndLeavesOfSoundNames) {
    const struct {
        const char* name;
        const char* bank;
        const char* leaf;
    } cases[] = {
        {"sfx/boom", "audio/sfx/audio.wavebatch", "boom"},
        {"Boom", "audio/audio.wavebatch", "boom"},
        {"music/level/intro", "audio/music/level/audio.wavebatch", "intro"},
    };
    for (const auto& c : cases) {
        // The folder part of the name becomes audio/<folder>/audio.wavebatch, and a name without
        // '/' maps to audio/audio.wavebatch. The leaf is lower-cased.
        EXPECT_STREQ(wsAudioManager::waveBatchNameOf(elAudioName(c.name)).getString(), c.bank);
        EXPECT_STREQ(wsAudioManager::soundNameOf(elAudioName(c.name)).getString(), c.leaf);
    }
    // A default name gives no bank name.
    EXPECT_FALSE(wsAudioManager::waveBatchNameOf(elAudioName()).isValid());
}
