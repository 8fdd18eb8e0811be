/*
 * Holds one slot per user under a single mutex. The test side sets what each slot shows through
 * plug, unplug and setBattery, and reads back motor commands through vibration and vibrationCount,
 * while the pad layer calls readPad, vibratePad and readBattery on the same slots. Users out of
 * range are ignored or read as empty. Unplugging keeps the last gamepad, battery and vibration, so
 * a later plug replaces only the gamepad.
 */
#include "platform/input/pfInjectedPads.h"

// Uninstalls the object from the pad layer only if it is the installed source, so the layer keeps
// no pointer to a destroyed object.
pfInjectedPads::~pfInjectedPads() { pfRemovePadSource(this); }

void pfInjectedPads::plug(uint32_t user, const pfPadGamepad& gamepad) {
    if (user >= pfPadUserCount) return;
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[user].connected = true;
    slots_[user].gamepad = gamepad;
}

void pfInjectedPads::unplug(uint32_t user) {
    if (user >= pfPadUserCount) return;
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[user].connected = false;
}

void pfInjectedPads::setBattery(uint32_t user, const pfBatteryInformation& battery, bool known) {
    if (user >= pfPadUserCount) return;
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[user].battery = battery;
    slots_[user].batteryKnown = known;
}

pfPadVibration pfInjectedPads::vibration(uint32_t user) {
    if (user >= pfPadUserCount) return pfPadVibration();
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[user].vibration;
}

int pfInjectedPads::vibrationCount(uint32_t user) {
    if (user >= pfPadUserCount) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[user].vibrationCount;
}

bool pfInjectedPads::readPad(uint32_t user, pfPadGamepad& gamepad) {
    if (user >= pfPadUserCount) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!slots_[user].connected) return false;
    gamepad = slots_[user].gamepad;
    return true;
}

bool pfInjectedPads::vibratePad(uint32_t user, const pfPadVibration& vibration) {
    if (user >= pfPadUserCount) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[user];
    if (!slot.connected) return false;
    slot.vibration = vibration;
    // Counted only for a connected slot, so sends to an empty slot leave the count and the
    // recorded speeds unchanged.
    ++slot.vibrationCount;
    return true;
}

bool pfInjectedPads::readBattery(uint32_t user, pfBatteryInformation& battery) {
    if (user >= pfPadUserCount) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot& slot = slots_[user];
    if (!slot.connected || !slot.batteryKnown) return false;
    battery = slot.battery;
    return true;
}
