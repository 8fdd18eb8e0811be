#pragma once

#include <cstdint>

// The game window as the keyboard-and-mouse device sees it. The window side implements it and
// hands it to the input manager; without one the pointer reads as outside. Called on the game
// thread.
class elInputWindow {
public:
    virtual ~elInputWindow() = default;
    // The cursor in client-area pixels of the game window, also when it lies outside the
    // window (negative, or beyond the size); false when it cannot be read.
    virtual bool getCursorPosition(float& x, float& y) = 0;
    // The screen size of the graphics device, in pixels.
    virtual void getScreenSize(int32_t& width, int32_t& height) = 0;
    // Shows or hides the cursor over the client area, at once; nothing when it is already so.
    virtual void showCursor(bool on) = 0;
};
