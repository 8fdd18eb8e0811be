/*
 * Merges one player's pad and keyboard into one logical device. Each update saves the old masks
 * and clears them. It then polls the pad, whose setPadState overwrites the buttons, before the
 * keyboard, whose addButtons ORs its keys in. Direction bits come from the left stick alone.
 */
#include "engine/input/wsInput.h"

#include "platform/window/pfKeyboard.h"

wsInput::wsInput(int32_t playerIndex)
    : playerIndex_(playerIndex), pad_(this, playerIndex), pc_(this, playerIndex) {}

elVec2 wsInput::getStick(int32_t index) {
    if (index < 0 || index > 1) return elVec2();
    return elVec2(sticks_[2 * index], sticks_[2 * index + 1]);
}

float wsInput::getTrigger(int32_t index) {
    if (index < 0 || index > 1) return 0.0f;
    return triggers_[index];
}

bool wsInput::wasPointerUsed() {
    // Only a fresh left press counts here, not a held button.
    return pc_.isCursorInside() && (pc_.isPressed(elInputCode::mouseLeft) || pc_.hasCursorMoved());
}

void wsInput::setPadState(uint32_t buttons, const float sticks[4], const float triggers[2]) {
    buttons_ = buttons;
    for (int i = 0; i < 4; ++i) sticks_[i] = sticks[i];
    triggers_[0] = triggers[0];
    triggers_[1] = triggers[1];
}

void wsInput::emulateSticksWithKeys() {
    triggers_[0] = pc_.isDown(pfVk::control) ? 1.0f : 0.0f;
    triggers_[1] = pc_.isDown(pfVk::shift) ? 1.0f : 0.0f;
    for (float& value : sticks_) value = 0.0f;

    // Space moves the arrow keys from the left stick to the right one; up beats down and left
    // beats right when both are held.
    float* stick = pc_.isDown(pfVk::space) ? &sticks_[2] : &sticks_[0];
    if (buttons_ & elInputButton::up)
        stick[1] = 1.0f;
    else if (buttons_ & elInputButton::down)
        stick[1] = -1.0f;
    if (buttons_ & elInputButton::left)
        stick[0] = -1.0f;
    else if (buttons_ & elInputButton::right)
        stick[0] = 1.0f;
}

void wsInput::update(float dt) {
    previousButtons_ = buttons_;
    previousDirections_ = directions_;
    buttons_ = 0;
    directions_ = 0;

    pad_.poll(dt);
    pc_.poll();

    // Only player 0 with no connected pad gets key-driven sticks and triggers.
    if (!pad_.isConnected() && playerIndex_ == 0) emulateSticksWithKeys();

    // E.g. x = -0.3 sets left; x = 0.2 sets nothing.
    if (sticks_[0] < -kDirectionThreshold)
        directions_ |= elInputButton::left;
    else if (sticks_[0] > kDirectionThreshold)
        directions_ |= elInputButton::right;
    if (sticks_[1] > kDirectionThreshold)
        directions_ |= elInputButton::up;
    else if (sticks_[1] < -kDirectionThreshold)
        directions_ |= elInputButton::down;
}
