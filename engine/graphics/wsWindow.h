#pragma once

#include <atomic>
#include <cstdint>

#include "engine/input/elInputWindow.h"
#include "platform/window/pfWindow.h"

// The game window: one top-level window on the window thread, made by the renderer's start-up.
// Its procedure is also the engine's keyboard and mouse input path. The game thread reads the
// close request, the cursor and the focus through the record's atomic fields.
class wsWindow : public elInputWindow {
public:
    static constexpr const char* kClassName = "Varnel5WindowClass";
    static constexpr int32_t kIconResource = 101;
    static constexpr uint32_t kWindowedStyle = pfWindowStyle::caption | pfWindowStyle::systemMenu |
                                               pfWindowStyle::minimizeBox |
                                               pfWindowStyle::maximizeBox;
    static constexpr uint32_t kFullscreenStyle = pfWindowStyle::popup;

    // Makes the record unless one exists; it publishes itself while it lives.
    static void create();
    static wsWindow* get() { return s_window.load(); }

    wsWindow();
    ~wsWindow() override;

    // The window, null until it is created.
    std::atomic<pfWindow*> window{nullptr};
    // The outer top-left of the window in windowed mode, kept while fullscreen.
    int32_t windowedX = 0;
    int32_t windowedY = 0;
    pfCursor* arrowCursor = nullptr;
    bool fullscreen = false;
    // Set by the close box; the game thread reads and clears it once a frame.
    std::atomic<uint8_t> closeRequested{0};
    // Whether the arrow cursor shows over the client area.
    std::atomic<uint8_t> cursorVisible{1};
    // The window has the keyboard focus.
    std::atomic<uint8_t> foreground{0};

    bool isForeground() const { return foreground.load() != 0; }
    // Game thread: whether the close box was used since the last call.
    bool takeCloseRequest() { return closeRequested.exchange(0) != 0; }

    // elInputWindow, for the game thread: the cursor as the last pump saw it, the first
    // screen's size, and the cursor's visibility, which the next pump applies.
    bool getCursorPosition(float& x, float& y) override;
    void getScreenSize(int32_t& width, int32_t& height) override;
    void showCursor(bool on) override;

    // Window thread, after each pump: the cursor position for the game thread, and the
    // cursor shape when its visibility changed.
    void refreshCursor();

private:
    static inline std::atomic<wsWindow*> s_window{nullptr};

    std::atomic<int32_t> cursorX_{0};
    std::atomic<int32_t> cursorY_{0};
    std::atomic<uint8_t> cursorKnown_{0};
    bool cursorApplied_ = true;
};

// Registers the window class and makes the window (client area width x height, at (x, y) or
// where the system places it) with the style of the mode, and shows it. False when either
// fails; the class is then not left registered.
bool createGameWindow(wsWindow& record, int32_t x, int32_t y, uint32_t width, uint32_t height,
                      bool fullscreen, const char* title, pfShowCommand show);
// Destroys the window, unregisters the class and clears the record's window.
void destroyGameWindow(wsWindow& record);
// The window's messages, as its procedure receives them.
intptr_t handleWindowMessage(wsWindow& record, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);
// Changes the window's style, size and position for a mode; a window going back to windowed
// returns to its remembered position, moved inside the nearest work area.
void setWindowFullscreen(wsWindow& record, uint32_t width, uint32_t height, bool fullscreen);
// Keeps the window's current outer top-left as its windowed position.
void rememberWindowedPosition(wsWindow& record);
// Dispatches every queued message of the window thread, then sets the six left and right
// modifier keys from the physical keys.
void pumpMessages();
