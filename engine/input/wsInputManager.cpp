/*
 * Holds the mailbox between the window procedure and the devices. The window thread writes key
 * states, mouse button states and wheel totals into atomic arrays, and each keyboard-and-mouse
 * device copies them on the game thread during updatePads. Focus changes clear the mailbox and
 * turn pad input on or off. The devices are made by createDevices and deleted with the manager.
 */
#include "engine/input/wsInputManager.h"

#include <new>

#include "engine/input/wsInput.h"
#include "platform/window/pfKeyboard.h"
#include "platform/input/pfPads.h"
#include "platform/window/pfWindowMessage.h"

void wsInputManager::create() {
    // With nothrow, a failed allocation throws nothing and leaves no manager.
    if (!elInputManager::getInstance()) new (std::nothrow) wsInputManager();
}

wsInputManager::wsInputManager() = default;

wsInputManager::~wsInputManager() {
    for (wsInput*& device : devices_) {
        delete device;
        device = nullptr;
    }
}

bool wsInputManager::createDevices() {
    bool complete = true;
    // Only empty slots are filled, so a second call retries just the players whose allocation
    // failed.
    for (int player = 0; player < kPlayerCount; ++player) {
        if (!devices_[player]) devices_[player] = new (std::nothrow) wsInput(player);
        if (!devices_[player]) complete = false;
    }
    return complete;
}

elInputDevice* wsInputManager::getDevice(int32_t index) {
    if (index < 0 || index >= kPlayerCount) return nullptr;
    return devices_[index];
}

void wsInputManager::updatePads(float dt) {
    for (int player = 0; player < kPlayerCount; ++player)
        if ((enabledMask_ & (1u << player)) && devices_[player]) devices_[player]->update(dt);
}

void wsInputManager::setKeyState(uint32_t code, bool down) {
    // Codes past 255 are dropped, matching the 256 entries.
    if (code < kKeyCount) keys_[code].store(down ? 1 : 0, std::memory_order_relaxed);
}

void wsInputManager::refreshModifierKeys() {
    for (uint32_t code = pfVk::leftShift; code <= pfVk::rightMenu; ++code)
        setKeyState(code, pfIsKeyPhysicallyDown(code));
}

void wsInputManager::handleMouseMessage(uint32_t message, uintptr_t wParam) {
    // Each button has three messages in a row: down, up, double click.
    struct ButtonMessages {
        uint32_t down;
        int button;
    };
    static constexpr ButtonMessages buttons[] = {{pfMsg::leftButtonDown, 0},
                                                 {pfMsg::middleButtonDown, 1},
                                                 {pfMsg::rightButtonDown, 2},
                                                 {pfMsg::extraButtonDown, 3}};
    // The state for each message in order: down stores 1, up 0, double click 2; e.g. the message
    // two past middleButtonDown stores 2 for button 1.
    static constexpr int32_t states[] = {1, 0, 2};
    for (const ButtonMessages& messages : buttons) {
        if (message >= messages.down && message < messages.down + 3) {
            mouseButtons_[messages.button].store(states[message - messages.down],
                                                 std::memory_order_relaxed);
            return;
        }
    }
    // Notches add up until the keyboard-and-mouse device takes them, so a fast turn of the
    // wheel within one frame loses none.
    if (message == pfMsg::mouseWheel)
        verticalWheel_.fetch_add(pfHighHalf(wParam) / pfWheelDelta, std::memory_order_relaxed);
    else if (message == pfMsg::mouseHorizontalWheel)
        horizontalWheel_.fetch_add(pfHighHalf(wParam) / pfWheelDelta, std::memory_order_relaxed);
}

void wsInputManager::takeWheelSteps(int32_t& horizontal, int32_t& vertical) {
    // Exchange reads and zeroes each total in one step, so notches that the window thread adds
    // meanwhile are kept for the next call.
    horizontal = horizontalWheel_.exchange(0, std::memory_order_relaxed);
    vertical = verticalWheel_.exchange(0, std::memory_order_relaxed);
}

void wsInputManager::clearWindowInput() {
    for (std::atomic<uint8_t>& key : keys_) key.store(0, std::memory_order_relaxed);
    horizontalWheel_.store(0, std::memory_order_relaxed);
    verticalWheel_.store(0, std::memory_order_relaxed);
    for (std::atomic<int32_t>& button : mouseButtons_) button.store(0, std::memory_order_relaxed);
}

void wsInputManager::activate() {
    // Clears first and marks active last; deactivate runs in the reverse order.
    clearWindowInput();
    pfPadEnable(true);
    windowActive_.store(1, std::memory_order_relaxed);
}

void wsInputManager::deactivate() {
    // Once inactive, each device's readCursor puts the cursor at (-1, -1), outside.
    windowActive_.store(0, std::memory_order_relaxed);
    pfPadEnable(false);
    clearWindowInput();
}
