#pragma once

#include <cstdint>

#include "engine/core/elVec2.h"

class elInputDevice;

// A player's game pad. Button masks here are the pad's own button bits (pfPadButton), not the
// logical mask of elInputDevice.
class elInputDeviceX360 {
public:
    virtual elInputDevice* getOwner() = 0;
    virtual bool isConnected() = 0;
    // Any bit of the mask held now.
    virtual bool isDown(uint32_t mask) = 0;
    // Any bit of the mask held now and not at the poll before.
    virtual bool isPressed(uint32_t mask) = 0;
    // Any bit of the mask held at the poll before and not now.
    virtual bool isReleased(uint32_t mask) = 0;
    // Stick 0 left, 1 right: x and y in [-1, 1], y up.
    virtual elVec2 getStick(int32_t index) = 0;
    // Trigger 0 left, 1 right: [0, 1].
    virtual float getTrigger(int32_t index) = 0;
    // Runs both motors for the given seconds; nothing while rumble is off.
    virtual void setRumble(uint16_t leftSpeed, uint16_t rightSpeed, float seconds) = 0;
    virtual void enableRumble(bool on) = 0;
    virtual bool isRumbleEnabled() = 0;
    // The buttons differ from those of the poll before.
    virtual bool hasChanged() = 0;
    // 0 empty, 1 low, 2 medium, 3 full; 4 wired or unknown.
    virtual int32_t batteryLevel() = 0;
    virtual ~elInputDeviceX360() = default;
};
