/*
 * Shared fixture for game tests. It provides a sound, music and audio manager that record what the
 * game asks of them instead of playing, a helper that lays out the views at a fixed size, and a
 * base test that builds the game once per suite. Because the game object lives across tests, the
 * base test resets time scale and step times before each one and releases level scripts after.
 * Scripts are served from an in-memory file manager as "scripts/<name>.luac", so a test adds a
 * script by name before anything loads it.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/elAudioManager.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "engine/script/elScript.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "tests/game/core/fakeGameWorld.h"
#include "tests/support/memoryFileManager.h"

// A sound or music object that plays when told to, until a test ends it.
class FakeSound : public elAudio {
public:
    explicit FakeSound(const elAudioName& n) : elAudio(0, n) {}
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    uint32_t getCueCount() override { return 0; }
    bool playing = false;
};

class FakeMusic : public elMusic {
public:
    explicit FakeMusic(const elAudioName& n) : elMusic(0, n) {}
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    bool playing = false;
};

// An audio manager that records what the game asks of it.
class FakeAudio : public elAudioManager {
public:
    struct Shot {
        std::string name;
        float volume;
        uint32_t mask;
    };
    elSSP<elAudio>& createSound(elSSP<elAudio>& out, const elAudioName& name, int32_t,
                                uint32_t mask) override {
        out = new FakeSound(name);
        // The category mask is kept on the sound so tests can check which categories the game gave
        // it.
        out->categories = mask;
        return out;
    }
    elSSP<elMusic>& createMusic(elSSP<elMusic>& out, const elAudioName& name, bool, int32_t,
                                uint32_t mask) override {
        auto* m = new FakeMusic(name);
        m->categories = mask;
        // Each created track is also kept in music so a test can check whether the game started or
        // stopped it.
        music.push_back(m);
        out = m;
        return out;
    }
    elSSP<elAudio>& playSound(elSSP<elAudio>& out, const elAudioName& name, int32_t, float volume,
                              float, const elVec3*, uint32_t mask) override {
        // Only the request is recorded; no sound object is made for it.
        shots.push_back({name.getString(), volume, mask});
        out.release();
        return out;
    }
    void setListenerCount(uint32_t count) override { listeners = count; }
    uint32_t getListenerCount() override { return listeners; }
    void setListenerTransform(uint32_t, const elMatrix34&) override {}
    float findNearestListener(const elVec3&, uint32_t*) override { return 0.0f; }
    void prepareAll() override {}
    void preloadSound(elAudioName name) override { banks.push_back(name.getString()); }
    void loadWaveBatch(const elAudioName&) override {}
    void releaseAll() override {}
    void unloadSound(elAudioName) override {}
    // Single categories are stored under their bit mask, so they share one map with
    // setCategoryVolumes: index 3 is stored under 8, which getCategoryVolume(3) reads back. An
    // unset key reads as 0 and is inserted by operator[].
    void setCategoryVolume(uint32_t index, float volume) override { volumes[1u << index] = volume; }
    void setCategoryVolumes(uint32_t mask, float volume) override { volumes[mask] = volume; }
    float getCategoryVolume(uint32_t index) override { return volumes[1u << index]; }
    void setCategoryPitch(uint32_t, float) override {}
    // Only the latest target of each mask is kept; the fade time is ignored.
    void fadeCategoryVolume(uint32_t mask, float target, float) override { fades[mask] = target; }
    void playCategories(uint32_t) override {}
    void pauseCategories(uint32_t) override {}
    void stopCategories(uint32_t) override {}
    void setReverb(bool, float, uint32_t) override {}
    void setLowPass(int32_t, uint32_t) override {}
    void teleportSounds() override {}
    void enableReverb(bool) override {}
    wsWaveBatchTable* getWaveBatchTable() override { return nullptr; }

    std::vector<Shot> shots;
    std::vector<FakeMusic*> music;
    std::vector<std::string> banks;
    std::map<uint32_t, float> volumes;
    std::map<uint32_t, float> fades;
    uint32_t listeners = 0;
};

// The game's views laid out on a 1024 x 768 screen, whatever size the graphics device reports;
// the main view's camera is new (a field of view of 60 degrees), as the back end makes it for
// each level. Returns the main view.
inline elViewport& createViewsOn1024x768() {
    gaGame::instance()->createViews(false, false);
    elViewport& view = *gaGame::instance()->getView(0);
    // x1 and y1 are the last pixel on each axis, one less than width and height.
    view.x1 = 1023;
    view.y1 = 767;
    view.width = 1024.0f;
    view.height = 768.0f;
    // The aspect is overridden too, so projections do not depend on the size the device reports.
    view.camera->aspect = 1024.0f / 768.0f;
    return view;
}

// The game object, a recording audio manager and scripts held in memory.
class GameTest : public testing::Test {
protected:
    // The game is built once per suite, so every test in it shares the same game object.
    static void SetUpTestSuite() { makeTestGame(); }
    void SetUp() override {
        gaGame::instance()->timeScale = 1.0f;
        // Tests that change the scaled step time rely on this reset to start again from 1/30 s.
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
    }
    void TearDown() override {
        // Releasing the level script host and purging the script manager keeps one test's scripts
        // and level state from reaching the next.
        gaLevelScriptHost::instance()->release();
        elScriptManager::instance().purge();
    }
    void addScript(const std::string& name, const std::string& text) {
        files.add("scripts/" + name + ".luac", text);
    }

    MemoryFileManager files;
    FakeAudio audio;
};
