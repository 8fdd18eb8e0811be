// The game window on SDL's offscreen video driver.
#include <gtest/gtest.h>

#include "engine/graphics/wsWindow.h"
#include "engine/input/wsInputManager.h"
#include "platform/window/pfKeyboard.h"

namespace {

// The input manager is created before the window, because window messages are routed into it. The
// window is placed at 100, 50 with a windowed 320 by 240 client area. TearDown destroys the window
// and expects the record's pointer to be cleared.
class GameWindow : public testing::Test {
protected:
    void SetUp() override {
        wsInputManager::create();
        input = wsInputManager::get();
        ASSERT_TRUE(
            createGameWindow(record, 100, 50, 320, 240, false, "Kestavo", pfShowCommand::normal));
    }
    void TearDown() override {
        destroyGameWindow(record);
        EXPECT_EQ(record.window.load(), nullptr);
    }
    // Feeds a message through the game window's handler as if the platform had sent it, and
    // returns the handler's result.
    intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return handleWindowMessage(record, message, wParam, lParam);
    }

    wsWindow record;
    wsInputManager* input = nullptr;
};

}  // namespace

// The size given at creation is the client area, not the outer frame. The window's user data
// points back at its record.
TEST_F(GameWindow, IsMadeWithTheClientSizeAndItsRecord) {
    pfWindow* window = record.window.load();
    ASSERT_NE(window, nullptr);
    uint32_t width = 0, height = 0;
    pfGetWindowClientSize(window, width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    EXPECT_EQ(pfGetWindowUserData(window), &record);
    EXPECT_EQ(pfGetWindowStyle(window), wsWindow::kWindowedStyle);
    EXPECT_FALSE(record.fullscreen);
    wsWindow other;
    // A second game window cannot be made while the first exists.
    EXPECT_FALSE(createGameWindow(other, 0, 0, 64, 64, false, "Kestavo", pfShowCommand::normal))
        << "the class is taken while the window lives";
}

// Closing only raises a request flag. takeCloseRequest() reports it once and then clears it,
// however many close messages came.
TEST_F(GameWindow, TheCloseBoxOnlyAsks) {
    EXPECT_EQ(send(pfMsg::close), 0);
    EXPECT_EQ(send(pfMsg::close), 0) << "a second close changes nothing";
    EXPECT_NE(record.window.load(), nullptr) << "the window stays";
    EXPECT_TRUE(record.takeCloseRequest());
    EXPECT_FALSE(record.takeCloseRequest());
}

// Activation sets the record's foreground state and the input manager's window state together.
// Deactivation also releases buttons that were held.
TEST_F(GameWindow, KeysMouseAndFocusReachTheInputManager) {
    send(pfMsg::activate, pfActivate::active);
    EXPECT_TRUE(record.isForeground());
    EXPECT_TRUE(input->isWindowActive());

    send(pfMsg::keyDown, pfVk::letter('A'));
    EXPECT_TRUE(input->isKeyDown(pfVk::letter('A')));
    send(pfMsg::keyUp, pfVk::letter('A'));
    EXPECT_FALSE(input->isKeyDown(pfVk::letter('A')));
    send(pfMsg::keyDown, 300);  // no such key: ignored
    // A key let go while Alt is held comes up as a system key and must not stay down.
    send(pfMsg::keyDown, pfVk::letter('W'));
    send(pfMsg::sysKeyUp, pfVk::letter('W'));
    EXPECT_FALSE(input->isKeyDown(pfVk::letter('W')));

    send(pfMsg::leftButtonDown, 0, pfMakePointParam(10, 20));
    EXPECT_EQ(input->getMouseButton(0), 1);

    send(pfMsg::activate, pfActivate::inactive);
    EXPECT_FALSE(record.isForeground());
    EXPECT_FALSE(input->isWindowActive());
    EXPECT_EQ(input->getMouseButton(0), 0) << "nothing stays held";
}

// Leaving fullscreen moves the remembered windowed position so that the 320 by 240 window fits
// inside the monitor's work area. For example, right - 100 becomes right - 320. Each round goes
// back to fullscreen, so every case starts the same way.
TEST_F(GameWindow, BackFromFullscreenTheWindowReturnsInsideTheWorkArea) {
    pfWindow* window = record.window.load();
    pfRect work;
    ASSERT_TRUE(pfGetMonitorWorkArea(0, 0, work));
    setWindowFullscreen(record, 640, 480, true);
    EXPECT_TRUE(record.fullscreen);
    EXPECT_EQ(pfGetWindowStyle(window), wsWindow::kFullscreenStyle);

    struct Case {
        int32_t x, y;                  // remembered while fullscreen
        int32_t expectedX, expectedY;  // where the window comes back
    };
    const Case cases[] = {
        {work.left + 10, work.top + 20, work.left + 10, work.top + 20},  // fits
        {work.right - 100, work.bottom - 50, work.right - 320, work.bottom - 240},
        {work.right + 500, work.top, work.right - 320, work.top},  // off to the right
    };
    for (const Case& c : cases) {
        record.windowedX = c.x;
        record.windowedY = c.y;
        setWindowFullscreen(record, 320, 240, false);
        EXPECT_FALSE(record.fullscreen);
        EXPECT_EQ(pfGetWindowStyle(window), wsWindow::kWindowedStyle);
        EXPECT_EQ(record.windowedX, c.expectedX);
        EXPECT_EQ(record.windowedY, c.expectedY);
        uint32_t width = 0, height = 0;
        pfGetWindowClientSize(window, width, height);
        EXPECT_EQ(width, 320u);
        // Back to fullscreen, ready for the next case.
        setWindowFullscreen(record, 640, 480, true);
    }
}
