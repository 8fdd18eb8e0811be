/*
 * Keeps one process-wide pad layer, created on first use. It routes each pad call to the installed
 * source under one mutex and adds what sources lack: packet numbers, the on/off switch and each
 * slot's remembered vibration. Changing or removing the source forgets the last states, so each
 * slot's next read gets a new packet number.
 */
#include "platform/input/pfPads.h"

#include <mutex>

namespace {

struct PadSlot {
    // The gamepad last handed out; invalid after the pad was away, so that the first state
    // read again always carries a new packet number.
    pfPadGamepad last;
    bool lastValid = false;
    uint32_t packetNumber = 0;
    pfPadVibration vibration;
};

struct PadLayer {
    std::mutex mutex;
    pfPadSource* source = nullptr;
    bool enabled = true;
    PadSlot slots[pfPadUserCount];
};

PadLayer& layer() {
    static PadLayer instance;
    return instance;
}

void forgetStates(PadLayer& pads) {
    for (PadSlot& slot : pads.slots) slot.lastValid = false;
}

}  // namespace

void pfSetPadSource(pfPadSource* source) {
    PadLayer& pads = layer();
    std::lock_guard<std::mutex> lock(pads.mutex);
    pads.source = source;
    forgetStates(pads);
}

void pfRemovePadSource(const pfPadSource* source) {
    PadLayer& pads = layer();
    std::lock_guard<std::mutex> lock(pads.mutex);
    // A source that is not installed leaves the layer alone, so destructors can call this
    // unconditionally.
    if (pads.source != source) return;
    pads.source = nullptr;
    forgetStates(pads);
}

bool pfPadGetState(uint32_t user, pfPadState& state) {
    if (user >= pfPadUserCount) return false;
    PadLayer& pads = layer();
    std::lock_guard<std::mutex> lock(pads.mutex);
    PadSlot& slot = pads.slots[user];
    pfPadGamepad gamepad;
    if (!pads.source || !pads.source->readPad(user, gamepad)) {
        // An empty read invalidates last, so a pad that comes back gets a new packet number even
        // if its state is unchanged.
        slot.lastValid = false;
        return false;
    }
    // Turned-off pads still count as connected but read neutral. Turning off therefore bumps the
    // packet number once for a pad that was not at rest.
    if (!pads.enabled) gamepad = pfPadGamepad();
    if (!slot.lastValid || gamepad != slot.last) {
        // Skips 0 on wraparound, so a reported packet number is never 0.
        if (++slot.packetNumber == 0) slot.packetNumber = 1;
        slot.last = gamepad;
        slot.lastValid = true;
    }
    state.packetNumber = slot.packetNumber;
    state.gamepad = gamepad;
    return true;
}

bool pfPadSetState(uint32_t user, const pfPadVibration& vibration) {
    if (user >= pfPadUserCount) return false;
    PadLayer& pads = layer();
    std::lock_guard<std::mutex> lock(pads.mutex);
    if (!pads.source) return false;
    pads.slots[user].vibration = vibration;
    if (pads.enabled) return pads.source->vibratePad(user, vibration);
    // While pads are off, the speeds are only stored, and the result reflects whether the slot
    // holds a pad.
    pfPadGamepad unused;
    return pads.source->readPad(user, unused);
}

bool pfPadGetBatteryInformation(uint32_t user, pfBatteryInformation& battery) {
    if (user >= pfPadUserCount) return false;
    PadLayer& pads = layer();
    std::lock_guard<std::mutex> lock(pads.mutex);
    return pads.source && pads.source->readBattery(user, battery);
}

void pfPadEnable(bool enable) {
    PadLayer& pads = layer();
    std::lock_guard<std::mutex> lock(pads.mutex);
    if (pads.enabled == enable) return;
    pads.enabled = enable;
    if (!pads.source) return;
    for (uint32_t user = 0; user < pfPadUserCount; ++user)
        pads.source->vibratePad(user, enable ? pads.slots[user].vibration : pfPadVibration());
}
