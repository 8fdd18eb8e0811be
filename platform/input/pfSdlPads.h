#pragma once

#include <atomic>
#include <cstdint>

#include "platform/input/pfPads.h"

// The real pads: SDL game controllers, given the user slots in the order they appear. A pad
// plugged in later takes the first free slot; one pulled out frees its slot. The states are
// brought up to date by the window thread's event pump.
class pfSdlPads : public pfPadSource {
public:
    pfSdlPads() = default;
    ~pfSdlPads() override;
    pfSdlPads(const pfSdlPads&) = delete;
    pfSdlPads& operator=(const pfSdlPads&) = delete;

    // Starts SDL's game-controller support and takes the pads that are there; false when it
    // cannot start. Call on the thread that pumps SDL's events.
    bool open();
    // Uninstalls these pads if installed, lets the controllers go and stops the support.
    void close();
    bool isOpen() const { return open_; }

    bool readPad(uint32_t user, pfPadGamepad& gamepad) override;
    bool vibratePad(uint32_t user, const pfPadVibration& vibration) override;
    bool readBattery(uint32_t user, pfBatteryInformation& battery) override;

private:
    // Brings the slots in step with the controllers SDL knows; joysticks locked.
    void refreshSlots();
    // The slot's controller while it is attached; joysticks locked.
    void* controllerOf(uint32_t user);
    void release(uint32_t user);

    bool open_ = false;
    void* controllers_[pfPadUserCount] = {};
    int32_t instanceIds_[pfPadUserCount] = {};
    // Bumped by the event pump whenever a device comes or goes.
    std::atomic<uint32_t> deviceChanges_{0};
    uint32_t slotsChanges_ = 0;
};
