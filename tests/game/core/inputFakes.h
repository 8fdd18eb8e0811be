/*
 * Fakes for player 0's input, set by a test through public fields and read back by the code under
 * test. FakeInputManager hands out its one FakeDevice at index 0 and null for every other index.
 * That device holds a FakePad and a FakePC and returns them as its pad and PC devices; its pointer
 * position is the PC fake's cursor. Down and pressed checks test bits of a mask or membership in a
 * set of codes, while release, double click and rumble always answer false or do nothing. Nothing
 * clears the pressed state between frames, so a test resets the fields itself.
 */
#pragma once

#include <set>

#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDevicePC.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"

// Player 0's pad, keyboard and mouse, as a test sets them.
class FakePad : public elInputDeviceX360 {
public:
    // No owner device: code that walks from the pad back to its owner gets null here.
    elInputDevice* getOwner() override { return nullptr; }
    bool isConnected() override { return true; }
    // True when any bit of the mask is held, not only when all of them are.
    bool isDown(uint32_t mask) override { return (down & mask) != 0; }
    bool isPressed(uint32_t mask) override { return (pressed & mask) != 0; }
    bool isReleased(uint32_t) override { return false; }
    // The index is masked to 0 or 1, so any index reads one of the two sticks; 2 reads stick 0 and
    // 3 reads stick 1.
    elVec2 getStick(int32_t index) override { return sticks[index & 1]; }
    float getTrigger(int32_t index) override { return triggers[index & 1]; }
    void setRumble(uint16_t, uint16_t, float) override {}
    void enableRumble(bool) override {}
    bool isRumbleEnabled() override { return false; }
    bool hasChanged() override { return changed; }
    // The battery level is fixed at 3 whatever a test does.
    int32_t batteryLevel() override { return 3; }
    uint32_t down = 0, pressed = 0;
    elVec2 sticks[2] = {};
    float triggers[2] = {};
    bool changed = false;
};

class FakePC : public elInputDevicePC {
public:
    elInputDevice* getOwner() override { return nullptr; }
    bool isConnected() override { return true; }
    // Key and button codes are looked up in the down set; a code can be both down and pressed at
    // once.
    bool isDown(int32_t code) override { return down.count(code) != 0; }
    bool isPressed(int32_t code) override { return pressed.count(code) != 0; }
    bool isReleased(int32_t) override { return false; }
    bool isDoubleClicked(int32_t) override { return false; }
    // Only wheel index 1 reports the wheel value; every other index reads 0.
    int32_t getWheel(int32_t index) override { return index == 1 ? wheel : 0; }
    elVec2 getCursorPosition() override { return cursor; }
    // Records the last request so a test can check whether the cursor was hidden.
    void showCursor(bool on) override { cursorShown = on; }
    std::set<int32_t> down, pressed;
    int32_t wheel = 0;
    elVec2 cursor;
    bool cursorShown = true;
};

class FakeDevice : public elInputDevice {
public:
    bool isDown(uint32_t) override { return false; }
    bool isPressed(uint32_t mask) override { return (pressed & mask) != 0; }
    bool isReleased(uint32_t) override { return false; }
    bool isDirectionPressed(uint32_t) override { return false; }
    uint32_t getButtonMask() override { return 0; }
    uint32_t getDirectionMask() override { return 0; }
    uint32_t getPressedMask() override { return pressed; }
    uint32_t getDirectionPressedMask() override { return 0; }
    elVec2 getStick(int32_t) override { return {}; }
    float getTrigger(int32_t) override { return 0.0f; }
    bool wasPointerUsed() override { return pointerUsed; }
    // The pointer position comes from pc.cursor, so one value drives both the PC cursor and the
    // device pointer.
    elVec2 getPointerPosition() override { return pc.cursor; }
    float getPointerAngle() override { return 0.0f; }
    bool isPointerInside() override { return true; }
    void rumblePulse() override {}
    // Setting hasPad to false makes the device report that it has no pad.
    elInputDeviceX360* getPadDevice() override { return hasPad ? &pad : nullptr; }
    elInputDevicePC* getPCDevice() override { return &pc; }
    FakePad pad;
    FakePC pc;
    bool hasPad = true;
    bool pointerUsed = false;
    uint32_t pressed = 0;
};

class FakeInputManager : public elInputManager {
public:
    // Only index 0 has a device, which matches the active and enabled masks of 1 below.
    elInputDevice* getDevice(int32_t index) override { return index == 0 ? &device : nullptr; }
    uint32_t getActiveDeviceMask() override { return 1; }
    void setEnabledMask(uint32_t) override {}
    uint32_t getEnabledMask() override { return 1; }
    void refresh() override {}
    FakeDevice device;
};
