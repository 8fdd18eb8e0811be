/*
 * Plays one short mono buffer through the device path with SDL on its dummy driver and waits for
 * the stream to end. With no backend factory installed, the engine opens a device whose own thread
 * pulls the mix, so the callback's end flag is atomic and the test polls it under a watchdog.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/pfAudioEngine.h"
#include "tests/support/watchdog.h"

namespace {

struct EndFlag : pfVoiceCallback {
    void onVoiceProcessingPassStart(uint32_t) override {}
    void onVoiceProcessingPassEnd() override {}
    // Set on the device thread, read on the test thread.
    void onStreamEnd() override { ended.store(true); }
    void onBufferStart(void*) override {}
    void onBufferEnd(void*) override {}
    void onLoopEnd(void*) override {}
    void onVoiceError(void*, pfResult) override {}
    std::atomic<bool> ended{false};
};

}  // namespace

// The device backend under SDL's dummy driver: its own thread pulls the mix in real time.
TEST(pfSdlAudioBackend, DummyDevicePlaysABufferToItsEnd) {
    Watchdog dog(30);
    // Set before the engine opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pfAudioBackend::setFactory(nullptr);
    pfAudioEngine* engine = nullptr;
    ASSERT_EQ(pfAudioEngine::create(engine), pfResults::ok);
    pfMasteringVoice* master = nullptr;
    ASSERT_EQ(engine->createMasteringVoice(master, 2, 48000, 0, 0, nullptr), pfResults::ok);
    pfDeviceDetails details;
    ASSERT_EQ(engine->getDeviceDetails(0, details), pfResults::ok);
    EXPECT_EQ(details.outputFormat.channels, 2);

    pfWaveFormat format;
    format.channels = 1;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 2;
    format.avgBytesPerSec = 88200;
    EndFlag callback;
    pfSourceVoice* voice = nullptr;
    ASSERT_EQ(engine->createSourceVoice(voice, format, 0, 2.0f, &callback, nullptr), pfResults::ok);
    // 4410 frames at 44100 Hz is a tenth of a second.
    std::vector<int16_t> tone(4410, 1000);
    pfAudioBuffer buffer;
    buffer.audioData = reinterpret_cast<const uint8_t*>(tone.data());
    buffer.audioBytes = static_cast<uint32_t>(tone.size() * 2);
    buffer.flags = pfAudioFlags::endOfStream;
    ASSERT_EQ(voice->submitSourceBuffer(buffer), pfResults::ok);
    // The poll that follows sleeps until the device thread reports the end; the 30-second watchdog
    // bounds it if the end never comes.
    voice->start();
    while (!callback.ended.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pfVoiceState state;
    // By then the buffer has left the queue and all 4410 frames count as played.
    voice->getState(state);
    EXPECT_EQ(state.buffersQueued, 0u);
    EXPECT_EQ(state.samplesPlayed, tone.size());
    voice->destroyVoice();
    master->destroyVoice();
    engine->release();
}
