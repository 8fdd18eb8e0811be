#pragma once

#include <cstdint>

#include "engine/input/elInputDevicePC.h"

class wsInput;

// The keyboard and mouse, copied from the input manager at each poll. Only player 0 has them
// connected.
class wsInputPC : public elInputDevicePC {
public:
    static constexpr int kKeyCount = 256;
    static constexpr int kMouseButtonCount = 4;

    wsInputPC(wsInput* owner, int32_t playerIndex);

    elInputDevice* getOwner() override;
    bool isConnected() override { return connected_; }
    bool isDown(int32_t code) override;
    bool isPressed(int32_t code) override;
    bool isReleased(int32_t code) override;
    bool isDoubleClicked(int32_t code) override;
    int32_t getWheel(int32_t index) override;
    elVec2 getCursorPosition() override { return elVec2(cursorX_, cursorY_); }
    void showCursor(bool on) override;

    bool hasCursorMoved() const { return moved_; }
    bool isCursorInside() const { return inside_; }

    // Copies keys, mouse buttons, wheels and the cursor, and adds the keys' logical buttons to
    // the owner's mask. Called by the owner's update only, after the pad's poll.
    void poll();

    // The logical buttons that the held keys give.
    static uint32_t keyButtons(const uint8_t keys[kKeyCount]);

private:
    // Down (key) or in state 1 (mouse button) now or at the poll before; false for codes
    // that name nothing.
    bool isDownIn(int32_t code, bool previous) const;
    void readCursor();

    wsInput* owner_;
    int32_t playerIndex_;
    bool connected_ = false;
    uint8_t keys_[kKeyCount] = {};
    uint8_t previousKeys_[kKeyCount] = {};
    float cursorX_ = -1.0f;
    float cursorY_ = -1.0f;
    bool moved_ = false;
    bool inside_ = false;
    int32_t mouseButtons_[kMouseButtonCount] = {};
    int32_t previousMouseButtons_[kMouseButtonCount] = {};
    // Horizontal, vertical.
    int32_t wheels_[2] = {};
};
