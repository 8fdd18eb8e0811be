/*
 * Tests the keyboard-and-mouse device through the shared input fixture. Input is fed in through
 * press, release and the manager's message handlers, each update() turns it into per-code state,
 * and then the device's queries or the player's pointer queries are checked. Key and button states
 * are edge-tracked across updates, so most checks come in pairs of updates. Wheel notches, the
 * pointer's inside and used flags, deactivation and cursor visibility are covered as well.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/input/wsInputPC.h"
#include "inputFixture.h"
#include "platform/window/pfKeyboard.h"
#include "platform/window/pfWindowMessage.h"

class wsInputPCDevice : public InputTest {};

TEST_F(wsInputPCDevice, KeyEdgesAndCodesOutsideTheTables) {
    press(pfVk::numpad(8));
    update();
    EXPECT_TRUE(pc(0).isDown(pfVk::numpad(8)));
    EXPECT_TRUE(pc(0).isPressed(pfVk::numpad(8)));
    // A second update with no new message keeps the key down but ends the pressed edge, which
    // lasts a single update.
    update();
    EXPECT_TRUE(pc(0).isDown(pfVk::numpad(8)));
    EXPECT_FALSE(pc(0).isPressed(pfVk::numpad(8)));
    release(pfVk::numpad(8));
    update();
    EXPECT_TRUE(pc(0).isReleased(pfVk::numpad(8)));

    // Negative codes, codes past the table and both int32 extremes are all answered as idle, so
    // callers may pass any code.
    for (int32_t code : {-1, 260, 1000, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(pc(0).isDown(code));
        EXPECT_FALSE(pc(0).isPressed(code));
        EXPECT_FALSE(pc(0).isDoubleClicked(code));
    }
    // A key message beyond the table changes nothing.
    manager->setKeyState(300, true);
    update();
    EXPECT_FALSE(pc(0).isDown(300));
    // The second check shows the code is not folded into range by its low byte: 300 & 0xFF is 44,
    // a code inside the table, and it stays up.
    EXPECT_FALSE(pc(0).isDown(300 & 0xFF));
}

TEST_F(wsInputPCDevice, MouseButtonsAndDoubleClick) {
    manager->handleMouseMessage(pfMsg::rightButtonDown, 0);
    update();
    EXPECT_TRUE(pc(0).isPressed(elInputCode::mouseRight));
    EXPECT_FALSE(pc(0).isDown(elInputCode::mouseLeft));

    // A double click is state 2: neither down nor pressed.
    manager->handleMouseMessage(pfMsg::leftButtonDoubleClick, 0);
    update();
    EXPECT_TRUE(pc(0).isDoubleClicked(elInputCode::mouseLeft));
    EXPECT_FALSE(pc(0).isDown(elInputCode::mouseLeft));
    EXPECT_FALSE(pc(0).isPressed(elInputCode::mouseLeft));
    // The right button was pressed an update earlier and never released, so it is still down
    // across the left double click.
    EXPECT_TRUE(pc(0).isDown(elInputCode::mouseRight));

    manager->handleMouseMessage(pfMsg::rightButtonUp, 0);
    update();
    EXPECT_TRUE(pc(0).isReleased(elInputCode::mouseRight));
}

TEST_F(wsInputPCDevice, WheelNotchesAreReadOnce) {
    // The wheel delta rides in the high 16 bits of the extra word. 240 gives two notches, and
    // uint16_t(-120), that is 65416, is read back as -120, one notch the other way, so a notch is
    // 120.
    manager->handleMouseMessage(pfMsg::mouseWheel, uintptr_t(240) << 16);
    manager->handleMouseMessage(pfMsg::mouseHorizontalWheel, uintptr_t(uint16_t(-120)) << 16);
    update();
    // Axis 1 is the vertical wheel and axis 0 the horizontal one; axis 2 gets no message and stays
    // 0.
    EXPECT_EQ(pc(0).getWheel(1), 2);
    EXPECT_EQ(pc(0).getWheel(0), -1);
    EXPECT_EQ(pc(0).getWheel(2), 0);
    // The update that reports notches consumes them, so a second update with no new wheel message
    // reads 0 on both axes.
    update();
    EXPECT_EQ(pc(0).getWheel(1), 0);
    EXPECT_EQ(pc(0).getWheel(0), 0);
}

TEST_F(wsInputPCDevice, PointerInsideOutsideAndInactive) {
    struct Case {
        float x;
        float y;
        bool inside;
    };
    // These cases pin the window to x in [0, 640) and y in [0, 480): 639 and 479 are inside, while
    // 640, 480 and any negative value, even -0.5, are outside.
    const Case cases[] = {
        {0.0f, 0.0f, true},     {639.0f, 479.0f, true}, {640.0f, 10.0f, false},
        {10.0f, 480.0f, false}, {-5.0f, 10.0f, false},  {10.0f, -0.5f, false},
    };
    for (const Case& c : cases) {
        window.cursorX = c.x;
        window.cursorY = c.y;
        update();
        EXPECT_EQ(player(0).isPointerInside(), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(player(0).getPointerPosition().x, c.x);
        EXPECT_EQ(player(0).getPointerPosition().y, c.y);
        // Each case moves the cursor, so the pointer counts as used exactly when it lands inside.
        EXPECT_EQ(player(0).wasPointerUsed(), c.inside);
    }

    // Still and inside: used only when the left button goes down.
    window.cursorX = 100.0f;
    window.cursorY = 100.0f;
    // The first update still sees the move from the last case; only the second finds the cursor
    // still, which is the state the next check needs.
    update();
    update();
    EXPECT_FALSE(player(0).wasPointerUsed());
    manager->handleMouseMessage(pfMsg::leftButtonDown, 0);
    update();
    EXPECT_TRUE(player(0).wasPointerUsed());
    // Outside, a click does not count.
    manager->handleMouseMessage(pfMsg::leftButtonUp, 0);
    // The release and the move outside are applied in their own update, so the following down is a
    // fresh press made while outside.
    window.cursorX = -20.0f;
    update();
    manager->handleMouseMessage(pfMsg::leftButtonDown, 0);
    update();
    EXPECT_FALSE(player(0).wasPointerUsed());

    window.cursorX = 100.0f;
    // Once deactivated, the device reports the cursor at (-1, -1) even though the window's cursor
    // is back inside, and the player sees the pointer as outside and unused.
    manager->deactivate();
    update();
    EXPECT_EQ(pc(0).getCursorPosition().x, -1.0f);
    EXPECT_EQ(pc(0).getCursorPosition().y, -1.0f);
    EXPECT_FALSE(player(0).isPointerInside());
    EXPECT_FALSE(player(0).wasPointerUsed());

    // A cursor that cannot be read counts as outside.
    manager->activate();
    window.readable = false;
    update();
    EXPECT_FALSE(player(0).isPointerInside());
}

TEST_F(wsInputPCDevice, ShowCursorGoesToTheWindow) {
    // showCursor reaches the window with no update needed, and each call counts as a change,
    // giving 2.
    pc(0).showCursor(false);
    EXPECT_FALSE(window.shown);
    pc(0).showCursor(true);
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.cursorChanges, 2);
}
