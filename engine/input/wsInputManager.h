#pragma once

#include <atomic>
#include <cstdint>

#include "engine/input/elInputManager.h"

class elInputWindow;
class wsInput;

// The input manager: owns the four players' devices and is the mailbox between the window
// procedure (window thread), which records keys, mouse buttons, wheels and focus, and the
// devices, which copy them at their update (game thread).
class wsInputManager : public elInputManager {
public:
    static constexpr int kPlayerCount = 4;
    static constexpr int kKeyCount = 256;
    static constexpr int kMouseButtonCount = 4;

    // Makes the manager when there is none yet.
    static void create();
    // The manager, or null before create.
    static wsInputManager* get() {
        return static_cast<wsInputManager*>(elInputManager::getInstance());
    }

    wsInputManager();
    ~wsInputManager() override;

    elInputDevice* getDevice(int32_t index) override;
    uint32_t getActiveDeviceMask() override { return 1; }
    void setEnabledMask(uint32_t mask) override { enabledMask_ = mask; }
    uint32_t getEnabledMask() override { return enabledMask_; }
    void refresh() override { updatePads(0.0f); }

    // Game thread, at start-up: the four players' devices. False when one could not be made.
    bool createDevices();
    // Game thread, once a frame: updates the enabled devices; dt in seconds.
    void updatePads(float dt);

    // The game window the pointer is read from (null: the pointer is outside). Set before the
    // game thread starts.
    void setWindow(elInputWindow* window) { window_ = window; }
    elInputWindow* getWindow() const { return window_; }

    // Window thread: the window procedure's input.
    // A key message: codes above 255 are ignored.
    void setKeyState(uint32_t code, bool down);
    // A mouse message (0x200-0x20E) and its first parameter.
    void handleMouseMessage(uint32_t message, uintptr_t wParam);
    // After each pump of the window's messages: the left and right Shift, Ctrl and Alt
    // entries follow the physical keys, also when their messages went to another window.
    void refreshModifierKeys();
    // The window got the focus: input starts from a clean state and pads are on.
    void activate();
    // The window lost the focus: pads are off and nothing stays held.
    void deactivate();

    // Game thread: what the keyboard-and-mouse devices copy.
    bool isKeyDown(int code) const {
        return code >= 0 && code < kKeyCount && keys_[code].load(std::memory_order_relaxed) != 0;
    }
    // 0 up, 1 down, 2 double-clicked.
    int32_t getMouseButton(int button) const {
        if (button < 0 || button >= kMouseButtonCount) return 0;
        return mouseButtons_[button].load(std::memory_order_relaxed);
    }
    // The wheel notches since the last call (horizontal, vertical).
    void takeWheelSteps(int32_t& horizontal, int32_t& vertical);
    bool isWindowActive() const { return windowActive_.load(std::memory_order_relaxed) != 0; }

private:
    void clearWindowInput();

    wsInput* devices_[kPlayerCount] = {};
    uint32_t enabledMask_ = 1;
    elInputWindow* window_ = nullptr;
    // Written on the window thread, read on the game thread.
    std::atomic<int32_t> mouseButtons_[kMouseButtonCount] = {};
    std::atomic<int32_t> horizontalWheel_{0};
    std::atomic<int32_t> verticalWheel_{0};
    std::atomic<uint8_t> keys_[kKeyCount] = {};
    std::atomic<uint8_t> windowActive_{0};
};
