/*
 * Tests the pad device: the axis normaliser, the remap from pad bits to logical buttons, and,
 * through the fixture's fake pads, how a pad's state reaches its player, what unplugging clears,
 * rumble timing and battery levels. pads.plug, unplug and setBattery set what the fake reports,
 * and update() reads it into the device. pad(i) gives the raw view and player(i) the logical one.
 * The rumble checks count the vibration sends the fake receives across updates and refresh.
 */
#include <gtest/gtest.h>

#include "engine/input/wsInputX360.h"
#include "inputFixture.h"

TEST(normaliseStickAxis, DeadZonesAndRange) {
    struct Case {
        int32_t value;
        int32_t deadZone;
        float expected;
    };
    // Inside the dead zone the result is 0. Beyond it, the magnitude less the dead zone is divided
    // by 32767 less the dead zone, keeps its sign and is clamped to 1. For example, 20308 gives
    // 12459 / 24918 = 0.5, and -32768 gives 24919 / 24918, which clamps to -1.
    const Case cases[] = {
        {7849, 7849, 0.0f},
        {-7849, 7849, 0.0f},
        {0, 7849, 0.0f},
        {32767, 7849, 1.0f},
        {-32768, 7849, -1.0f},
        {7849 + 12459, 7849, 0.5f},
        {8689, 8689, 0.0f},
        {8690, 8689, 1.0f / (32767 - 8689)},
        {-32768, 8689, -1.0f},
        // Triggers: the byte times 129, so 255 lies above the range and is clamped.
        {255 * 129, 30, 1.0f},
        {0, 30, 0.0f},
        {129, 30, 99.0f / (32767 - 30)},
    };
    // The trigger rows use the same formula with a dead zone of 30. The byte 1 becomes 129, which
    // leaves 99 over 32767 - 30.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(normaliseStickAxis(c.value, c.deadZone), c.expected)
            << c.value << " in dead zone " << c.deadZone;
    }
}

TEST(wsInputX360, ButtonRemapToLogicalMask) {
    struct Case {
        uint32_t pad;
        uint32_t logical;
    };
    // The shoulders and the left stick's click have no logical button and map to 0, while the
    // right stick's click does. Several pad bits map independently and are ORed together.
    const Case cases[] = {
        {pfPadButton::a, elInputButton::a},
        {pfPadButton::b, elInputButton::b},
        {pfPadButton::x, elInputButton::x},
        {pfPadButton::y, elInputButton::y},
        {pfPadButton::start, elInputButton::start},
        {pfPadButton::back, elInputButton::back},
        {pfPadButton::dpadUp, elInputButton::up},
        {pfPadButton::dpadDown, elInputButton::down},
        {pfPadButton::dpadLeft, elInputButton::left},
        {pfPadButton::dpadRight, elInputButton::right},
        {pfPadButton::rightThumb, elInputButton::rightStick},
        {pfPadButton::leftShoulder, 0},
        {pfPadButton::rightShoulder, 0},
        {0x0040, 0},  // the left stick's click
        {pfPadButton::a | pfPadButton::dpadLeft, elInputButton::a | elInputButton::left},
    };
    for (const Case& c : cases) EXPECT_EQ(wsInputX360::remapButtons(c.pad), c.logical) << c.pad;
}

class wsInputX360Pad : public InputTest {};

TEST_F(wsInputX360Pad, StateReachesOwnerAndPadQueriesUsePadBits) {
    // padWith sets buttons a and leftShoulder with the left stick at full right and full down; the
    // right stick and the triggers are then set by hand.
    pfPadGamepad gamepad = padWith(pfPadButton::a | pfPadButton::leftShoulder, 32767, -32768);
    // -8689 sits exactly on the right stick's dead zone, so it reads as 0, while 32767 reads as 1.
    // The left trigger's 255 clamps to 1.
    gamepad.thumbRX = -8689;
    gamepad.thumbRY = 32767;
    gamepad.leftTrigger = 255;
    gamepad.rightTrigger = 0;
    pads.plug(0, gamepad);
    update();

    wsInputX360& device = pad(0);
    EXPECT_TRUE(device.isConnected());
    // Device queries take raw pad bits, so leftShoulder answers here even though it has no logical
    // button and the player's mask holds only a.
    EXPECT_TRUE(device.isPressed(pfPadButton::leftShoulder));
    EXPECT_TRUE(device.isDown(pfPadButton::a));
    EXPECT_TRUE(device.hasChanged());
    EXPECT_EQ(player(0).getButtonMask(), elInputButton::a);
    EXPECT_FLOAT_EQ(player(0).getStick(0).x, 1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(0).y, -1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(1).x, 0.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(1).y, 1.0f);
    EXPECT_FLOAT_EQ(player(0).getTrigger(0), 1.0f);
    EXPECT_FLOAT_EQ(player(0).getTrigger(1), 0.0f);

    // Dropping leftShoulder while keeping a: the shoulder gets a released edge, and a, held across
    // both updates, is no longer pressed.
    pads.plug(0, padWith(pfPadButton::a));
    update();
    EXPECT_TRUE(device.isReleased(pfPadButton::leftShoulder));
    EXPECT_FALSE(device.isPressed(pfPadButton::a));
    // A second update with identical state reports no change.
    update();
    EXPECT_FALSE(device.hasChanged());
}

