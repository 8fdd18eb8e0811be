// The program entry's early ends, in this process.
#include "app/WinMain.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/wsMainThread.h"
#include "engine/core/wsSystem.h"
#include "engine/graphics/wsRenderer.h"
#include "platform/kernel/pfInstanceLock.h"
#include "platform/kernel/pfMessageBox.h"
#include "platform/kernel/pfTestHooks.h"
#include "tests/app/gameFixture.h"
#include "tests/app/gameThreadFixture.h"
#include "tests/support/scopedEnvironment.h"
#include "tests/support/watchdog.h"

namespace {

class ProgramEntry : public testing::Test {
protected:
    void SetUp() override {
        static ScriptedGame game;
        elGame::setFactory([]() -> elGame* { return &game; });
        pfSetMessageBoxHook([this](const char* text, const char* caption) {
            messages += std::string(caption) + ": " + text + "\n";
        });
    }
    void TearDown() override { pfSetMessageBoxHook({}); }

    UserFolders folders;
    std::string messages;
};

}  // namespace

TEST_F(ProgramEntry, ASecondInstanceReturnsAtOnce) {
    ASSERT_EQ(pfAcquireInstanceLock("VARNEL"), pfInstanceLockResult::acquired);
    EXPECT_EQ(WinMain("", pfShowCommand::normal), -2);
    EXPECT_EQ(wsRenderer::get(), nullptr) << "nothing was started";
    EXPECT_EQ(messages, "");
}

TEST_F(ProgramEntry, WithoutAnyInstanceLockItSaysSoAndGoesOn) {
    // No runtime folder, a data folder that cannot be made, and no private folder to fall back
    // on in the temporary folder.
    ScopedEnvironment environment;
    environment.remove("XDG_RUNTIME_DIR");
    writeFile(folders.temp.file("file"), "");
    environment.set("XDG_DATA_HOME", folders.temp.file("file/share"));
    environment.set("TMPDIR", folders.temp.file("file"));
    pfTestHooks::counterFailures = 1;  // ends the program at its next step
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain("", pfShowCommand::normal), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no single-instance lock"),
              std::string::npos);
    EXPECT_NE(messages.find("performance counter"), std::string::npos) << "it went on";
}

TEST_F(ProgramEntry, WithoutAPerformanceCounterItSaysSoAndFails) {
    pfTestHooks::counterFailures = 1;
    EXPECT_EQ(WinMain("", pfShowCommand::normal), -1);
    EXPECT_EQ(messages,
              "Error: This game requires that a high-resolution performance counter is available, "
              "however none was detected. The game will now exit.\n");
    EXPECT_EQ(wsRenderer::get(), nullptr);
}

TEST_F(ProgramEntry, ARendererThatCannotStartEndsTheProgramBeforeTheGameThread) {
    wsRenderer renderer;
    renderer.backend = pfGraphicsBackend::null;
    renderer.d3d = pfCreateGraphics(pfGraphicsBackend::null);
    renderer.d3d->control().failCall(pfFailPoint::createDevice);
    EXPECT_EQ(WinMain("-720", pfShowCommand::normal), -1);
    EXPECT_EQ(messages.substr(0, 39), "Kestavo: CreateDevice() failed. Error: ");
    EXPECT_TRUE(wsSystem::get()->isQuitRequested());
    EXPECT_EQ(wsMainThread::get(), nullptr) << "no game thread";
}

namespace {

// A game thread that is stuck for good (in a script that never returns, say).
[[noreturn]] void stayStuck() {
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Each case ends its process: the window loop runs in a child of its own.
class StuckGameDeathTest : public GameThread {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        GameThread::SetUp();
        data.writePack(0, {{"scripts/readme.txt", "demo"}});
    }
    static constexpr uint32_t kWaitMs = 300;
};

}  // namespace

// A quit the game thread never finishes (stuck in its shutdown) ends the program after the wait.
TEST_F(StuckGameDeathTest, AQuitTheGameThreadNeverFinishesEndsTheProgram) {
    Watchdog dog(60);
    game.ending = ScriptedGame::Ending::quitRequest;
    game.onShutdown = stayStuck;
    EXPECT_EXIT(run("-nosound", kWaitMs), testing::ExitedWithCode(255),
                "Kestavo: the game thread did not end within 0.3 seconds of the request to quit");
}

// A close box used while the game thread is stuck in a load (its loading screen still drawn):
// the window thread sees the close untaken for the whole wait.
TEST_F(StuckGameDeathTest, ACloseTheStuckGameThreadNeverTakesEndsTheProgram) {
    Watchdog dog(60);
    LoadingScreen screen;
    game.onInit = [&screen] {
        wsGraphicsDevice::get()->startAsyncRendering(&screen);
        wsWindow::get()->closeRequested.store(1);
        stayStuck();
    };
    EXPECT_EXIT(run("-nosound", kWaitMs), testing::ExitedWithCode(255),
                "did not end within 0.3 seconds of the close request");
}

// A termination signal ends a game stuck where the window thread cannot help either (it waits
// for a frame that never comes). The watch comes before any other thread of the child, as it does
// in the game, the watchdog's included.
TEST_F(StuckGameDeathTest, ATerminationSignalEndsAStuckGame) {
    game.onInit = stayStuck;
    EXPECT_EXIT(
        {
            watchTerminationSignals(kWaitMs);
            Watchdog dog(60);
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                kill(getpid(), SIGTERM);
            }).detach();
            run("-nosound", kWaitMs);
        },
        testing::ExitedWithCode(255), "did not end within 0.3 seconds of the termination request");
}
