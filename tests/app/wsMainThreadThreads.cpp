// The game thread and the window thread's loop, on the null device without a window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/graphics/wsDebugTextQueue.h"
#include "engine/physics/elCollisionDevice3d.h"
#include "engine/scene/wsModel.h"
#include "engine/tools/elNetwork.h"
#include "engine/ui/elUIManager.h"
#include "tests/app/gameThreadFixture.h"
#include "tests/support/watchdog.h"

TEST_F(GameThread, TheCloseBoxEndsBothThreadsAfterTheFrameThatSawIt) {
    Watchdog dog(60);
    data.writePack(0, {{"scripts/readme.txt", "demo"}});
    game.ending = ScriptedGame::Ending::closeBox;
    EXPECT_EQ(run("-nosound"), 0);
    EXPECT_EQ(game.inits.load(), 1);
    EXPECT_EQ(game.firstFrames.load(), 1) << "the first frame covers one display period";
    EXPECT_EQ(game.closeRequests.load(), 1);
    // The frame that sees the close box still runs its update; the loop ends after it.
    EXPECT_EQ(game.updates.load(), game.framesBeforeEnding + 1);
    EXPECT_GE(drawn, 1u);
    EXPECT_FALSE(game.mutedAtInit.load());
    EXPECT_TRUE(wsAudioManager::get()->isMuted()) << "muted after the game's start";
    EXPECT_TRUE(game.soundAtInit.load()) << "sound started after the mount";
    EXPECT_EQ(game.shutdowns.load(), 1);
    EXPECT_TRUE(game.soundAtShutdown.load()) << "the game ends before the services";
    EXPECT_EQ(wsAudioManager::get()->engine(), nullptr) << "and let go at shutdown";
    EXPECT_NE(elCollisionDevice3d::getInstance(), nullptr);
    EXPECT_NE(elUIManager::get(), nullptr);
    ASSERT_NE(elNetwork::getInstance(), nullptr);
    EXPECT_EQ(elNetwork::getInstance()->getGameService(), nullptr) << "no online service here";
    ASSERT_NE(game.proxy, nullptr);
    EXPECT_EQ(static_cast<wsThreadProxy*>(game.proxy)->wait(5000), pfWaitResult::signalled)
        << "the proxy thread ends at shutdown without having run an update";
    EXPECT_EQ(messages, "");
}

// Before the game starts, the game side of the graphics device is up (pools warmed, caches
// reserved) and the loading render thread waits; a loading screen started from the game's init
// animates while the game thread is busy, with the window thread drawing its frames.
TEST_F(GameThread, TheLoadingRenderIsReadyWhenTheGameStarts) {
    Watchdog dog(60);
    data.writePack(0, {{"scripts/readme.txt", "demo"}});
    bool threadRunning = false;
    size_t reservedModels = 0;
    int loadingFrames = 0;
    game.onInit = [&] {
        wsGraphicsDevice* device = wsGraphicsDevice::get();
        threadRunning = device->isAsyncThreadRunning();
        reservedModels = wsModelCache::instance().slots().capacity();
        LoadingScreen screen;
        device->startAsyncRendering(&screen);
        for (int wait = 0; wait < 5000 && screen.frames.load() < 3; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        device->stopAsyncRendering();
        loadingFrames = screen.frames.load();
    };
    game.ending = ScriptedGame::Ending::quitRequest;
    EXPECT_EQ(run(""), 0);
    EXPECT_TRUE(threadRunning);
    EXPECT_GE(reservedModels, 1536u);
    EXPECT_GE(loadingFrames, 3);
    EXPECT_EQ(game.updates.load(), game.framesBeforeEnding);
}

TEST_F(GameThread, AQuitFromTheGameEndsBothThreads) {
    Watchdog dog(60);
    data.writePack(0, {{"scripts/readme.txt", "demo"}});
    // A line waiting in the helper thread's debug-text queue, with debug text on: the end of the
    // helper thread's update at shutdown hands it over.
    wsDebugTextQueue& helperQueue = getDebugTextQueues()[1];
    game.onInit = [&] {
        wsGraphicsDevice::get()->debugFlags = wsGraphicsDevice::kDebugFlagText;
        helperQueue.entries.push_back({0, "helper timing", 10, 2, 0});
    };
    game.ending = ScriptedGame::Ending::quitRequest;
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(game.updates.load(), game.framesBeforeEnding);
    EXPECT_EQ(game.closeRequests.load(), 0);
    EXPECT_FALSE(wsAudioManager::get()->isMuted());
    EXPECT_EQ(game.shutdowns.load(), 1);
    EXPECT_TRUE(helperQueue.entries.empty());
    EXPECT_EQ(helperQueue.enabled, 1) << "the queue took the debug-text switch";
    helperQueue.enabled = 0;
    g_debugTextEnabled.store(0);
}

TEST_F(GameThread, WithoutDataPacksTheGameEndsWithItsMessageAndTheProgramFails) {
    Watchdog dog(60);
    EXPECT_EQ(run(""), -1);
    EXPECT_EQ(messages, "Kestavo: Failed to find data packfile!\n");
    EXPECT_EQ(game.inits.load(), 0);
    EXPECT_EQ(game.updates.load(), 0);
    EXPECT_EQ(game.shutdowns.load(), 0) << "a game that never started has nothing to end";
    ASSERT_NE(wsAudioManager::get(), nullptr);
    EXPECT_EQ(wsAudioManager::get()->engine(), nullptr) << "nothing after the failed mount";
}
