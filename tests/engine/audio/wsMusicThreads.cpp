#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/wsAudioManager.h"
#include "engine/audio/wsAudioVoice.h"
#include "engine/audio/wsMusic.h"
#include "engine/files/wsFileManager.h"
#include "platform/audio/pfTestAudioBackend.h"
#include "platform/kernel/pfMessageBox.h"
#include "platform/kernel/pfTestHooks.h"
#include "tests/engine/files/packFixture.h"
#include "tests/support/loadFailureLog.h"
#include "tests/support/oggDecode.h"
#include "tests/support/watchdog.h"
#include "tools/elOggVorbisEncoder.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kChunk = 8000;

// Noise under a few tones: enough bits per second that the file outgrows both read halves.
std::vector<int16_t> noisyStereo(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    uint32_t seed = 99;
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            seed = seed * 1664525u + 1013904223u;
            const double tone = std::sin(0.03 * static_cast<double>(i) * (c + 1));
            out[2 * i + c] = static_cast<int16_t>(6000 * tone + static_cast<int>(seed >> 20) - 2048);
        }
    }
    return out;
}

class MusicTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        pfSetMessageBoxHook([](const char*, const char*) {});
        data.writePack(0, {{"readme.txt", "data"}});
        ASSERT_TRUE(files.mountPacks());
        pfTestAudioBackend::install(2, kRate);
        manager = new wsAudioManager;
        ASSERT_TRUE(manager->init());
        output = pfTestAudioBackend::current();
        const std::vector<int16_t> samples = noisyStereo(4 * kRate);
        const std::string ogg = elEncodeOggVorbis(samples.data(), 4 * kRate, 2, kRate, 1.0f);
        ASSERT_GT(ogg.size(), 2u * wsMusic::kHalfBytes) << "the file must need several reads";
        writeFile(data.path("audio/theme.ogg"), ogg);
        reference = decodeOgg(ogg);
        ASSERT_FALSE(reference.empty());
    }
    void TearDown() override {
        delete manager;
        files.shutdownFiles();
        pfAudioBackend::setFactory(nullptr);
        pfSetMessageBoxHook({});
    }

    elSSP<elMusic> music(const char* name, int32_t positional = 0) {
        elSSP<elMusic> m;
        manager->createMusic(m, elAudioName(name), GetParam(), positional, 1);
        for (auto& volume : m->channelVolumes) volume.store(1.0f);
        return m;
    }
    // One game frame: the answer, then the streaming thread's next step.
    void frame(const elSSP<elMusic>& m) {
        manager->update(1, 1.0f / 60.0f);
        auto* w = static_cast<wsMusic*>(m.get());
        while (!w->isWaitingForAnswer()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A streamed file opens over as many frames as its first read takes: only the test's
    // watchdog bounds that.
    void untilVoicePlays(const elSSP<elMusic>& m) {
        auto* w = static_cast<wsMusic*>(m.get());
        while (!(w->voice && w->voice->playing.load())) {
            ASSERT_FALSE(w->hasFailed());
            frame(m);
        }
    }
    // Renders frames in game-frame chunks and checks them against the reference from frame
    // `from` on (wrapping when looping); returns the next reference frame.
    size_t expectReference(const elSSP<elMusic>& m, size_t from, size_t frames, bool wrap) {
        const size_t total = reference.size() / 2;
        for (size_t done = 0; done < frames; done += kChunk) {
            const std::vector<float> out = output->render(kChunk);
            for (size_t i = 0; i < kChunk; ++i) {
                size_t at = from + done + i;
                if (wrap) at %= total;
                for (int c = 0; c < 2; ++c) {
                    const float want = at < total ? reference[2 * at + c] / 32768.0f : 0.0f;
                    if (out[2 * i + c] != want) {
                        ADD_FAILURE() << "frame " << from + done + i << " channel " << c;
                        return 0;
                    }
                }
            }
            frame(m);
        }
        return from + frames;
    }
    float peak(uint32_t frames) {
        float p = 0.0f;
        for (float s : output->render(frames)) p = std::max(p, std::fabs(s));
        return p;
    }

    DataFolder data;
    wsFileManager files;
    wsAudioManager* manager = nullptr;
    pfTestAudioBackend* output = nullptr;
    std::vector<int16_t> reference;
};

}  // namespace

