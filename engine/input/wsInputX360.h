#pragma once

#include <cstdint>

#include "engine/input/elInputDeviceX360.h"

class wsInput;

// A stick or trigger reading as a float in [-1, 1]: 0 inside the dead zone, scaled so that the
// range beyond it reaches 1.
float normaliseStickAxis(int32_t value, int32_t deadZone);

// The pad of one player, read from pad slot (user index) = the player's index.
class wsInputX360 : public elInputDeviceX360 {
public:
    static constexpr int32_t kLeftStickDeadZone = 7849;
    static constexpr int32_t kRightStickDeadZone = 8689;
    // On a trigger byte times 129.
    static constexpr int32_t kTriggerDeadZone = 30;

    wsInputX360(wsInput* owner, int32_t userIndex);

    elInputDevice* getOwner() override;
    bool isConnected() override { return connected_; }
    bool isDown(uint32_t mask) override { return (buttons_ & mask) != 0; }
    bool isPressed(uint32_t mask) override { return (buttons_ & ~previousButtons_ & mask) != 0; }
    bool isReleased(uint32_t mask) override { return (previousButtons_ & ~buttons_ & mask) != 0; }
    elVec2 getStick(int32_t index) override;
    float getTrigger(int32_t index) override;
    void setRumble(uint16_t leftSpeed, uint16_t rightSpeed, float seconds) override;
    void enableRumble(bool on) override;
    bool isRumbleEnabled() override { return rumbleEnabled_; }
    bool hasChanged() override { return buttons_ != previousButtons_; }
    int32_t batteryLevel() override;

    // Reads the pad and writes the owner's buttons, sticks and triggers; dt in seconds runs the
    // rumble down. Called by the owner's update only.
    void poll(float dt);

    // The logical buttons of a pad button word.
    static uint32_t remapButtons(uint32_t padButtons);

private:
    void updateRumble(float dt);

    wsInput* owner_;
    int32_t userIndex_;
    bool connected_ = false;
    bool rumbleEnabled_ = true;
    bool rumbleDirty_ = false;
    uint32_t packetNumber_ = 0;
    uint32_t buttons_ = 0;
    uint32_t previousButtons_ = 0;
    // Left x, left y, right x, right y.
    float sticks_[4] = {};
    // Left, right.
    float triggers_[2] = {};
    uint16_t leftMotor_ = 0;
    uint16_t rightMotor_ = 0;
    float rumbleTimeLeft_ = 0.0f;
};
