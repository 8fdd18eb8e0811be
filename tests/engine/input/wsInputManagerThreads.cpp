#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/input/wsInput.h"
#include "engine/input/wsInputManager.h"
#include "platform/input/pfInjectedPads.h"
#include "platform/window/pfKeyboard.h"
#include "platform/input/pfPads.h"
#include "platform/window/pfWindowMessage.h"
#include "tests/support/watchdog.h"

namespace {

// Runs the window thread's part while the game thread updates player 0; returns the wheel
// notches the game thread read.
template <typename WindowWork>
long runBothThreads(wsInputManager* manager, WindowWork windowWork) {
    std::atomic<bool> done{false};
    std::thread window([&] {
        windowWork();
        done = true;
    });
    elInputDevice* player = manager->getDevice(0);
    long notches = 0;
    bool finished = false;
    while (!finished) {
        finished = done.load();
        manager->updatePads(0.001f);
        notches += player->getPCDevice()->getWheel(1);
        player->rumblePulse();
    }
    window.join();
    return notches;
}

}  // namespace

// The window thread records keys, buttons, wheels and focus while the game thread updates the
// devices.
TEST(wsInputManagerThreads, WindowThreadFeedsGameThread) {
    Watchdog watchdog(60, "input threads");
    pfInjectedPads pads;
    pads.plug(0);
    pfSetPadSource(&pads);
    wsInputManager::create();
    wsInputManager* manager = wsInputManager::get();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->createDevices());
    manager->activate();

    // Every notch is read exactly once.
    constexpr int kRounds = 20000;
    long notches = runBothThreads(manager, [&] {
        for (int i = 0; i < kRounds; ++i) {
            manager->setKeyState(pfVk::space, (i & 1) != 0);
            manager->handleMouseMessage((i & 1) ? pfMsg::leftButtonDown : pfMsg::leftButtonUp, 0);
            manager->handleMouseMessage(pfMsg::mouseWheel, uintptr_t(pfWheelDelta) << 16);
        }
    });
    EXPECT_EQ(notches, kRounds);

    // Focus changes turn the pads off and on while the game thread reads them.
    runBothThreads(manager, [&] {
        for (int i = 0; i < 2000; ++i) {
            manager->setKeyState(pfVk::escape, true);
            manager->deactivate();
            manager->activate();
        }
    });
    EXPECT_TRUE(manager->isWindowActive());

    delete manager;
    pfSetPadSource(nullptr);
    pfPadEnable(true);
}
