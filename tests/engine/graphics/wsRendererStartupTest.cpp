// Start-up and shutdown with a real window (SDL's offscreen driver) and the null device.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "engine/files/wsSaveDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsWindow.h"
#include "engine/shaders/wsShaderManager.h"
#include "platform/kernel/pfMessageBox.h"
#include "tests/support/tempFolder.h"
#include "tests/support/titledGame.h"

namespace {

// Runs start-up on the null graphics backend and collects each message box as a "caption: text"
// line. A test can then assert exactly what the player would have been shown.
class RendererStartup : public testing::Test {
protected:
    void SetUp() override {
        useTitledGame();
        pfSetMessageBoxHook([this](const char* text, const char* caption) {
            messages += std::string(caption) + ": " + text + "\n";
        });
        renderer.backend = pfGraphicsBackend::null;
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before the fixture dies. The window
        // record that start-up made is deleted, so the next test starts without one.
        pfSetMessageBoxHook({});
        delete wsWindow::get();
    }

    wsRenderer renderer;
    std::string messages;
};

}  // namespace

TEST_F(RendererStartup, StartsWithTheWindowAndDeviceAndShutsDownToNothing) {
    // -720 gives a 1280x720 client area, and the window position is parsed from the same line.
    ASSERT_TRUE(renderer.startup("-720 -windowpos=40,60", pfShowCommand::normal)) << messages;
    wsWindow* record = wsWindow::get();
    ASSERT_NE(record, nullptr);
    pfWindow* window = record->window.load();
    ASSERT_NE(window, nullptr);
    uint32_t width = 0, height = 0;
    pfGetWindowClientSize(window, width, height);
    EXPECT_EQ(width, 1280u);
    EXPECT_EQ(height, 720u);
    EXPECT_EQ(renderer.presentParameters.deviceWindow, window);
    EXPECT_EQ(renderer.debugTextLines, 70);
    // About 16.667 ms per frame is 1000 / 60, a 60 Hz display.
    EXPECT_NEAR(renderer.getDisplayPeriod(), 16.667f, 0.001f);
    EXPECT_EQ(messages, "");
    // The program pairs wait to be linked while the renderer waits for the first frame.
    wsShaderManager* shaders = wsShaderManager::get();
    ASSERT_NE(shaders, nullptr);
    EXPECT_TRUE(shaders->linkNext()) << "no pairs were listed at start-up";

    renderer.shutdown();
    // Shutdown clears the window, the device and d3d. It also unregisters the window class, so
    // creating a window again on the same record succeeds.
    EXPECT_EQ(record->window.load(), nullptr);
    EXPECT_EQ(renderer.device, nullptr);
    EXPECT_EQ(renderer.d3d, nullptr);
    EXPECT_TRUE(createGameWindow(*record, 0, 0, 64, 64, false, "Kestavo", pfShowCommand::hide))
        << "the class was unregistered";
    destroyGameWindow(*record);
}

TEST_F(RendererStartup, ADeviceFailureShowsItsMessageAndLeavesNoWindow) {
    // The graphics object is made before start-up so that a failure can be armed on it. Here
    // createDevice fails once with notAvailable.
    renderer.d3d = pfCreateGraphics(pfGraphicsBackend::null);
    renderer.d3d->control().failCall(pfFailPoint::createDevice, 0, 1, pfResults::notAvailable);
    EXPECT_FALSE(renderer.startup("", pfShowCommand::normal));
    // The caption is the game's title, and the text names the failed call and the error.
    EXPECT_EQ(messages, "Kestavo: CreateDevice() failed. Error: D3DERR_NOTAVAILABLE\n");
    // A failed start-up leaves the window record with no window, and it releases the graphics
    // object.
    EXPECT_EQ(wsWindow::get()->window.load(), nullptr);
    EXPECT_EQ(renderer.d3d, nullptr);
}

namespace {

// Start-up with a display-settings file in a save folder of its own.
class StartupWithSettings : public RendererStartup {
protected:
    // Adds the save-folder redirection of the settings tests to the base message hook and null
    // backend.
    void SetUp() override {
        RendererStartup::SetUp();
        setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
        save.buildSavePath();
    }
    std::string path() const { return temp.file("Varnel/Kestavo/graphics.dat"); }
    // The fourth word is always 0xFFFFFFFF, an anisotropy of -1.
    static std::string record(uint32_t width, uint32_t height, uint32_t flags) {
        std::string bytes;
        for (uint32_t word : {width, height, flags, 0xFFFFFFFFu})
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>(word >> (8 * i));
        return bytes;
    }

    TempFolder temp;
    wsSaveDevice save;
};

}  // namespace

TEST_F(StartupWithSettings, SavedSettingsTheDeviceCannotMakeFallBackToTheDefaultsOnce) {
    // A width of 16385 is within the 30000 limit, so the file loads with every flag bit set. When
    // the armed createDevice failure refuses it, start-up tries once more with the 1024x768
    // windowed defaults.
    const std::string saved = record(16385, 600, 0xFFFFFFFF);
    writeFile(path(), saved);
    renderer.d3d = pfCreateGraphics(pfGraphicsBackend::null);
    renderer.d3d->control().failCall(pfFailPoint::createDevice, 0, 1, pfResults::notAvailable);
    // The fallback is reported on stderr, not in a message box, so stderr is captured to check it.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(renderer.startup("", pfShowCommand::normal)) << messages;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the saved display settings could not be used"), std::string::npos) << said;
    EXPECT_EQ(messages, "");
    EXPECT_EQ(renderer.presentParameters.backBufferWidth, 1024u);
    EXPECT_EQ(renderer.presentParameters.backBufferHeight, 768u);
    EXPECT_FALSE(renderer.fullscreen);
    EXPECT_EQ(renderer.getScreenSize(0).width, 1024u);
    // The file stays as the player saved it.
    EXPECT_EQ(readFile(path()), saved);
    renderer.shutdown();
}

TEST_F(StartupWithSettings, WithoutSavedSettingsAFailedDeviceIsNotTriedAgain) {
    renderer.d3d = pfCreateGraphics(pfGraphicsBackend::null);
    renderer.d3d->control().failCall(pfFailPoint::createDevice, 0, 1, pfResults::notAvailable);
    // With no saved settings there is nothing to fall back from, so the same single failure ends
    // start-up and shows its message.
    EXPECT_FALSE(renderer.startup("", pfShowCommand::normal));
    EXPECT_EQ(messages, "Kestavo: CreateDevice() failed. Error: D3DERR_NOTAVAILABLE\n");
}
