#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <string>

#include "engine/audio/wsAudioManager.h"
#include "engine/core/elGame.h"
#include "engine/core/wsSystem.h"
#include "engine/graphics/wsWindow.h"
#include "tests/support/tempFolder.h"

// Header only: both test executables of this folder use it.

// The game object of these tests: records what the game thread asks of it, and asks for the
// quit (or uses the close box) after a number of frames.
class ScriptedGame : public elGame {
public:
    bool init() override {
        ++inits;
        wsAudioManager* audio = wsAudioManager::get();
        mutedAtInit = audio && audio->isMuted();
        soundAtInit = audio && audio->engine() != nullptr;
        if (onInit) onInit();
        return true;
    }
    void update(int32_t frames, float) override {
        if (updates.fetch_add(1) == 0) firstFrames = frames;
        if (updates.load() != framesBeforeEnding) return;
        if (ending == Ending::closeBox)
            wsWindow::get()->closeRequested.store(1);
        else
            wsSystem::get()->requestQuit();
    }
    const char* getTitle() override { return "Kestavo"; }
    bool onCloseRequest() override {
        ++closeRequests;
        return false;
    }
    void shutdown() override {
        ++shutdowns;
        wsAudioManager* audio = wsAudioManager::get();
        soundAtShutdown = audio && audio->engine() != nullptr;
        if (onShutdown) onShutdown();
    }

    // Run at the end of init and of shutdown, on the game thread.
    std::function<void()> onInit;
    std::function<void()> onShutdown;

    enum class Ending { closeBox, quitRequest };
    Ending ending = Ending::closeBox;
    int framesBeforeEnding = 10;

    std::atomic<int> inits{0};
    std::atomic<int> updates{0};
    std::atomic<int> closeRequests{0};
    std::atomic<int> shutdowns{0};
    std::atomic<int32_t> firstFrames{0};
    std::atomic<bool> mutedAtInit{false};
    std::atomic<bool> soundAtInit{false};
    std::atomic<bool> soundAtShutdown{false};
};

// A save folder and a runtime folder (where the single-instance lock lives) of the test's own,
// and SDL's drivers that need no display and no sound card.
class UserFolders {
public:
    UserFolders() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("XDG_DATA_HOME", temp.file("data").c_str(), 1);
        std::string runtime = temp.file("run");
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    TempFolder temp;
};