TEST_P(MusicTest, PlaysTheWholeFileThenStops) {
    Watchdog dog(120);
    elSSP<elMusic> m = music("Theme");
    EXPECT_FALSE(m->isPlaying());
    m->play();
    EXPECT_TRUE(m->isPlaying());
    untilVoicePlays(m);
    const size_t total = reference.size() / 2;
    expectReference(m, 0, total + 2 * kChunk, false);
    for (int i = 0; i < 10 && m->isPlaying(); ++i) frame(m);
    EXPECT_FALSE(m->isPlaying());
    EXPECT_EQ(static_cast<wsMusic*>(m.get())->streamState(), wsMusic::stopped);
}

// The decoder may empty a half while the read into the other one is still running.
TEST_P(MusicTest, SlowReadsDoNotEndTheMusicEarly) {
    Watchdog dog(120);
    pfTestHooks::overlappedReadDelayMs = 100;
    elSSP<elMusic> m = music("theme");
    m->play();
    untilVoicePlays(m);
    expectReference(m, 0, reference.size() / 2 + 2 * kChunk, false);
    pfTestHooks::overlappedReadDelayMs = 0;
}

// A read may deliver less than it was asked for: the decoder gets only the bytes that arrived,
// the next read goes on from there, and a looping file restarts cleanly.
TEST_P(MusicTest, ShortReadsFeedTheDecoderOnlyWhatArrived) {
    Watchdog dog(120);
    const size_t total = reference.size() / 2;
    pfTestHooks::overlappedReadCapBytes = 3001;
    elSSP<elMusic> m = music("theme");
    m->looping.store(true);
    m->play();
    untilVoicePlays(m);
    const size_t at = expectReference(m, 0, total + total / 2, true);
    m->looping.store(false);
    expectReference(m, at % total, total - at % total + 2 * kChunk, false);
    pfTestHooks::overlappedReadCapBytes = 0;
}

// Slow reads too: the read that restarts the file must not cut the loop short, or the voice
// would count as stopped and switching the loop off would end the music early.
// The game ends without releasing the music it holds: the shutdown still ends the stream and
// destroys its voice, so the engine (and its output) goes, and the music stays silent.
TEST_P(MusicTest, ShutdownClosesMusicStillHeld) {
    Watchdog dog(120);
    elSSP<elMusic> m = music("theme");
    m->looping.store(true);
    m->play();
    untilVoicePlays(m);
    manager->shutdown();
    auto* w = static_cast<wsMusic*>(m.get());
    EXPECT_EQ(w->voice, nullptr);
    EXPECT_TRUE(w->hasFailed());
    EXPECT_FALSE(m->isPlaying());
    EXPECT_EQ(pfTestAudioBackend::current(), nullptr) << "the engine outlived the shutdown";
    manager->update(1, 1.0f / 60.0f);
    m->play();
    manager->update(1, 1.0f / 60.0f);
    EXPECT_EQ(w->voice, nullptr);
}

TEST_P(MusicTest, LoopsWithoutAGapAndPlaysTheLastPassOut) {
    Watchdog dog(120);
    const size_t total = reference.size() / 2;
    for (int delayMs : {0, 50}) {
        pfTestHooks::overlappedReadDelayMs = delayMs;
        elSSP<elMusic> m = music("theme");
        m->looping.store(true);
        m->play();
        untilVoicePlays(m);
        const size_t at = expectReference(m, 0, 2 * total + total / 2, true);
        EXPECT_TRUE(m->isPlaying()) << delayMs;
        m->looping.store(false);
        expectReference(m, at % total, total - at % total + 2 * kChunk, false);
        for (int i = 0; i < 10 && m->isPlaying(); ++i) frame(m);
        EXPECT_FALSE(m->isPlaying()) << delayMs;
    }
    pfTestHooks::overlappedReadDelayMs = 0;
}

TEST_P(MusicTest, PauseResumesAndStopRestartsFromTheBeginning) {
    Watchdog dog(120);
    elSSP<elMusic> m = music("theme");
    m->play();
    untilVoicePlays(m);
    size_t at = expectReference(m, 0, 5 * kChunk, false);
    m->pause();
    EXPECT_FALSE(m->isPlaying());
    frame(m);
    frame(m);
    EXPECT_EQ(peak(kChunk), 0.0f);
    m->play();
    untilVoicePlays(m);
    at = expectReference(m, at, 3 * kChunk, false);
    m->stop();
    for (int i = 0; i < 3; ++i) frame(m);
    EXPECT_EQ(peak(kChunk), 0.0f);
    EXPECT_FALSE(m->isPlaying());
    m->play();
    untilVoicePlays(m);
    expectReference(m, 0, 4 * kChunk, false);
}

