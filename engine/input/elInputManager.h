#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"

class elInputDevice;

// Owns the four players' input devices.
class elInputManager : public elSingleton<elInputManager> {
public:
    virtual ~elInputManager() = default;
    // Player 0-3's device; null for other indexes and before the devices exist.
    virtual elInputDevice* getDevice(int32_t index) = 0;
    // The players whose devices take part in screen input.
    virtual uint32_t getActiveDeviceMask() = 0;
    // Bit i: player i's device is updated.
    virtual void setEnabledMask(uint32_t mask) = 0;
    virtual uint32_t getEnabledMask() = 0;
    // Updates the enabled devices without advancing time, so that pressed and released describe
    // one game step.
    virtual void refresh() = 0;
};
