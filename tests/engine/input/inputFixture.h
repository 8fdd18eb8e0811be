/*
 * Shared setup for the input tests. FakeInputWindow reports a cursor position the test chooses, a
 * fixed 640 by 480 screen, and how often the cursor visibility really changed. InputTest enables
 * pads and points pad reads at injected pads before it creates the manager, its devices and the
 * active window. TearDown deletes the manager and then detaches the injected pads, turning pads
 * back on for the next test.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/elInputWindow.h"
#include "engine/input/wsInput.h"
#include "engine/input/wsInputManager.h"
#include "platform/input/pfInjectedPads.h"
#include "platform/input/pfPads.h"

// A game window whose cursor the test places.
class FakeInputWindow : public elInputWindow {
public:
    // Returns the readable flag, so a test can make the cursor unreadable while x and y are still
    // written.
    bool getCursorPosition(float& x, float& y) override {
        x = cursorX;
        y = cursorY;
        return readable;
    }
    void getScreenSize(int32_t& width, int32_t& height) override {
        width = 640;
        height = 480;
    }
    // Only a real change of visibility is counted; repeating the same state is not.
    void showCursor(bool on) override {
        if (on != shown) ++cursorChanges;
        shown = on;
    }

    float cursorX = 10.0f;
    float cursorY = 10.0f;
    bool readable = true;
    bool shown = true;
    int cursorChanges = 0;
};

// The input manager with its four devices, injected pads and an active window.
class InputTest : public ::testing::Test {
protected:
    // Pads are enabled and the injected source is installed before the manager and its devices
    // exist. Activation comes last, after the window is attached.
    void SetUp() override {
        pfPadEnable(true);
        pfSetPadSource(&pads);
        wsInputManager::create();
        manager = wsInputManager::get();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->createDevices());
        manager->setWindow(&window);
        manager->activate();
    }

    // Pads are enabled again here in case a test turned them off.
    void TearDown() override {
        delete manager;
        pfSetPadSource(nullptr);
        pfPadEnable(true);
    }

    // Player devices are assumed to be wsInput. pad() and pc() reach that player's pad and PC
    // devices.
    wsInput& player(int index) { return *static_cast<wsInput*>(manager->getDevice(index)); }
    wsInputX360& pad(int index) { return *static_cast<wsInputX360*>(player(index).getPadDevice()); }
    wsInputPC& pc(int index) { return *static_cast<wsInputPC*>(player(index).getPCDevice()); }

    // One frame of the given length for every enabled player.
    void update(float dt = 1.0f / 60.0f) { manager->updatePads(dt); }

    // Key states are set the way the window side would set them.
    void press(uint32_t key) { manager->setKeyState(key, true); }
    void release(uint32_t key) { manager->setKeyState(key, false); }

    // Builds a gamepad state with the given buttons and left stick, leaving every other field at
    // its default.
    static pfPadGamepad padWith(uint16_t buttons, int16_t lx = 0, int16_t ly = 0) {
        pfPadGamepad gamepad;
        gamepad.buttons = buttons;
        gamepad.thumbLX = lx;
        gamepad.thumbLY = ly;
        return gamepad;
    }

    pfInjectedPads pads;
    FakeInputWindow window;
    wsInputManager* manager = nullptr;
};
