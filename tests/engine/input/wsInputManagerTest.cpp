/*
 * Tests the input manager's window-side handling. Mouse messages set button states (1 for down, 2
 * for a double click, 0 for up) and wheel messages add up whole notches. Losing focus clears keys,
 * buttons and wheel and stops pad motors, and gaining it back restores the motors without any
 * stale input. Other tests cover the modifier refresh and creating and deleting the single
 * manager.
 */
#include <gtest/gtest.h>

#include "engine/input/wsInputManager.h"
#include "inputFixture.h"
#include "platform/window/pfKeyboard.h"
#include "platform/window/pfWindowMessage.h"

// An empty subclass that groups these tests under their own name, using InputTest's setup.
class wsInputManagerWindow : public InputTest {};

TEST_F(wsInputManagerWindow, MouseMessagesSetButtonStates) {
    struct Case {
        uint32_t message;
        int button;
        int32_t state;
    };
    // Buttons are numbered left 0, middle 1, right 2, extra 3. Each case is checked against all
    // four buttons: the previous case always ends with an up, so only the current button can be
    // nonzero.
    const Case cases[] = {
        {pfMsg::leftButtonDown, 0, 1},         {pfMsg::leftButtonDoubleClick, 0, 2},
        {pfMsg::leftButtonUp, 0, 0},           {pfMsg::rightButtonDown, 2, 1},
        {pfMsg::rightButtonDoubleClick, 2, 2}, {pfMsg::rightButtonUp, 2, 0},
        {pfMsg::middleButtonDown, 1, 1},       {pfMsg::middleButtonDoubleClick, 1, 2},
        {pfMsg::middleButtonUp, 1, 0},         {pfMsg::extraButtonDown, 3, 1},
        {pfMsg::extraButtonDoubleClick, 3, 2}, {pfMsg::extraButtonUp, 3, 0},
    };
    for (const Case& c : cases) {
        manager->handleMouseMessage(c.message, 0);
        for (int button = 0; button < 4; ++button) {
            EXPECT_EQ(manager->getMouseButton(button), button == c.button ? c.state : 0)
                << std::hex << c.message << " button " << button;
        }
    }

    // Moves change nothing; neither do messages outside the mouse range.
    manager->handleMouseMessage(pfMsg::leftButtonDown, 0);
    // The move carries 0xFFFF in its high word, which must not be read as wheel movement.
    manager->handleMouseMessage(pfMsg::mouseMove, uintptr_t(0xFFFF) << 16);
    manager->handleMouseMessage(pfMsg::keyUp, 0);
    EXPECT_EQ(manager->getMouseButton(0), 1);
    int32_t horizontal = 0;
    int32_t vertical = 0;
    manager->takeWheelSteps(horizontal, vertical);
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(vertical, 0);
}

TEST_F(wsInputManagerWindow, WheelStepsAddUpAndTruncate) {
    struct Case {
        int16_t first;
        int16_t second;
        int32_t steps;
    };
    // One notch is 120. Each message is truncated to whole notches before the results are added:
    // -360 + 120 gives -3 + 1 = -2, while 119 + 119 gives 0.
    const Case cases[] = {
        {120, 120, 2},    // two notches within one frame: none is lost
        {240, 0, 2},      //
        {-360, 120, -2},  //
        {119, 119, 0},    // each message counts whole notches
        {-119, 0, 0},     //
    };
    for (const Case& c : cases) {
        // The cast to uint16_t places a negative delta in the high 16 bits without sign extension.
        // The 0x8 in the low bits does not change the steps.
        manager->handleMouseMessage(pfMsg::mouseWheel, uintptr_t(uint16_t(c.first)) << 16 | 0x8);
        manager->handleMouseMessage(pfMsg::mouseWheel, uintptr_t(uint16_t(c.second)) << 16);
        int32_t horizontal = 0;
        int32_t vertical = 0;
        manager->takeWheelSteps(horizontal, vertical);
        EXPECT_EQ(vertical, c.steps) << c.first << " + " << c.second;
        EXPECT_EQ(horizontal, 0);
    }
}

