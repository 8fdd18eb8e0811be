/*
 * Checks the per-voice layer beneath sounds: output matrices, pitch caching, reset on reuse,
 * buffer-generation tags, 3D distance and Doppler results, listener averaging, and the filter and
 * reverb switches. VoiceTest takes one 48000 Hz 16-bit mono voice from the manager in SetUp and
 * gives it back in TearDown. listenAt() sets a single listener and runs an update so that update3d
 * sees it. SurroundTest runs the fixture with 6 output channels. The values expected from update3d
 * are traced from its position and its minimum and maximum distance arguments, 5 and 70 in most
 * calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/wsAudio.h"
#include "engine/audio/wsAudioVoice.h"
#include "platform/audio/pfAudioTestHooks.h"
#include "tests/engine/audio/audioFixture.h"

namespace {

class SurroundTest : public AudioFixture {
protected:
    // Six output channels in place of the fixture's default, so the surround matrix can be read.
    uint32_t outputChannels() const override { return 6; }
};

class VoiceTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        voice = manager->acquireSourceVoice(48000, 16, 1);
        ASSERT_NE(voice, nullptr);
    }
    void TearDown() override {
        manager->releaseSourceVoice(voice);
        AudioFixture::TearDown();
    }
    void listenAt(const elVec3& position) {
        manager->setListenerCount(1);
        elMatrix34 transform;
        transform.translation() = position;
        manager->setListenerTransform(0, transform);
        // The update is needed so the listener transform reaches what update3d reads.
        update();
    }

    wsAudioVoice* voice = nullptr;
};

}  // namespace

TEST_F(SurroundTest, MonoVoiceStartsWithTheSurroundMatrix) {
    wsAudioVoice* voice = manager->acquireSourceVoice(22050, 16, 1);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(manager->outputChannels(), 6u);
    float matrix[6];
    // Output matrices use the XAudio2 layout, one row of source channels per output. For stereo,
    // [0] is input 0 to output 0 and [3] is input 1 to output 1.
    voice->sourceVoice->getOutputMatrix(1, 6, matrix);
    const float expected[6] = {1.0f, 1.0f, 0.2f, 0.0f, 0.1f, 0.1f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(matrix[i], expected[i]) << i;
    wsAudioVoice* stereo = manager->acquireSourceVoice(22050, 16, 2);
    float stereoMatrix[12];
    stereo->sourceVoice->getOutputMatrix(2, 6, stereoMatrix);
    EXPECT_EQ(stereoMatrix[0], 1.0f);
    EXPECT_EQ(stereoMatrix[3], 1.0f);
    // The cross terms [1] and [2] and the input 0 to output 2 term are zero, so stereo passes
    // straight to the first two outputs.
    EXPECT_EQ(stereoMatrix[1] + stereoMatrix[2] + stereoMatrix[4], 0.0f);
    manager->releaseSourceVoice(voice);
    manager->releaseSourceVoice(stereo);
}

TEST_F(VoiceTest, StereoOutputMatrixAndPitchSentOnlyOnChange) {
    wsAudioVoice* stereo = manager->acquireSourceVoice(48000, 16, 2);
    float matrix[4];
    stereo->sourceVoice->getOutputMatrix(2, 2, matrix);
    EXPECT_EQ(matrix[0], 1.0f);
    EXPECT_EQ(matrix[1], 0.0f);
    EXPECT_EQ(matrix[2], 0.0f);
    EXPECT_EQ(matrix[3], 1.0f);
    manager->releaseSourceVoice(stereo);

    const uint32_t before = voice->sourceVoice->frequencyRatioCalls();
    // Pitch is in octaves and the ratio is 2 to that power, so 0 gives 1.0 and -1 gives 0.5. The
    // repeated value is not sent.
    voice->setPitch(0.0f);
    voice->setPitch(0.0f);
    EXPECT_EQ(voice->sourceVoice->frequencyRatioCalls(), before + 1);
    EXPECT_EQ(voice->sourceVoice->getFrequencyRatio(), 1.0f);
    voice->setPitch(-1.0f);
    EXPECT_FLOAT_EQ(voice->sourceVoice->getFrequencyRatio(), 0.5f);
}

TEST_F(VoiceTest, AReusedVoiceKeepsNothingOfItsLastOwner) {
    const float silent[1] = {0.0f};
    voice->sourceVoice->setChannelVolumes(1, silent);  // as a muted music stream leaves it
    voice->sourceVoice->setVolume(0.0f);
    voice->setPitch(-1.0f);
    // The voice goes back carrying a zero channel volume, a zero volume and a pitch of -1.
    manager->releaseSourceVoice(voice);
    wsAudioVoice* again = manager->acquireSourceVoice(48000, 16, 1);
    ASSERT_EQ(again, voice);
    float channel = 0.0f;
    voice->sourceVoice->getChannelVolumes(1, &channel);
    // Reacquiring resets the channel volume, the volume and the frequency ratio to 1.
    EXPECT_EQ(channel, 1.0f);
    EXPECT_EQ(voice->sourceVoice->getVolume(), 1.0f);
    EXPECT_EQ(voice->sourceVoice->getFrequencyRatio(), 1.0f);
    voice->setPitch(-1.0f);
    EXPECT_FLOAT_EQ(voice->sourceVoice->getFrequencyRatio(), 0.5f)
        << "the first pitch after a reset is sent, whatever it is";
}

TEST_F(VoiceTest, BufferEndsOfAnOlderGenerationDoNotCountAsFinished) {
    voice->beginGeneration();
    // contextFor tags a buffer index with the current generation, so after the next
    // beginGeneration this tag is stale.
    void* old = voice->contextFor(5);
    voice->beginGeneration();
    voice->lastFinished.store(2);
    voice->playing.store(true);
    // A stale buffer end leaves lastFinished at 2 but still clears playing.
    voice->onBufferEnd(old);
    EXPECT_EQ(voice->lastFinished.load(), 2u);
    EXPECT_FALSE(voice->playing.load()) << "nothing queued: no longer playing";
    voice->onBufferEnd(voice->contextFor(7));
    EXPECT_EQ(voice->lastFinished.load(), 7u);
    // After 20 more generations the counter has wrapped, and a tag from the current generation is
    // still recognised.
    for (int i = 0; i < 20; ++i) voice->beginGeneration();
    voice->onBufferEnd(voice->contextFor(9));
    EXPECT_EQ(voice->lastFinished.load(), 9u) << "the generation wraps in 4 bits";
}

TEST_F(VoiceTest, EmitterIsPulledInByTheMinimumDistance) {
    listenAt(elVec3(10.0f, 0.0f, 0.0f));  // looking along +z
    // The emitter is 3 ahead of the listener, inside the minimum 5, so the distance becomes 0.1
    // and so does the inner radius. Gain falls linearly over 65 = 70 - 5, here 1 - 0.1/65.
    voice->update3d(1.0f / 60, 1.0f, 0.0f, elVec3(10.0f, 0.0f, 3.0f), true, 5.0f, 70.0f, 1.0f);
    EXPECT_NEAR(voice->dsp.emitterToListenerDistance, 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(voice->emitter.innerRadius, 0.1f);
    EXPECT_NEAR(std::hypot(voice->monoMatrix[0], voice->monoMatrix[1]), 1.0f - 0.1f / 65.0f, 1e-3)
        << "full gain inside the minimum distance";

    voice->update3d(1.0f / 60, 1.0f, 0.0f, elVec3(10.0f, 0.0f, 40.0f), true, 5.0f, 70.0f, 1.0f);
    // 40 ahead less the minimum 5 gives 35, with the curve scaled by 65. The gain 1 - 35/65 is
    // split equally, sqrt(0.5) per side, for a sound straight ahead.
    EXPECT_NEAR(voice->dsp.emitterToListenerDistance, 35.0f, 1e-4);
    EXPECT_FLOAT_EQ(voice->emitter.curveDistanceScaler, 65.0f);
    const float gain = 1.0f - 35.0f / 65.0f;
    EXPECT_NEAR(voice->monoMatrix[0], gain * std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(voice->monoMatrix[1], gain * std::sqrt(0.5f), 1e-4);

    // Right-handed +x is the listener's left; off the cone's inner part it is a little quieter.
    voice->update3d(1.0f / 60, 1.0f, 0.0f, elVec3(50.0f, 0.0f, 0.0f), true, 5.0f, 70.0f, 1.0f);
    // Also 35 after the minimum, but all the gain goes to side 0, multiplied by a cone factor
    // below 1.
    EXPECT_NEAR(voice->monoMatrix[0], gain * (1.0f - 0.25f * 15.0f / 90.0f), 1e-4);
    EXPECT_NEAR(voice->monoMatrix[1], 0.0f, 1e-4);
}

TEST_F(VoiceTest, DopplerOnlyForPlausibleMovesAndSilenceWithoutListeners) {
    listenAt(elVec3());
    const float step = 0.5f;
    // With the flag true the Doppler factor stays 1.
    voice->update3d(step, 1.0f, 0.0f, elVec3(0, 0, 30), true, 1.0f, 100.0f, 1.0f);
    EXPECT_EQ(voice->dsp.dopplerFactor, 1.0f);
    voice->update3d(step, 1.0f, 0.0f, elVec3(0, 0, 20), false, 1.0f, 100.0f, 1.0f);
    // Moving from 30 to 20 in 0.5 s is 20 units per second towards the listener, and the factor
    // goes straight into the frequency ratio.
    EXPECT_NEAR(voice->dsp.dopplerFactor, 343.5f / (343.5f - 20.0f), 1e-4) << "20 units/s closer";
    EXPECT_NEAR(voice->sourceVoice->getFrequencyRatio(), voice->dsp.dopplerFactor, 1e-5);
    voice->update3d(step, 1.0f, 0.0f, elVec3(0, 0, 100), false, 1.0f, 100.0f, 1.0f);
    // Moving from 20 to 100 in 0.5 s is 160 units per second.
    EXPECT_EQ(voice->dsp.dopplerFactor, 1.0f) << "a jump of 160 units/s is a teleport";

    manager->setListenerCount(0);
    // With no listeners both sides are silent, and the third argument 1.0 still gives a ratio of
    // 2.0 with no Doppler.
    voice->update3d(step, 1.0f, 1.0f, elVec3(0, 0, 20), false, 1.0f, 100.0f, 1.0f);
    EXPECT_EQ(voice->monoMatrix[0] + voice->monoMatrix[1], 0.0f);
    EXPECT_FLOAT_EQ(voice->sourceVoice->getFrequencyRatio(), 2.0f);
}

TEST_F(VoiceTest, ListenersAreAveraged) {
    manager->setListenerCount(2);
    elMatrix34 a;
    elMatrix34 b;
    b.translation() = elVec3(0, 0, 1000);
    manager->setListenerTransform(0, a);
    manager->setListenerTransform(1, b);
    update();
    // The emitter is 2 from listener 0, within the minimum, so 0.1 with near full gain. It is 998
    // from listener 1, which is 993 after the minimum and past the 65 fall-off, so zero gain. Both
    // the matrix and the distance are the average of the two.
    voice->update3d(1.0f, 1.0f, 0.0f, elVec3(0, 0, 2), true, 5.0f, 70.0f, 1.0f);
    EXPECT_NEAR(voice->monoMatrix[0] + voice->monoMatrix[1], std::sqrt(2.0f) / 2, 1e-2)
        << "heard fully by one listener, not at all by the other";
    EXPECT_NEAR(voice->dsp.emitterToListenerDistance, (0.1f + 993.0f) / 2, 1e-2);
}

TEST_F(VoiceTest, LowPassAndReverbSwitches) {
    voice->setLowPassEnabled(true);
    pfFilterParameters p;
    voice->sourceVoice->getFilterParameters(p);
    // The cutoff is set as the coefficient 2 sin(pi * 640 / rate) with 1/Q 0.5. Disabling restores
    // 1 and 1.
    EXPECT_FLOAT_EQ(p.frequency, 2.0f * std::sin(3.14159265f * 640.0f / 48000.0f));
    EXPECT_FLOAT_EQ(p.oneOverQ, 0.5f);
    voice->setLowPassEnabled(false);
    voice->sourceVoice->getFilterParameters(p);
    EXPECT_EQ(p.frequency, 1.0f);
    EXPECT_EQ(p.oneOverQ, 1.0f);
    wsAudioVoice* slow = manager->acquireSourceVoice(3000, 16, 1);
    slow->setLowPassEnabled(true);
    slow->sourceVoice->getFilterParameters(p);
    // At 3000 Hz the formula would give about 1.24, and 1.0 is expected, the same as with the
    // filter off.
    EXPECT_EQ(p.frequency, 1.0f) << "640 Hz is above what 3000 Hz can carry";
    manager->releaseSourceVoice(slow);

    // The level 0.3 shows up as a wet/dry mix of 30. Enabling reverb on the voice adds one effect
    // and disabling removes it.
    manager->setReverb(true, 0.3f, 0);
    voice->setReverbEnabled(true);
    EXPECT_EQ(voice->sourceVoice->getEffectCount(), 1u);
    EXPECT_FLOAT_EQ(voice->reverbEffect->getParameters().wetDryMix, 30.0f);
    voice->setReverbEnabled(false);
    EXPECT_EQ(voice->sourceVoice->getEffectCount(), 0u);
}

TEST_F(VoiceTest, PositionalSoundAtTheListener) {
    elWaveBatchWriter writer;
    writer.addPcm16("near", 48000, 1, rampSamples(100));
    addBank("audio/audio.wavebatch", writer);
    listenAt(elVec3(3, 0, 0));
    elSSP<elAudio> s;
    manager->createSound(s, elAudioName("near"), 1, 0);
    // This position is 497 from the listener at x=3.
    s->position = elVec3(500, 0, 0);
    s->atListener = true;
    s->play();
    update();
    wsAudioVoice* v = static_cast<wsAudio*>(s.get())->voice;
    // atListener puts the emitter at the listener, giving distance 0 and equal gain on both sides.
    EXPECT_NEAR(v->dsp.emitterToListenerDistance, 0.0f, 1e-5);
    EXPECT_NEAR(v->monoMatrix[0], std::sqrt(0.5f), 1e-4) << "at the listener: everywhere";
    s->atListener = false;
    update();
    EXPECT_EQ(v->monoMatrix[0] + v->monoMatrix[1], 0.0f) << "beyond the maximum distance";
}

TEST_F(VoiceTest, AVoiceWithoutItsReverbIsRefusedWithAMessage) {
    // One reverb creation failure refuses the voice with one message, and the source voice made
    // for it is destroyed, so the count is unchanged.
    pfAudioTestHooks::reverbCreationFailures = 1;
    const uint32_t voices = manager->engine()->sourceVoiceCount();
    EXPECT_EQ(manager->acquireSourceVoice(32000, 16, 1), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "XAudio2CreateReverb() failed: XAUDIO2_E_XAPO_CREATION_FAILED");
    EXPECT_EQ(manager->engine()->sourceVoiceCount(), voices) << "the half-made voice is gone";
}
