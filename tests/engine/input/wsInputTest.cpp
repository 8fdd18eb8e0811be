/*
 * Tests how an update merges the keyboard and the pads into each player's logical state. Keys map
 * to logical buttons, and for player 0 without a pad they also drive the sticks, triggers and
 * directions. A plugged pad takes those over, while the keys still add their button bits. The
 * enabled mask decides which players an update touches, and refresh ends the one-update pressed
 * edges without reading new input.
 */
#include <gtest/gtest.h>

#include "engine/input/wsInput.h"
#include "inputFixture.h"
#include "platform/window/pfKeyboard.h"

class wsInputUpdate : public InputTest {};

TEST_F(wsInputUpdate, KeysGiveLogicalButtons) {
    struct Case {
        uint32_t key;
        uint32_t button;
    };
    // Keys with no logical button, such as the letter A, leave the mask at 0.
    const Case cases[] = {
        {pfVk::space, elInputButton::a},
        {pfVk::returnKey, elInputButton::a},
        {pfVk::escape, elInputButton::start},
        {pfVk::tab, elInputButton::back},
        {pfVk::up, elInputButton::up},
        {pfVk::down, elInputButton::down},
        {pfVk::left, elInputButton::left},
        {pfVk::right, elInputButton::right},
        {pfVk::letter('A'), 0},
    };
    for (const Case& c : cases) {
        press(c.key);
        update();
        EXPECT_EQ(player(0).getButtonMask(), c.button) << c.key;
        // Releasing and updating before the next case keeps one key's bit from leaking into the
        // next expectation.
        release(c.key);
        update();
    }
}

TEST_F(wsInputUpdate, PadAndKeyboardMergeIntoOneMask) {
    // The pad's a and b bits and the keys' a and start bits are ORed together; Return and the
    // pad's a land on the same bit.
    pads.plug(0, padWith(pfPadButton::a | pfPadButton::b));
    press(pfVk::returnKey);
    press(pfVk::escape);
    update();
    EXPECT_EQ(player(0).getButtonMask(),
              elInputButton::a | elInputButton::b | elInputButton::start);
}

TEST_F(wsInputUpdate, ArrowsDriveASticksWithoutPad) {
    press(pfVk::right);
    update();
    EXPECT_TRUE(player(0).isDown(elInputButton::right));
    // An arrow key gives full deflection, 1 on its axis and 0 on the other, along with the
    // matching direction bit.
    EXPECT_FLOAT_EQ(player(0).getStick(0).x, 1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(0).y, 0.0f);
    EXPECT_EQ(player(0).getDirectionMask(), elInputButton::right);

    // With Space held the right stick moves instead, and no direction is set.
    press(pfVk::space);
    press(pfVk::up);
    update();
    // With right and up held under Space, the right stick reads (1, 1), the left stick drops to 0
    // and the direction mask stays empty.
    EXPECT_FLOAT_EQ(player(0).getStick(1).x, 1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(1).y, 1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(0).x, 0.0f);
    EXPECT_EQ(player(0).getDirectionMask(), 0u);

    // Up wins over down, left over right.
    release(pfVk::space);
    press(pfVk::down);
    press(pfVk::left);
    update();
    // All four arrows are held now, right and up from before with down and left added, and they
    // resolve to x = -1 and y = 1.
    EXPECT_FLOAT_EQ(player(0).getStick(0).x, -1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(0).y, 1.0f);
}

TEST_F(wsInputUpdate, CtrlAndShiftAreTriggersWithoutPad) {
    press(pfVk::control);
    update();
    // Ctrl gives full trigger 0 and Shift full trigger 1, and each leaves the other trigger at 0.
    EXPECT_FLOAT_EQ(player(0).getTrigger(0), 1.0f);
    EXPECT_FLOAT_EQ(player(0).getTrigger(1), 0.0f);
    release(pfVk::control);
    press(pfVk::shift);
    update();
    EXPECT_FLOAT_EQ(player(0).getTrigger(0), 0.0f);
    EXPECT_FLOAT_EQ(player(0).getTrigger(1), 1.0f);
}

TEST_F(wsInputUpdate, KeysStandInForThePadOfPlayer0Only) {
    // Bit i of the mask enables player i, so 0x3 enables players 0 and 1.
    manager->setEnabledMask(0x3);
    press(pfVk::right);
    press(pfVk::control);
    update();
    EXPECT_FLOAT_EQ(player(0).getStick(0).x, 1.0f);
    // Player 1 has no pad either and gets the key's button, but no stick, trigger or direction.
    EXPECT_TRUE(player(1).isDown(elInputButton::right));
    EXPECT_FLOAT_EQ(player(1).getStick(0).x, 0.0f);
    EXPECT_FLOAT_EQ(player(1).getTrigger(0), 0.0f);
    EXPECT_EQ(player(1).getDirectionMask(), 0u);
}

