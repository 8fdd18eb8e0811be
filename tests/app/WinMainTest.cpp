// The program entry's early ends, in this process.
#include "app/WinMain.h"

#include <gtest/gtest.h>

#include <string>

#include "app/wsMainThread.h"
#include "engine/core/wsSystem.h"
#include "engine/graphics/wsRenderer.h"
#include "platform/kernel/pfInstanceLock.h"
#include "platform/kernel/pfMessageBox.h"
#include "platform/kernel/pfTestHooks.h"
#include "tests/app/gameFixture.h"
#include "tests/support/scopedEnvironment.h"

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
