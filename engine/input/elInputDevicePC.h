#pragma once

#include <cstdint>

#include "engine/core/elVec2.h"

class elInputDevice;

// Key codes of the keyboard-and-mouse device: 0-255 are virtual-key codes, 256 + i is mouse
// button i.
namespace elInputCode {
constexpr int32_t mouseLeft = 256;
constexpr int32_t mouseMiddle = 257;
constexpr int32_t mouseRight = 258;
constexpr int32_t mouseExtra = 259;
}  // namespace elInputCode

// A player's keyboard and mouse.
class elInputDevicePC {
public:
    virtual elInputDevice* getOwner() = 0;
    virtual bool isConnected() = 0;
    // Keys: held now. Mouse buttons: down now (a double-clicked button is not down).
    virtual bool isDown(int32_t code) = 0;
    // Down now and not at the poll before.
    virtual bool isPressed(int32_t code) = 0;
    // Down at the poll before and not now.
    virtual bool isReleased(int32_t code) = 0;
    // Mouse buttons only: the button was double-clicked.
    virtual bool isDoubleClicked(int32_t code) = 0;
    // Wheel 0 horizontal, 1 vertical: notches since the poll before.
    virtual int32_t getWheel(int32_t index) = 0;
    // Client-area pixels; (-1, -1) while the window is inactive.
    virtual elVec2 getCursorPosition() = 0;
    virtual void showCursor(bool on) = 0;
    virtual ~elInputDevicePC() = default;
};
