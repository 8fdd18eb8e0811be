#pragma once

// Header only: both test executables of this folder use it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/WinMain.h"
#include "app/wsMainThread.h"
#include "engine/audio/wsAudioManager.h"
#include "engine/core/wsSystem.h"
#include "engine/core/wsThreadProxy.h"
#include "engine/files/wsFileManager.h"
#include "engine/files/wsSaveDevice.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsWindow.h"
#include "engine/input/wsInputManager.h"
#include "platform/kernel/pfMessageBox.h"
#include "tests/app/gameFixture.h"
#include "tests/engine/files/packFixture.h"
#include "tests/engine/graphics/nullRenderer.h"

inline ScriptedGame* s_game = nullptr;

// The window thread's loop with a game thread, on the null device without a window.
class GameThread : public testing::Test {
protected:
    void SetUp() override {
        s_game = &game;
        elGame::setFactory([]() -> elGame* { return s_game; });
        wsSystem::create();
        wsInputManager::create();
        wsSaveDevice::create();
        wsSaveDevice::get()->buildSavePath();
        pfSetMessageBoxHook([this](const char* text, const char* caption) {
            messages += std::string(caption) + ": " + text + "\n";
        });
    }
    void TearDown() override {
        pfSetMessageBoxHook({});
        if (auto* proxy = static_cast<wsThreadProxy*>(game.proxy)) {
            proxy->join();
            delete proxy;
        }
        delete wsGraphicsDevice::get();
        delete wsAudioManager::get();
        delete wsFileManager::get();
        delete wsSystem::get();
        elGame::setFactory(nullptr);
    }
    // The window thread's loop with a game thread on the command line, to the end.
    int run(const char* commandLine, uint32_t endWaitMs = kGameEndWaitMs) {
        NullRenderer null;
        EXPECT_TRUE(null.created);
        wsWindow window;
        wsMainThread thread;
        thread.setCommandLine(commandLine);
        EXPECT_TRUE(thread.start(false));
        int result = runWindowThread(null.renderer, thread, endWaitMs);
        drawn = null.renderer.framesPresented;
        return result;
    }

    UserFolders folders;
    DataFolder data;
    ScriptedGame game;
    std::string messages;
    uint32_t drawn = 0;
};

// A loading screen that counts the frames it is asked to draw.
struct LoadingScreen : elGraphicsDevice::asyncRenderCallback {
    void render(uint32_t, float) override { ++frames; }
    std::atomic<int> frames{0};
};
