/*
 * Drives the mixer through a test output backend that renders on demand, checking output samples,
 * callbacks and refusals. MixerTest installs that backend, creates the engine and its mastering
 * voice, and gives each test one source voice whose RecordingCallback logs buffer starts, ends,
 * loop ends and stream ends. output->render(n) returns n interleaved frames and fires the
 * callbacks reached while mixing them. The last test builds everything by hand so the test hooks
 * can fail creation and device opening.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/pfAudioEngine.h"
#include "platform/audio/pfAudioTestHooks.h"
#include "platform/audio/pfTestAudioBackend.h"

namespace {

struct RecordingCallback : pfVoiceCallback {
    void onVoiceProcessingPassStart(uint32_t) override {}
    void onVoiceProcessingPassEnd() override {}
    void onStreamEnd() override { ++streamEnds; }
    void onBufferStart(void* context) override { started.push_back(context); }
    // Reads the voice's state inside the callback, so a test sees whether the ending buffer still
    // counts as queued when reported.
    void onBufferEnd(void* context) override {
        ended.push_back(context);
        pfVoiceState state;
        voice->getState(state);
        queuedAtEnd.push_back(state.buffersQueued);
    }
    void onLoopEnd(void*) override { ++loopEnds; }
    void onVoiceError(void*, pfResult) override {}

    pfSourceVoice* voice = nullptr;
    std::vector<void*> started;
    std::vector<void*> ended;
    std::vector<uint32_t> queuedAtEnd;
    int streamEnds = 0;
    int loopEnds = 0;
};

// The alignment follows the size: 2 channels of 16 bits give blockAlign 4 and, at 48000 Hz, 192000
// bytes per second.
pfWaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits = 16) {
    pfWaveFormat f;
    f.formatTag = pfWaveFormatTag::extensiblePcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.validBitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// Two bytes per sample; the buffer keeps only a pointer to the vector's data.
pfAudioBuffer bufferOf(const std::vector<int16_t>& samples, void* context, uint32_t flags = 0) {
    pfAudioBuffer b;
    b.audioData = reinterpret_cast<const uint8_t*>(samples.data());
    b.audioBytes = static_cast<uint32_t>(samples.size() * 2);
    b.context = context;
    b.flags = flags;
    return b;
}

// An engine on the test output with its mastering voice, and one source voice per test.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend must exist before the engine; the zeros given to the mastering voice leave
        // channels and rate to it, as the last test sees with 6 and 44100.
        pfTestAudioBackend::install(outputChannels(), 48000);
        ASSERT_EQ(pfAudioEngine::create(engine), pfResults::ok);
        ASSERT_EQ(engine->createMasteringVoice(master, 0, 0, 0, 0, nullptr), pfResults::ok);
        output = pfTestAudioBackend::current();
        ASSERT_NE(output, nullptr);
    }
    // Pointers a test already released are set to null, so they are skipped; clearing the factory
    // leaves the next test with no backend installed.
    void TearDown() override {
        if (voice) voice->destroyVoice();
        if (master) master->destroyVoice();
        if (engine) engine->release();
        pfAudioBackend::setFactory(nullptr);
    }
    virtual uint32_t outputChannels() const { return 2; }

    void makeVoice(const pfWaveFormat& format, uint32_t flags = 0) {
        // 11.0 is the largest frequency ratio, which the resampling test expects as the clamp.
        ASSERT_EQ(engine->createSourceVoice(voice, format, flags, 11.0f, &callback, nullptr),
                  pfResults::ok);
        callback.voice = voice;
    }

    pfAudioEngine* engine = nullptr;
    pfMasteringVoice* master = nullptr;
    pfSourceVoice* voice = nullptr;
    pfTestAudioBackend* output = nullptr;
    RecordingCallback callback;
};

}  // namespace

TEST_F(MixerTest, MonoBufferPlaysSampleExactThroughTheMatrixThenEnds) {
    makeVoice(pcm(1, 48000));
    const std::vector<int16_t> samples = {1000, -2000, 32767, -32768, 5};
    int context = 0;
    ASSERT_EQ(voice->submitSourceBuffer(bufferOf(samples, &context, pfAudioFlags::endOfStream)),
              pfResults::ok);
    // At volume 2 the left gain is 0.5 · 2 = 1 and the right 0.25 · 2 = 0.5: left samples are the
    // source held within [-1, 1], right ones half of it.
    const float levels[2] = {0.5f, 0.25f};
    ASSERT_EQ(voice->setOutputMatrix(master, 1, 2, levels), pfResults::ok);
    voice->setVolume(2.0f);
    EXPECT_TRUE(output->render(4).size() == 8) << "a voice not started stays silent";
    EXPECT_TRUE(callback.started.empty());
    voice->start();
    const std::vector<float> out = output->render(8);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float s = static_cast<float>(samples[i]) / 32768.0f;
        EXPECT_FLOAT_EQ(out[2 * i], std::clamp(s * 1.0f, -1.0f, 1.0f)) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], s * 0.5f) << i;
    }
    // The 8 rendered frames outrun the 5 samples; the rest must be silence.
    for (size_t i = samples.size() * 2; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f);
    ASSERT_EQ(callback.ended.size(), 1u);
    EXPECT_EQ(callback.ended[0], &context);
    EXPECT_EQ(callback.queuedAtEnd[0], 0u) << "an ended buffer is no longer queued";
    EXPECT_EQ(callback.streamEnds, 1);
    pfVoiceState state;
    voice->getState(state);
    EXPECT_EQ(state.samplesPlayed, samples.size());
}

TEST_F(MixerTest, EightBitStereoWithChannelVolumesAndConsecutiveBuffers) {
    makeVoice(pcm(2, 48000, 8));
    // 8-bit samples centre on 128: (v − 128) / 128, with the right channel at volume 0.5, so 192
    // gives 0.25 and 255 gives 127/256; the third frame comes straight from the second buffer.
    const uint8_t first[4] = {128, 192, 0, 255};
    const uint8_t second[2] = {64, 128};
    pfAudioBuffer a;
    a.audioData = first;
    a.audioBytes = 4;
    pfAudioBuffer b;
    b.audioData = second;
    b.audioBytes = 2;
    ASSERT_EQ(voice->submitSourceBuffer(a), pfResults::ok);
    ASSERT_EQ(voice->submitSourceBuffer(b), pfResults::ok);
    const float volumes[2] = {1.0f, 0.5f};
    voice->setChannelVolumes(2, volumes);
    voice->start();
    const std::vector<float> out = output->render(3);
    const float expected[6] = {0.0f, 0.25f, -1.0f, 127.0f / 256.0f, -0.5f, 0.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(callback.ended.size(), 2u);
}

TEST_F(MixerTest, ResamplesByRateAndFrequencyRatio) {
    // A 24000 Hz source into 48000 Hz output advances half a frame per output frame, so the ramp
    // of 100 per frame reads 0, 50, 100 and stands at frame 4, value 400, after 8 frames.
    makeVoice(pcm(1, 24000));
    std::vector<int16_t> ramp(64);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 100);
    voice->submitSourceBuffer(bufferOf(ramp, nullptr));
    voice->start();
    std::vector<float> out = output->render(8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[2 * i] * 32768.0f, i * 50.0f, 1e-2) << i;
    // 4 × 0.5 = 2 source frames per output frame: 400, 600, 800, 1000.
    voice->setFrequencyRatio(4.0f);  // 2 source frames per output frame now
    out = output->render(4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[2 * i] * 32768.0f, 400.0f + i * 200.0f, 1e-2);
    voice->setFrequencyRatio(100.0f);
    EXPECT_FLOAT_EQ(voice->getFrequencyRatio(), 11.0f) << "clamped to the voice's maximum";
}

TEST_F(MixerTest, LoopRegionRepeatsAndFiniteLoopsEnd) {
    makeVoice(pcm(1, 48000));
    const std::vector<int16_t> samples = {10, 20, 30, 40};
    pfAudioBuffer b = bufferOf(samples, nullptr);
    // The region is samples 20 and 30; two loops play it three times before 40, so 8 frames sound
    // and the last 2 are silent.
    b.loopBegin = 1;
    b.loopLength = 2;
    b.loopCount = 2;
    ASSERT_EQ(voice->submitSourceBuffer(b), pfResults::ok);
    voice->start();
    const std::vector<float> out = output->render(10);
    const int expected[10] = {10, 20, 30, 20, 30, 20, 30, 40, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[2 * i] * 32768.0f, expected[i], 1e-3) << i;
    EXPECT_EQ(callback.loopEnds, 2);
    EXPECT_EQ(callback.ended.size(), 1u);

    // With begin and length 0 the whole 4-frame buffer loops, so 1000 frames give 250 more loop
    // ends and no buffer end.
    b.loopCount = pfLoopInfinite;
    b.loopBegin = 0;
    b.loopLength = 0;
    voice->submitSourceBuffer(b);
    output->render(1000);
    EXPECT_EQ(callback.ended.size(), 1u) << "an endless loop never ends";
    EXPECT_EQ(callback.loopEnds, 2 + 250);
}

TEST_F(MixerTest, RefusesBadBuffersAndAFullQueue) {
    // Two 16-bit channels make 4-byte frames, so 8 samples are 4 frames: playBegin 4 is the end, 1
    // + 4 and 3 + 2 pass it, and 6 bytes is a frame and a half.
    makeVoice(pcm(2, 44100));
    const std::vector<int16_t> samples(8, 1);
    pfAudioBuffer odd = bufferOf(samples, nullptr);
    odd.audioBytes = 6;  // not whole frames
    pfAudioBuffer late = bufferOf(samples, nullptr);
    late.playBegin = 4;
    pfAudioBuffer longPlay = bufferOf(samples, nullptr);
    longPlay.playBegin = 1;
    longPlay.playLength = 4;
    pfAudioBuffer loopOutside = bufferOf(samples, nullptr);
    loopOutside.loopCount = 1;
    loopOutside.loopBegin = 3;
    loopOutside.loopLength = 2;
    pfAudioBuffer badCount = bufferOf(samples, nullptr);
    badCount.loopCount = 300;
    pfAudioBuffer empty;
    for (const pfAudioBuffer& b : {odd, late, longPlay, loopOutside, badCount, empty}) {
        EXPECT_EQ(voice->submitSourceBuffer(b), pfResults::invalidArgument);
    }
    // A full queue refuses a valid buffer as an invalid call, not an invalid argument.
    for (uint32_t i = 0; i < pfMaxQueuedBuffers; ++i) {
        ASSERT_EQ(voice->submitSourceBuffer(bufferOf(samples, nullptr)), pfResults::ok);
    }
    EXPECT_EQ(voice->submitSourceBuffer(bufferOf(samples, nullptr)), pfResults::audioInvalidCall);
}

TEST_F(MixerTest, FlushKeepsOnlyThePlayingBufferAndReportsTheRestEnded) {
    makeVoice(pcm(1, 48000));
    const std::vector<int16_t> samples(100, 300);
    int contexts[3];
    // Three 100-frame buffers; after 10 frames the first is still playing.
    for (int& c : contexts) voice->submitSourceBuffer(bufferOf(samples, &c));
    voice->start();
    output->render(10);
    // The two dropped buffers are reported ended on the next render, the last queued first.
    voice->flushSourceBuffers();
    pfVoiceState state;
    voice->getState(state);
    EXPECT_EQ(state.buffersQueued, 1u);
    EXPECT_EQ(state.currentBufferContext, &contexts[0]);
    output->render(1);
    EXPECT_EQ(callback.ended, (std::vector<void*>{&contexts[2], &contexts[1]}));

    // Stopped, the voice loses its current buffer to the flush as well, so it restarts silent and
    // that buffer's end makes three.
    voice->stop();
    voice->flushSourceBuffers();
    voice->getState(state);
    EXPECT_EQ(state.buffersQueued, 0u) << "a stopped voice loses its playing buffer too";
    voice->start();
    const std::vector<float> out = output->render(2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(callback.ended.size(), 3u);
}

TEST_F(MixerTest, StopAndStartResumeWhereTheVoiceWas) {
    makeVoice(pcm(1, 48000));
    std::vector<int16_t> ramp(20);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
    voice->submitSourceBuffer(bufferOf(ramp, nullptr));
    // Ramp values equal their frame numbers, so after 5 frames and a stop the restart must read 5
    // then 6; out[2] is the second frame's left sample.
    voice->start();
    output->render(5);
    voice->stop();
    EXPECT_EQ(output->render(3)[0], 0.0f);
    voice->start();
    const std::vector<float> out = output->render(2);
    EXPECT_NEAR(out[0] * 32768.0f, 5.0f, 1e-3);
    EXPECT_NEAR(out[2] * 32768.0f, 6.0f, 1e-3);
}

TEST_F(MixerTest, LowPassFilterDampsHighFrequenciesAndFullOpenIsExact) {
    makeVoice(pcm(1, 48000), pfAudioFlags::useFilter);
    std::vector<int16_t> nyquist(2000);
    // Alternating ±16000 is the highest tone the 48000 Hz output can hold; frame 0 is −16000.
    for (size_t i = 0; i < nyquist.size(); ++i) nyquist[i] = (i % 2) ? 16000 : -16000;
    pfAudioBuffer b = bufferOf(nyquist, nullptr);
    b.loopCount = pfLoopInfinite;
    voice->submitSourceBuffer(b);
    voice->start();
    std::vector<float> out = output->render(4);
    EXPECT_FLOAT_EQ(out[0], -16000.0f / 32768.0f) << "frequency 1 passes everything";
    // 640 Hz cutoff in the form 2·sin(π·f/rate); 2000 frames are rendered first so the filter
    // settles before the peak is measured.
    pfFilterParameters low{pfFilterType::lowPass, 2.0f * std::sin(3.14159265f * 640 / 48000), 0.5f};
    ASSERT_EQ(voice->setFilterParameters(low), pfResults::ok);
    output->render(2000);
    out = output->render(100);
    float peak = 0.0f;
    for (size_t i = 0; i < out.size(); i += 2) peak = std::max(peak, std::fabs(out[i]));
    EXPECT_LT(peak, 0.01f);
    EXPECT_EQ(voice->setFilterParameters({pfFilterType::lowPass, 2.0f, 1.0f}),
              pfResults::invalidArgument);
}

TEST_F(MixerTest, ReverbRingsOutOnlyWhenStoppedWithTails) {
    makeVoice(pcm(1, 48000));
    pfReverbEffect* reverb = nullptr;
    ASSERT_EQ(pfCreateReverb(reverb), pfResults::ok);
    pfEffectDescriptor descriptor{reverb, true, 1};
    pfEffectChain chain{1, &descriptor};
    ASSERT_EQ(voice->setEffectChain(&chain), pfResults::ok);
    reverb->release();  // the voice holds it now
    pfReverbParameters wetOnly;
    wetOnly.wetDryMix = 100.0f;
    voice->setEffectParameters(0, wetOnly);
    const std::vector<int16_t> burst(2400, 20000);
    // Each run plays a 50 ms burst, stops with the given flags, flushes, then sums squared output
    // over the next 200 ms; with the mix fully wet only the reverb's tail can sound.
    auto energyAfterStop = [&](uint32_t flags) {
        voice->submitSourceBuffer(bufferOf(burst, nullptr));
        voice->start();
        output->render(2400);
        voice->stop(flags);
        voice->flushSourceBuffers();
        const std::vector<float> out = output->render(9600);
        float energy = 0.0f;
        for (float s : out) energy += s * s;
        return energy;
    };
    // Only playTails lets the tail ring out; a plain stop leaves exact silence.
    EXPECT_GT(energyAfterStop(pfAudioFlags::playTails), 1.0f);
    EXPECT_EQ(energyAfterStop(0), 0.0f);
    EXPECT_EQ(voice->getEffectCount(), 1u);
    voice->setEffectChain(nullptr);
    EXPECT_EQ(voice->getEffectCount(), 0u);
}

TEST_F(MixerTest, RefusesFormatsItCannotPlay) {
    // Refused are 4-bit samples, 9 channels, a 10 Hz rate and stereo 16-bit claiming blockAlign 2
    // instead of 4; each leaves the pointer null.
    pfSourceVoice* refused = nullptr;
    pfWaveFormat fourBit = pcm(1, 44100, 4);
    pfWaveFormat nine = pcm(9, 44100);
    pfWaveFormat slow = pcm(1, 10);
    pfWaveFormat misaligned = pcm(2, 44100);
    misaligned.blockAlign = 2;
    for (const pfWaveFormat& f : {fourBit, nine, slow, misaligned}) {
        EXPECT_EQ(engine->createSourceVoice(refused, f, 0, 11.0f, nullptr, nullptr),
                  pfResults::invalidArgument);
        EXPECT_EQ(refused, nullptr);
    }
    pfMasteringVoice* second = nullptr;
    EXPECT_EQ(engine->createMasteringVoice(second, 2, 48000, 0, 0, nullptr),
              pfResults::audioInvalidCall);
}

TEST_F(MixerTest, DeviceDetailsDescribeTheOutputAndAVoiceOutlivesTheEngine) {
    pfDeviceDetails details;
    // The 2-channel, 48000 Hz test backend is reported with a front-left and front-right mask;
    // only device 0 exists.
    ASSERT_EQ(engine->getDeviceDetails(0, details), pfResults::ok);
    EXPECT_EQ(details.outputFormat.channels, 2);
    EXPECT_EQ(details.outputFormat.samplesPerSec, 48000u);
    EXPECT_EQ(details.outputFormat.channelMask, pfSpeakers::frontLeft | pfSpeakers::frontRight);
    EXPECT_EQ(engine->getDeviceDetails(1, details), pfResults::invalidArgument);
    pfAudioTestHooks::deviceDetailsFailures = 1;
    EXPECT_TRUE(pfFailed(engine->getDeviceDetails(0, details)));

    makeVoice(pcm(1, 22050));
    // With the master and engine gone, the voice still answers; the null pointers keep TearDown
    // from releasing them again.
    master->destroyVoice();
    master = nullptr;
    engine->release();
    engine = nullptr;
    EXPECT_EQ(voice->setVolume(0.5f), pfResults::ok) << "still safe after the release";
}

TEST(pfAudioEngine, CreationAndDeviceFailuresAreReported) {
    // No fixture: the backend is installed by hand and its factory cleared at the end.
    pfTestAudioBackend::install(6, 44100);
    pfAudioEngine* engine = nullptr;
    // Each hook fails the next matching call once, so the retry succeeds; the failed create leaves
    // engine null.
    pfAudioTestHooks::engineCreationFailures = 1;
    EXPECT_TRUE(pfFailed(pfAudioEngine::create(engine)));
    EXPECT_EQ(engine, nullptr);
    ASSERT_EQ(pfAudioEngine::create(engine), pfResults::ok);
    pfMasteringVoice* master = nullptr;
    pfSourceVoice* voice = nullptr;
    EXPECT_EQ(engine->createSourceVoice(voice, pcm(1, 44100), 0, 2.0f, nullptr, nullptr),
              pfResults::audioInvalidCall)
        << "no source voice before the mastering voice";
    pfAudioTestHooks::deviceOpenFailures = 1;
    EXPECT_TRUE(pfFailed(engine->createMasteringVoice(master, 0, 0, 0, 0, nullptr)));
    ASSERT_EQ(engine->createMasteringVoice(master, 0, 0, 0, 0, nullptr), pfResults::ok);
    EXPECT_EQ(master->channels(), 6u);
    EXPECT_EQ(master->sampleRate(), 44100u);
    master->destroyVoice();
    engine->release();
    pfAudioBackend::setFactory(nullptr);
}
