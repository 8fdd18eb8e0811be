#pragma once

#include <mutex>

#include "platform/input/pfPads.h"

// Pads whose states the caller sets: what tests install in place of real pads. Records what
// is sent to the motors.
class pfInjectedPads : public pfPadSource {
public:
    ~pfInjectedPads() override;

    // Connects the slot's pad (if it was empty) and sets what it shows.
    void plug(uint32_t user, const pfPadGamepad& gamepad = pfPadGamepad());
    void unplug(uint32_t user);
    // A pad that cannot tell its battery makes the query fail.
    void setBattery(uint32_t user, const pfBatteryInformation& battery, bool known = true);

    // The motor speeds last sent to the slot, and how many times speeds were sent.
    pfPadVibration vibration(uint32_t user);
    int vibrationCount(uint32_t user);

    bool readPad(uint32_t user, pfPadGamepad& gamepad) override;
    bool vibratePad(uint32_t user, const pfPadVibration& vibration) override;
    bool readBattery(uint32_t user, pfBatteryInformation& battery) override;

private:
    struct Slot {
        bool connected = false;
        pfPadGamepad gamepad;
        bool batteryKnown = false;
        pfBatteryInformation battery;
        pfPadVibration vibration;
        int vibrationCount = 0;
    };

    std::mutex mutex_;
    Slot slots_[pfPadUserCount];
};
