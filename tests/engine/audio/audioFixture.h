#pragma once

// Header only: both test executables of this folder use it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/wsAudioManager.h"
#include "engine/core/elFileManager.h"
#include "tests/support/memoryFileManager.h"
#include "platform/kernel/pfMessageBox.h"
#include "platform/audio/pfTestAudioBackend.h"
#include "tools/elWaveBatchWriter.h"

// Samples that are easy to recognise: a ramp of distinct values.
inline std::vector<int16_t> rampSamples(size_t count, int16_t first = 100, int16_t step = 7) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(first + step * static_cast<int>(i % 4000));
    return samples;
}

// An initialised manager on the test output (48 kHz, stereo unless asked otherwise), with the
// message boxes caught and banks served from memory.
class AudioFixture : public testing::Test {
protected:
    void SetUp() override {
        pfSetMessageBoxHook([this](const char* text, const char*) { messages.push_back(text); });
        pfTestAudioBackend::install(outputChannels(), 48000);
        manager = new wsAudioManager;
        if (initialise()) {
            ASSERT_TRUE(manager->init());
            output = pfTestAudioBackend::current();
        }
    }
    void TearDown() override {
        delete manager;
        pfAudioBackend::setFactory(nullptr);
        pfSetMessageBoxHook({});
    }
    virtual uint32_t outputChannels() const { return 2; }
    virtual bool initialise() const { return true; }

    void addBank(const std::string& path, const elWaveBatchWriter& writer) {
        files.add(path, writer.bytes());
    }
    std::vector<float> render(uint32_t frames) { return output->render(frames); }
    void update(int32_t frames = 1, float frameTime = 1.0f / 60.0f) {
        manager->update(frames, frameTime);
    }

    MemoryFileManager files;
    wsAudioManager* manager = nullptr;
    pfTestAudioBackend* output = nullptr;
    std::vector<std::string> messages;
};
