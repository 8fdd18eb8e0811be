/*
 * Copies the manager's shared key, mouse-button and wheel state into this device at each poll, and
 * keeps the copy from the poll before for the edges. Codes 0-255 index keys and 256-259 mouse
 * buttons. The cursor reads as (-1, -1) and outside whenever the manager, the window, the focus or
 * the read is missing. Poll ends by ORing the keys' logical buttons into the owner.
 */
#include "engine/input/wsInputPC.h"

#include "engine/input/elInputDevice.h"
#include "engine/input/elInputWindow.h"
#include "engine/input/wsInput.h"
#include "engine/input/wsInputManager.h"
#include "platform/window/pfKeyboard.h"

namespace {

constexpr int32_t kMouseButtonUp = 0;
constexpr int32_t kMouseButtonDown = 1;
constexpr int32_t kMouseButtonDoubleClicked = 2;

// The mouse button a code names, or -1.
int32_t mouseButtonOf(int32_t code) {
    // E.g. mouseRight, 258, gives button 2; codes past 259 give -1.
    if (code < elInputCode::mouseLeft || code > elInputCode::mouseExtra) return -1;
    return code - elInputCode::mouseLeft;
}

}  // namespace

wsInputPC::wsInputPC(wsInput* owner, int32_t playerIndex)
    : owner_(owner), playerIndex_(playerIndex) {}

elInputDevice* wsInputPC::getOwner() { return owner_; }

bool wsInputPC::isDownIn(int32_t code, bool previous) const {
    if (code >= 0 && code < kKeyCount) return (previous ? previousKeys_ : keys_)[code] != 0;
    int32_t button = mouseButtonOf(code);
    if (button < 0) return false;
    // Only state 1 counts as down; a double-clicked button, state 2, reads as not down.
    return (previous ? previousMouseButtons_ : mouseButtons_)[button] == kMouseButtonDown;
}

bool wsInputPC::isDown(int32_t code) { return isDownIn(code, false); }

bool wsInputPC::isPressed(int32_t code) { return isDownIn(code, false) && !isDownIn(code, true); }

bool wsInputPC::isReleased(int32_t code) { return !isDownIn(code, false) && isDownIn(code, true); }

bool wsInputPC::isDoubleClicked(int32_t code) {
    int32_t button = mouseButtonOf(code);
    return button >= 0 && mouseButtons_[button] == kMouseButtonDoubleClicked;
}

int32_t wsInputPC::getWheel(int32_t index) {
    if (index < 0 || index > 1) return 0;
    // These are the notches since the poll before, because takeWheelSteps zeroes the manager's
    // totals.
    return wheels_[index];
}

void wsInputPC::showCursor(bool on) {
    wsInputManager* manager = wsInputManager::get();
    elInputWindow* window = manager ? manager->getWindow() : nullptr;
    if (window) window->showCursor(on);
}

uint32_t wsInputPC::keyButtons(const uint8_t keys[kKeyCount]) {
    uint32_t buttons = 0;
    // The arrow bits also drive the owner's key-emulated sticks.
    if (keys[pfVk::space] || keys[pfVk::returnKey]) buttons |= elInputButton::a;
    if (keys[pfVk::escape]) buttons |= elInputButton::start;
    if (keys[pfVk::tab]) buttons |= elInputButton::back;
    if (keys[pfVk::up]) buttons |= elInputButton::up;
    if (keys[pfVk::down]) buttons |= elInputButton::down;
    if (keys[pfVk::left]) buttons |= elInputButton::left;
    if (keys[pfVk::right]) buttons |= elInputButton::right;
    return buttons;
}

void wsInputPC::readCursor() {
    wsInputManager* manager = wsInputManager::get();
    elInputWindow* window = manager ? manager->getWindow() : nullptr;
    float x = -1.0f;
    float y = -1.0f;
    if (!manager || !manager->isWindowActive() || !window || !window->getCursorPosition(x, y)) {
        cursorX_ = -1.0f;
        cursorY_ = -1.0f;
        inside_ = false;
        moved_ = false;
        return;
    }
    // E.g. (10, 5) after (10, 4) is a move; the first good read after (-1, -1) is one too.
    moved_ = x != cursorX_ || y != cursorY_;
    cursorX_ = x;
    cursorY_ = y;
    int32_t width = 0;
    int32_t height = 0;
    window->getScreenSize(width, height);
    // Half-open bounds: x equal to the width is outside.
    inside_ = x >= 0.0f && x < float(width) && y >= 0.0f && y < float(height);
}

void wsInputPC::poll() {
    // Only player 0 reports connected; the copying below runs for every player.
    connected_ = playerIndex_ == 0;

    wsInputManager* manager = wsInputManager::get();
    for (int key = 0; key < kKeyCount; ++key) {
        previousKeys_[key] = keys_[key];
        keys_[key] = manager && manager->isKeyDown(key) ? 1 : 0;
    }
    for (int button = 0; button < kMouseButtonCount; ++button) {
        previousMouseButtons_[button] = mouseButtons_[button];
        mouseButtons_[button] = manager ? manager->getMouseButton(button) : kMouseButtonUp;
    }
    if (manager) {
        manager->takeWheelSteps(wheels_[0], wheels_[1]);
    } else {
        wheels_[0] = 0;
        wheels_[1] = 0;
    }
    readCursor();

    // ORs into the mask that the pad's setPadState has just written.
    owner_->addButtons(keyButtons(keys_));
}
