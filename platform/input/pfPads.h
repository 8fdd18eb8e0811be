#pragma once

#include <cstdint>

// Game pads: four user slots (0-3), each read as a whole state, with two vibration motors and a
// battery. Where the pads come from is a pad source that the program installs; with none
// installed every slot reads as empty.

constexpr uint32_t pfPadUserCount = 4;

// Button bits of a pad's button word.
namespace pfPadButton {
constexpr uint16_t dpadUp = 0x0001;
constexpr uint16_t dpadDown = 0x0002;
constexpr uint16_t dpadLeft = 0x0004;
constexpr uint16_t dpadRight = 0x0008;
constexpr uint16_t start = 0x0010;
constexpr uint16_t back = 0x0020;
constexpr uint16_t rightThumb = 0x0080;
constexpr uint16_t leftShoulder = 0x0100;
constexpr uint16_t rightShoulder = 0x0200;
constexpr uint16_t a = 0x1000;
constexpr uint16_t b = 0x2000;
constexpr uint16_t x = 0x4000;
constexpr uint16_t y = 0x8000;
}  // namespace pfPadButton

// What a pad shows at one moment. Sticks run -32768..32767 with +y up; triggers 0..255.
struct pfPadGamepad {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;

    bool operator==(const pfPadGamepad&) const = default;
};

// A state and its packet number, which changes whenever the state differs from the one read
// before (also after the pad was away) and is never 0.
struct pfPadState {
    uint32_t packetNumber = 0;
    pfPadGamepad gamepad;
};

// Motor speeds: left is the heavy, low-frequency motor, right the light one.
struct pfPadVibration {
    uint16_t leftMotorSpeed = 0;
    uint16_t rightMotorSpeed = 0;
};

namespace pfBatteryLevel {
constexpr uint8_t empty = 0;
constexpr uint8_t low = 1;
constexpr uint8_t medium = 2;
constexpr uint8_t full = 3;
}  // namespace pfBatteryLevel

struct pfBatteryInformation {
    bool wired = false;
    uint8_t level = pfBatteryLevel::empty;
};

// Where pad slots come from. Called under the pad layer's lock, from the game thread and, for
// vibration, from whichever thread turns the pads on or off.
class pfPadSource {
public:
    virtual ~pfPadSource() = default;
    // False when no pad is in the slot.
    virtual bool readPad(uint32_t user, pfPadGamepad& gamepad) = 0;
    virtual bool vibratePad(uint32_t user, const pfPadVibration& vibration) = 0;
    // False when the slot is empty or the pad cannot tell.
    virtual bool readBattery(uint32_t user, pfBatteryInformation& battery) = 0;
};

// Installs the pad source (null: no pads). The caller keeps it alive while installed.
void pfSetPadSource(pfPadSource* source);
// Uninstalls the source if it is the one installed (sources call it before they close).
void pfRemovePadSource(const pfPadSource* source);

// The state of a user's pad; false when the slot is empty or the user is out of range. While
// pads are turned off, a connected pad reads as neutral.
bool pfPadGetState(uint32_t user, pfPadState& state);
// Sets both motor speeds; while pads are turned off the speeds are kept and sent when they
// are turned on again. False when the slot is empty.
bool pfPadSetState(uint32_t user, const pfPadVibration& vibration);
bool pfPadGetBatteryInformation(uint32_t user, pfBatteryInformation& battery);
// Turns every pad on or off: off stops vibration and makes the pads read as neutral.
void pfPadEnable(bool enable);