TEST_F(wsInputX360Pad, UnpluggedPadClearsItsState) {
    pfPadGamepad gamepad = padWith(pfPadButton::a | pfPadButton::dpadUp, 32767, 32767);
    gamepad.rightTrigger = 200;
    pads.plug(0, gamepad);
    update();
    ASSERT_TRUE(player(0).isDown(elInputButton::a));

    pads.unplug(0);
    update();
    // Unplugging clears the buttons, sticks and triggers, and gives a released edge for a, which
    // was down.
    EXPECT_FALSE(pad(0).isConnected());
    EXPECT_FALSE(pad(0).isDown(0xFFFF));
    EXPECT_TRUE(pad(0).isReleased(pfPadButton::a));
    EXPECT_EQ(pad(0).getStick(0).x, 0.0f);
    EXPECT_EQ(pad(0).getTrigger(1), 0.0f);
    EXPECT_FALSE(player(0).isDown(elInputButton::a));

    // Plugged in again showing the same state: it is read again, not taken as stale.
    pads.plug(0, gamepad);
    // The same gamepad now reads as a fresh press of a.
    update();
    EXPECT_TRUE(player(0).isPressed(elInputButton::a));
}

TEST_F(wsInputX360Pad, RumbleRunsForItsDurationThenZerosAreResent) {
    pads.plug(0);
    update();
    // This count is the baseline, so later checks count only the sends caused by the rumble.
    int sends = pads.vibrationCount(0);

    // The rumble has motor speeds and a duration of 0.05 s. After 0.02 s the speeds are sent once,
    // after 0.04 s nothing more is sent, and at 0.06 s the duration has passed and zeros go out.
    pad(0).setRumble(0x8000, 0x4000, 0.05f);
    update(0.02f);
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0x8000);
    EXPECT_EQ(pads.vibration(0).rightMotorSpeed, 0x4000);
    EXPECT_EQ(pads.vibrationCount(0), sends + 1);

    update(0.02f);  // still running: nothing new is sent
    EXPECT_EQ(pads.vibrationCount(0), sends + 1);

    update(0.02f);  // ran out
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0);
    EXPECT_EQ(pads.vibration(0).rightMotorSpeed, 0);
    // refresh sends the current zero speeds again, the third send since the baseline.
    manager->refresh();
    EXPECT_EQ(pads.vibrationCount(0), sends + 3);
}

TEST_F(wsInputX360Pad, RumbleSwitchedOff) {
    pads.plug(0);
    pad(0).setRumble(0x8000, 0x8000, 10.0f);
    update();
    ASSERT_EQ(pads.vibration(0).leftMotorSpeed, 0x8000);

    // Disabling rumble zeros the motors on the next update even though the 10 s rumble has time
    // left.
    pad(0).enableRumble(false);
    EXPECT_FALSE(pad(0).isRumbleEnabled());
    update();
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0);

    int sends = pads.vibrationCount(0);
    // While rumble is disabled, setRumble leads to no send at all.
    pad(0).setRumble(0xFFFF, 0xFFFF, 10.0f);
    update();
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0);
    EXPECT_EQ(pads.vibrationCount(0), sends);

    pad(0).enableRumble(true);
    // rumblePulse on the player reaches pad 0 at full speed on both motors and is over by 0.15 s.
    player(0).rumblePulse();
    update(0.05f);
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0xFFFF);
    EXPECT_EQ(pads.vibration(0).rightMotorSpeed, 0xFFFF);
    update(0.05f);
    update(0.05f);
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0);
}

TEST_F(wsInputX360Pad, BatteryLevels) {
    struct Case {
        bool connected;
        bool known;
        pfBatteryInformation battery;
        int32_t expected;
    };
    // Only a connected pad with known battery info, not wired and with a level from empty to full,
    // gives 0 to 3. An unknown level such as 7, a wired pad, unknown info or an unplugged pad all
    // give 4.
    const Case cases[] = {
        {true, true, {false, pfBatteryLevel::empty}, 0},
        {true, true, {false, pfBatteryLevel::low}, 1},
        {true, true, {false, pfBatteryLevel::medium}, 2},
        {true, true, {false, pfBatteryLevel::full}, 3},
        {true, true, {false, 7}, 4},
        {true, true, {true, pfBatteryLevel::full}, 4},
        {true, false, {}, 4},
        {false, true, {false, pfBatteryLevel::full}, 4},
    };
    for (const Case& c : cases) {
        if (c.connected)
            pads.plug(0);
        else
            pads.unplug(0);
        // No update runs between setting the state and asking, so the level reflects the fake's
        // state as set just before.
        pads.setBattery(0, c.battery, c.known);
        EXPECT_EQ(pad(0).batteryLevel(), c.expected)
            << c.connected << c.known << c.battery.wired << int(c.battery.level);
    }
}
