#pragma once

#include <cstdint>

#include "engine/input/elInputDevice.h"
#include "engine/input/wsInputPC.h"
#include "engine/input/wsInputX360.h"

// One player's logical device: its pad and its keyboard and mouse merged.
class wsInput : public elInputDevice {
public:
    // Stick values past which the left stick gives a direction bit.
    static constexpr float kDirectionThreshold = 0.25f;

    explicit wsInput(int32_t playerIndex);

    bool isDown(uint32_t mask) override { return (buttons_ & mask) != 0; }
    bool isPressed(uint32_t mask) override { return (buttons_ & ~previousButtons_ & mask) != 0; }
    bool isReleased(uint32_t mask) override { return (previousButtons_ & ~buttons_ & mask) != 0; }
    bool isDirectionPressed(uint32_t mask) override {
        return (directions_ & ~previousDirections_ & mask) != 0;
    }
    uint32_t getButtonMask() override { return buttons_; }
    uint32_t getDirectionMask() override { return directions_; }
    uint32_t getPressedMask() override { return buttons_ & ~previousButtons_; }
    uint32_t getDirectionPressedMask() override { return directions_ & ~previousDirections_; }
    elVec2 getStick(int32_t index) override;
    float getTrigger(int32_t index) override;
    bool wasPointerUsed() override;
    elVec2 getPointerPosition() override { return pc_.getCursorPosition(); }
    float getPointerAngle() override { return 0.0f; }
    bool isPointerInside() override { return pc_.isCursorInside(); }
    void rumblePulse() override { pad_.setRumble(0xFFFF, 0xFFFF, 0.1f); }
    elInputDeviceX360* getPadDevice() override { return &pad_; }
    elInputDevicePC* getPCDevice() override { return &pc_; }

    int32_t getPlayerIndex() const { return playerIndex_; }

    // Polls the pad, then the keyboard and mouse; dt in seconds.
    void update(float dt);

    // What the physical devices write during their polls: the pad sets the buttons, sticks
    // (left x, left y, right x, right y) and triggers, the keyboard adds its buttons.
    void setPadState(uint32_t buttons, const float sticks[4], const float triggers[2]);
    void addButtons(uint32_t buttons) { buttons_ |= buttons; }

private:
    void emulateSticksWithKeys();

    int32_t playerIndex_;
    uint32_t buttons_ = 0;
    uint32_t previousButtons_ = 0;
    uint32_t directions_ = 0;
    uint32_t previousDirections_ = 0;
    float sticks_[4] = {};
    float triggers_[2] = {};
    wsInputX360 pad_;
    wsInputPC pc_;
};
