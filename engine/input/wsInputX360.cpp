/*
 * Reads one pad through the platform pad calls. It scales sticks and triggers past their dead
 * zones and maps the pad's button bits to logical ones. Each poll keeps the old buttons, reads the
 * state, runs the rumble timer, copies a new packet and hands the owner the results through
 * setPadState. Rumble reaches the pad only while it is connected.
 */
#include "engine/input/wsInputX360.h"

#include <algorithm>
#include <iterator>

#include "engine/input/elInputDevice.h"
#include "engine/input/wsInput.h"
#include "platform/input/pfPads.h"

// E.g. dead zone 8000 and value 20384 give 12384 / 24767, about 0.5. Negatives add one because the
// raw range reaches -32768, which then maps to exactly -1.
float normaliseStickAxis(int32_t value, int32_t deadZone) {
    float result = 0.0f;
    if (value > deadZone)
        result = float(value - deadZone) / float(32767 - deadZone);
    else if (value < -deadZone)
        result = float(value + deadZone + 1) / float(32767 - deadZone);
    // A trigger of 255 scales to 32895, past 32767, so the clamp holds it at 1.
    return std::clamp(result, -1.0f, 1.0f);
}

wsInputX360::wsInputX360(wsInput* owner, int32_t userIndex)
    : owner_(owner), userIndex_(userIndex) {}

elInputDevice* wsInputX360::getOwner() { return owner_; }

elVec2 wsInputX360::getStick(int32_t index) {
    if (index < 0 || index > 1) return elVec2();
    return elVec2(sticks_[2 * index], sticks_[2 * index + 1]);
}

float wsInputX360::getTrigger(int32_t index) {
    if (index < 0 || index > 1) return 0.0f;
    return triggers_[index];
}

void wsInputX360::setRumble(uint16_t leftSpeed, uint16_t rightSpeed, float seconds) {
    // While rumble is off, requests are dropped, not kept for later.
    if (!rumbleEnabled_) return;
    leftMotor_ = leftSpeed;
    rightMotor_ = rightSpeed;
    rumbleTimeLeft_ = seconds;
    rumbleDirty_ = true;
}

void wsInputX360::enableRumble(bool on) {
    rumbleEnabled_ = on;
    // Turning it off zeroes both motors and marks them to send; the timer runs on.
    if (on) return;
    leftMotor_ = 0;
    rightMotor_ = 0;
    rumbleDirty_ = true;
}

int32_t wsInputX360::batteryLevel() {
    pfBatteryInformation battery;
    if (!pfPadGetBatteryInformation(static_cast<uint32_t>(userIndex_), battery)) return 4;
    // Failed queries, wired pads and levels above full all read as 4.
    if (battery.wired || battery.level > pfBatteryLevel::full) return 4;
    return battery.level;
}

uint32_t wsInputX360::remapButtons(uint32_t padButtons) {
    struct Mapping {
        uint32_t pad;
        uint32_t logical;
    };
    // The shoulders and the left stick's click have no logical button.
    static constexpr Mapping mappings[] = {
        {pfPadButton::a, elInputButton::a},
        {pfPadButton::b, elInputButton::b},
        {pfPadButton::x, elInputButton::x},
        {pfPadButton::y, elInputButton::y},
        {pfPadButton::start, elInputButton::start},
        {pfPadButton::back, elInputButton::back},
        {pfPadButton::dpadUp, elInputButton::up},
        {pfPadButton::dpadDown, elInputButton::down},
        {pfPadButton::dpadLeft, elInputButton::left},
        {pfPadButton::dpadRight, elInputButton::right},
        {pfPadButton::rightThumb, elInputButton::rightStick},
    };
    uint32_t logical = 0;
    for (const Mapping& mapping : mappings)
        if (padButtons & mapping.pad) logical |= mapping.logical;
    return logical;
}

void wsInputX360::updateRumble(float dt) {
    rumbleTimeLeft_ -= dt;
    // Once the timer has expired this runs every poll, so zero speeds are marked again each time;
    // a 0.1 s pulse lasts about six polls of 1/60 s.
    if (rumbleTimeLeft_ <= 0.0f) {
        rumbleTimeLeft_ = 0.0f;
        leftMotor_ = 0;
        rightMotor_ = 0;
        rumbleDirty_ = true;
    }
    // The flag clears even when the pad is disconnected, so a change made then is not sent later.
    if (connected_ && rumbleDirty_) {
        pfPadVibration vibration;
        vibration.leftMotorSpeed = leftMotor_;
        vibration.rightMotorSpeed = rightMotor_;
        pfPadSetState(static_cast<uint32_t>(userIndex_), vibration);
    }
    rumbleDirty_ = false;
}

void wsInputX360::poll(float dt) {
    previousButtons_ = buttons_;

    pfPadState state;
    if (!pfPadGetState(static_cast<uint32_t>(userIndex_), state)) {
        // Input is zeroed only on the step from connected to disconnected; those zeros are then
        // handed on each poll.
        if (connected_) {
            buttons_ = 0;
            std::fill(std::begin(sticks_), std::end(sticks_), 0.0f);
            std::fill(std::begin(triggers_), std::end(triggers_), 0.0f);
        }
        connected_ = false;
    } else {
        connected_ = true;
    }

    updateRumble(dt);

    // A packet is copied only when its number is new or is 0; otherwise the last values stay.
    if (connected_ && (state.packetNumber != packetNumber_ || state.packetNumber == 0)) {
        const pfPadGamepad& pad = state.gamepad;
        packetNumber_ = state.packetNumber;
        buttons_ = pad.buttons;
        sticks_[0] = normaliseStickAxis(pad.thumbLX, kLeftStickDeadZone);
        sticks_[1] = normaliseStickAxis(pad.thumbLY, kLeftStickDeadZone);
        sticks_[2] = normaliseStickAxis(pad.thumbRX, kRightStickDeadZone);
        sticks_[3] = normaliseStickAxis(pad.thumbRY, kRightStickDeadZone);
        // Scaling by 129 puts triggers in the stick range; e.g. a raw 128 gives 16512.
        triggers_[0] = normaliseStickAxis(pad.leftTrigger * 129, kTriggerDeadZone);
        triggers_[1] = normaliseStickAxis(pad.rightTrigger * 129, kTriggerDeadZone);
    }

    owner_->setPadState(remapButtons(buttons_), sticks_, triggers_);
}