// A pause before the file was ever opened, or while a streamed file is still opening, must not
// leave the following play silent.
TEST_P(MusicTest, PauseBeforeOrDuringTheOpeningDoesNotSilenceThePlay) {
    Watchdog dog(120);
    for (bool duringOpening : {false, true}) {
        pfTestHooks::overlappedReadDelayMs = 100;
        elSSP<elMusic> m = music("theme");
        auto* w = static_cast<wsMusic*>(m.get());
        while (!w->isWaitingForAnswer()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (duringOpening) {
            m->play();
            frame(m);  // the step that starts opening the file
        }
        m->pause();
        frame(m);
        frame(m);
        m->play();
        pfTestHooks::overlappedReadDelayMs = 0;
        untilVoicePlays(m);
        expectReference(m, 0, 2 * kChunk, false);
    }
}

TEST_P(MusicTest, MuteSilencesAndPositionalMusicIgnoresVolumes) {
    Watchdog dog(120);
    elSSP<elMusic> m = music("theme");
    m->play();
    untilVoicePlays(m);
    manager->setMute(true);
    frame(m);
    auto* voice = static_cast<wsMusic*>(m.get())->voice;
    float volumes[2] = {1.0f, 1.0f};
    voice->sourceVoice->getChannelVolumes(2, volumes);
    EXPECT_EQ(volumes[0] + volumes[1], 0.0f);
    EXPECT_EQ(peak(kChunk), 0.0f);
    m.release();
    manager->setMute(false);

    elSSP<elMusic> positional = music("theme", 1);
    for (auto& volume : positional->channelVolumes) volume.store(0.0f);
    positional->play();
    untilVoicePlays(positional);
    EXPECT_GT(peak(kChunk), 0.05f);
}

// A missing or broken file fails the music, which stays silent; the file is named once with why,
// however often a music asks for it.
TEST_P(MusicTest, MissingOrBrokenFilesFailAndAreNamedOnce) {
    Watchdog dog(60);
    writeFile(data.path("audio/broken.ogg"), "this is not an ogg file");
    const std::string folder = GetParam() ? "audio/" : "raw:audio/";
    LoadFailureLog log;
    for (const char* name : {"missing", "broken"}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            elSSP<elMusic> m = music(name);
            m->play();
            auto* w = static_cast<wsMusic*>(m.get());
            // A broken streamed file fails once its first read is in, however many frames
            // that takes.
            while (!w->hasFailed()) frame(m);
            EXPECT_FALSE(m->isPlaying()) << name;
            manager->update(1, 1.0f / 60.0f);  // a failed music answers nothing, blocks nothing
        }
    }
    EXPECT_EQ(
        log.take(),
        LoadFailureLog::line(folder + "missing.ogg", GetParam() ? "missing, or it does not open"
                                                                : "missing, empty or unreadable") +
            LoadFailureLog::line(folder + "broken.ogg", "not an Ogg Vorbis stream"));
}

// Damaged audio pages are skipped by the decoder, so such a file has no sample at all: looping it
// must end the music, not reopen the file again and again.
TEST_P(MusicTest, LoopingAFileWithoutSamplesEnds) {
    Watchdog dog(60);
    const std::vector<int16_t> samples = noisyStereo(1000);
    std::string ogg = elEncodeOggVorbis(samples.data(), 1000, 2, kRate);
    const size_t lastPage = ogg.rfind("OggS");
    ASSERT_NE(lastPage, std::string::npos);
    for (size_t i = lastPage + 40; i < ogg.size(); ++i) ogg[i] = static_cast<char>(ogg[i] ^ 0x5A);
    ASSERT_TRUE(decodeOgg(ogg).empty()) << "every audio page must be damaged";
    writeFile(data.path("audio/silent.ogg"), ogg);

    elSSP<elMusic> m = music("silent");
    m->looping.store(true);
    m->play();
    // The opening read takes as many frames as it takes; a music that reopened for ever would
    // trip the watchdog.
    while (m->isPlaying()) frame(m);
    EXPECT_EQ(static_cast<wsMusic*>(m.get())->streamState(), wsMusic::stopped);
}

INSTANTIATE_TEST_SUITE_P(Modes, MusicTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Streamed" : "InMemory";
                         });
