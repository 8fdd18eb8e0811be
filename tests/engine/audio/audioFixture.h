#pragma once

// Header only: both test executables of this folder use it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/wsAudioManager.h"
#include "engine/core/elFileManager.h"
#include "platform/pfMessageBox.h"
#include "platform/pfTestAudioBackend.h"
#include "tools/elWaveBatchWriter.h"

// A file of bytes in memory.
class MemoryFile : public elFile {
public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
    bool isOpen() override { return true; }
    int32_t read(void* buffer, int32_t count) override {
        if (count < 0) return -1;
        const size_t n = std::min(bytes_.size() - position_, static_cast<size_t>(count));
        memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        ++reads;
        return static_cast<int32_t>(n);
    }
    void close() override {}
    int32_t size() override { return static_cast<int32_t>(bytes_.size()); }

    static inline int reads = 0;

private:
    std::string bytes_;
    size_t position_ = 0;
};

// A file manager that serves files from memory by their exact path and counts the opens.
class MemoryFileManager : public elFileManager {
public:
    void openFile(elSSP<elFile>& holder, const char* path, bool) override {
        ++opens[path];
        auto found = files.find(path);
        holder = found == files.end() ? nullptr : new MemoryFile(found->second);
    }
    bool isReadBlocked() override { return false; }
    void listPacks(vectorfast<int32_t>&) override {}
    bool fileExists(const char* path) override { return files.count(path) != 0; }
    int32_t fileSize(const char* path) override {
        return files.count(path) ? static_cast<int32_t>(files[path].size()) : -1;
    }
    int32_t queueRead(elFile*, void*, int32_t, bool) override { return -1; }
    int32_t pollRead(int32_t) override { return elReadResult::invalid; }
    bool cancelRead(int32_t, bool) override { return true; }
    bool isLoading() override { return false; }
    void listDirectory(const char*, vectorfast<const char*>&) override {}
    void setFlag(uint8_t) override {}
    void addToLoadQueue(elResourceFileInstanceBase*) override {}
    void removeFromLoadQueue(elResourceFileInstanceBase*) override {}
    void pumpLoadQueue() override {}
    void setCurrentResource(elResourceFileInstanceBase*) override {}
    void setPriorityResource(elResourceFileInstanceBase*) override {}
    elResourceFileInstanceBase* getCurrentResource() override { return nullptr; }

    std::map<std::string, std::string> files;
    std::map<std::string, int> opens;
};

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
        files.files[path] = writer.bytes();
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