TEST_F(wsInputUpdate, PadPluggedInTakesOverFromKeys) {
    press(pfVk::right);
    press(pfVk::control);
    update();
    ASSERT_FLOAT_EQ(player(0).getStick(0).x, 1.0f);

    // padWith takes the buttons and then the left stick's x and y; 32767 on y is straight up.
    pads.plug(0, padWith(0, 0, 32767));
    update();
    // With a pad present the keys no longer move the stick or the trigger: stick 0 is the pad's
    // (0, 1), and trigger 0 is back to 0 although Ctrl is held.
    EXPECT_FLOAT_EQ(player(0).getStick(0).x, 0.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(0).y, 1.0f);
    EXPECT_FLOAT_EQ(player(0).getTrigger(0), 0.0f);
    // The direction mask now follows the pad's stick alone, so it is up without right.
    EXPECT_EQ(player(0).getDirectionMask(), elInputButton::up);
    // The key still sets its d-pad bit.
    EXPECT_TRUE(player(0).isDown(elInputButton::right));
}

TEST_F(wsInputUpdate, DirectionsFromLeftStick) {
    // Just below a quarter of the range beyond the dead zone.
    const int16_t onThreshold = 7849 + 6229;
    struct Case {
        int16_t x;
        int16_t y;
        uint32_t directions;
    };
    // Positive y is up. A diagonal past the threshold on both axes sets two bits at once.
    const Case cases[] = {
        {0, 0, 0},
        {onThreshold, 0, 0},
        {onThreshold + 10, 0, elInputButton::right},
        {-onThreshold - 10, 0, elInputButton::left},
        {0, 32767, elInputButton::up},
        {0, -32768, elInputButton::down},
        {32767, -32768, elInputButton::right | elInputButton::down},
    };
    for (const Case& c : cases) {
        pads.plug(0, padWith(0, c.x, c.y));
        update();
        EXPECT_EQ(player(0).getDirectionMask(), c.directions) << c.x << ", " << c.y;
    }
}

TEST_F(wsInputUpdate, PressedLastsOneUpdateAndRefreshEndsIt) {
    // The pad's stick held fully left and the Return key raise the left direction edge and the a
    // button edge in the same update.
    pads.plug(0, padWith(0, -32768, 0));
    press(pfVk::returnKey);
    update();
    EXPECT_TRUE(player(0).isPressed(elInputButton::a));
    EXPECT_EQ(player(0).getPressedMask(), elInputButton::a);
    EXPECT_TRUE(player(0).isDirectionPressed(elInputButton::left));
    EXPECT_EQ(player(0).getDirectionPressedMask(), elInputButton::left);

    // refresh clears both pressed and direction-pressed edges without reading the devices, so a
    // stays down.
    manager->refresh();
    EXPECT_TRUE(player(0).isDown(elInputButton::a));
    EXPECT_FALSE(player(0).isPressed(elInputButton::a));
    EXPECT_FALSE(player(0).isDirectionPressed(elInputButton::left));

    release(pfVk::returnKey);
    update();
    // Released lasts one update, just as pressed does.
    EXPECT_TRUE(player(0).isReleased(elInputButton::a));
    update();
    EXPECT_FALSE(player(0).isReleased(elInputButton::a));
}

TEST_F(wsInputUpdate, OnlyEnabledPlayersAreUpdated) {
    // Only player 0 is enabled by default, so the pad in slot 1 is not read.
    pads.plug(1, padWith(pfPadButton::a));
    update();
    EXPECT_FALSE(player(1).isDown(elInputButton::a));

    manager->setEnabledMask(0x3);
    press(pfVk::escape);
    update();
    EXPECT_TRUE(player(1).isDown(elInputButton::a));
    // Player 1's keyboard is not connected, yet it copies the keys into its mask.
    EXPECT_FALSE(pc(1).isConnected());
    EXPECT_TRUE(player(1).isDown(elInputButton::start));
    EXPECT_TRUE(pc(0).isConnected());
    // Device indices 4 and -1 both give null.
    EXPECT_EQ(manager->getDevice(4), nullptr);
    EXPECT_EQ(manager->getDevice(-1), nullptr);
}
