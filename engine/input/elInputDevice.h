#pragma once

#include <cstdint>

#include "engine/core/elVec2.h"

class elInputDeviceX360;
class elInputDevicePC;

// Logical buttons: pad buttons and keys merge into one mask.
namespace elInputButton {
constexpr uint32_t a = 0x1;
constexpr uint32_t b = 0x2;
constexpr uint32_t x = 0x4;
constexpr uint32_t y = 0x8;
constexpr uint32_t start = 0x10;
constexpr uint32_t back = 0x20;
constexpr uint32_t up = 0x40;
constexpr uint32_t down = 0x80;
constexpr uint32_t left = 0x100;
constexpr uint32_t right = 0x200;
constexpr uint32_t rightStick = 0x400;
}  // namespace elInputButton

// One player's input as game code reads it: buttons with edges, direction bits from the left
// stick (the up, down, left and right bits of the button mask), two sticks, two triggers and
// a pointer.
class elInputDevice {
public:
    virtual bool isDown(uint32_t mask) = 0;
    virtual bool isPressed(uint32_t mask) = 0;
    virtual bool isReleased(uint32_t mask) = 0;
    virtual bool isDirectionPressed(uint32_t mask) = 0;
    virtual uint32_t getButtonMask() = 0;
    virtual uint32_t getDirectionMask() = 0;
    virtual uint32_t getPressedMask() = 0;
    virtual uint32_t getDirectionPressedMask() = 0;
    // Stick 0 left, 1 right: x and y in [-1, 1], y up.
    virtual elVec2 getStick(int32_t index) = 0;
    // Trigger 0 left, 1 right: [0, 1].
    virtual float getTrigger(int32_t index) = 0;
    // The pointer is inside and was clicked or moved at the last update.
    virtual bool wasPointerUsed() = 0;
    virtual elVec2 getPointerPosition() = 0;
    virtual float getPointerAngle() = 0;
    virtual bool isPointerInside() = 0;
    // A short full-strength rumble.
    virtual void rumblePulse() = 0;
    virtual elInputDeviceX360* getPadDevice() = 0;
    virtual elInputDevicePC* getPCDevice() = 0;
    virtual ~elInputDevice() = default;
};