TEST_F(wsInputManagerWindow, FocusLossClearsInputAndTurnsPadsOff) {
    // Pad 0 holds A with the left stick fully right, with full left motor rumble for 5 seconds.
    pads.plug(0, padWith(pfPadButton::a, 32767, 0));
    pad(0).setRumble(0xFFFF, 0x1000, 5.0f);
    press(pfVk::right);
    press(pfVk::letter('W'));
    manager->handleMouseMessage(pfMsg::leftButtonDown, 0);
    manager->handleMouseMessage(pfMsg::mouseWheel, uintptr_t(120) << 16);
    update();
    ASSERT_TRUE(player(0).isDown(elInputButton::a | elInputButton::right));
    ASSERT_EQ(pads.vibration(0).leftMotorSpeed, 0xFFFF);

    // Deactivating stops the motors right away. After the next update the pad still counts as
    // connected but reports no buttons and a centred stick.
    manager->deactivate();
    EXPECT_FALSE(manager->isWindowActive());
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0);
    update();
    EXPECT_EQ(player(0).getButtonMask(), 0u);
    EXPECT_EQ(player(0).getStick(0).x, 0.0f);
    EXPECT_TRUE(pad(0).isConnected());
    EXPECT_FALSE(pc(0).isDown(pfVk::letter('W')));
    EXPECT_FALSE(pc(0).isDown(elInputCode::mouseLeft));
    EXPECT_EQ(pc(0).getWheel(1), 0);

    // Back in the window: no key is stuck, the pad reads again and its rumble resumes.
    manager->activate();
    EXPECT_TRUE(manager->isWindowActive());
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0xFFFF);
    update();
    EXPECT_EQ(player(0).getButtonMask(), elInputButton::a);
    EXPECT_FALSE(pc(0).isDown(pfVk::right));
}

// Key, button and wheel input that arrived while the window was inactive is thrown away when it
// becomes active.
TEST_F(wsInputManagerWindow, ActivationStartsClean) {
    manager->deactivate();
    press(pfVk::space);
    manager->handleMouseMessage(pfMsg::middleButtonDown, 0);
    manager->handleMouseMessage(pfMsg::mouseHorizontalWheel, uintptr_t(120) << 16);
    manager->activate();
    EXPECT_FALSE(manager->isKeyDown(pfVk::space));
    EXPECT_EQ(manager->getMouseButton(1), 0);
    int32_t horizontal = 0;
    int32_t vertical = 0;
    manager->takeWheelSteps(horizontal, vertical);
    EXPECT_EQ(horizontal, 0);
}

TEST_F(wsInputManagerWindow, ModifierRefreshFollowsPhysicalKeys) {
    // No key is physically down here: the refresh lets go of modifiers whose key-up message
    // went elsewhere, and leaves the generic entries to the key messages.
    for (uint32_t code : {pfVk::leftShift, pfVk::rightControl, pfVk::rightMenu, pfVk::shift})
        press(code);
    // The refresh releases leftShift, rightControl and rightMenu but leaves the generic shift
    // entry down.
    manager->refreshModifierKeys();
    EXPECT_FALSE(manager->isKeyDown(pfVk::leftShift));
    EXPECT_FALSE(manager->isKeyDown(pfVk::rightControl));
    EXPECT_FALSE(manager->isKeyDown(pfVk::rightMenu));
    EXPECT_TRUE(manager->isKeyDown(pfVk::shift));
}

// Calling create() a second time keeps the first manager. A new manager enables only player 0, is
// not window-active and has no devices until createDevices(). Deleting it clears get().
TEST(wsInputManagerLife, CreateMakesOneManagerWithDefaults) {
    wsInputManager::create();
    wsInputManager* manager = wsInputManager::get();
    ASSERT_NE(manager, nullptr);
    wsInputManager::create();
    EXPECT_EQ(wsInputManager::get(), manager);
    EXPECT_EQ(manager->getEnabledMask(), 1u);
    EXPECT_EQ(manager->getActiveDeviceMask(), 1u);
    EXPECT_FALSE(manager->isWindowActive());
    EXPECT_EQ(manager->getDevice(0), nullptr);
    manager->updatePads(0.1f);  // no devices yet
    delete manager;
    EXPECT_EQ(wsInputManager::get(), nullptr);
}
