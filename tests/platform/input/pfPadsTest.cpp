/*
 * Tests the pad layer with pfInjectedPads as its source, plugged and unplugged by hand. The
 * fixture installs the source and enables the layer before each test. After each test it removes
 * the source and enables the layer again, since both settings are global. Reads go through
 * pfPadGetState, whose packet number changes whenever the state seen changes, including on a
 * replug or a switch of the layer.
 */
#include <gtest/gtest.h>

#include "platform/input/pfInjectedPads.h"
#include "platform/input/pfPads.h"

class pfPadsLayer : public ::testing::Test {
protected:
    void SetUp() override {
        pfPadEnable(true);
        pfSetPadSource(&pads);
    }
    void TearDown() override {
        pfSetPadSource(nullptr);
        pfPadEnable(true);
    }

    // Reads a user's packet number and fails the test if that slot reads as empty.
    uint32_t packetOf(uint32_t user) {
        pfPadState state;
        EXPECT_TRUE(pfPadGetState(user, state));
        return state.packetNumber;
    }

    pfInjectedPads pads;
};

TEST_F(pfPadsLayer, EmptySlotsAndUsersOutOfRange) {
    pfPadState state;
    pfBatteryInformation battery;
    EXPECT_FALSE(pfPadGetState(0, state));
    EXPECT_FALSE(pfPadSetState(0, pfPadVibration{1, 1}));
    pads.plug(pfPadUserCount);
    // A user index equal to pfPadUserCount is out of range even with a pad plugged there.
    EXPECT_FALSE(pfPadGetState(pfPadUserCount, state));
    EXPECT_FALSE(pfPadGetBatteryInformation(pfPadUserCount, battery));

    pads.plug(0);
    pfSetPadSource(nullptr);
    // With no source installed, the plugged pad cannot be reached.
    EXPECT_FALSE(pfPadGetState(0, state));
    EXPECT_FALSE(pfPadGetBatteryInformation(0, battery));
}

TEST_F(pfPadsLayer, PacketNumberFollowsChanges) {
    pfPadGamepad gamepad;
    pads.plug(2, gamepad);
    uint32_t first = packetOf(2);
    EXPECT_NE(first, 0u);
    // An unchanged state keeps its packet number between reads.
    EXPECT_EQ(packetOf(2), first);

    gamepad.thumbRY = 100;
    pads.plug(2, gamepad);
    uint32_t second = packetOf(2);
    EXPECT_NE(second, first);

    // Back after being away with the very same state: a new packet all the same.
    pads.unplug(2);
    pfPadState state;
    EXPECT_FALSE(pfPadGetState(2, state));
    pads.plug(2, gamepad);
    EXPECT_NE(packetOf(2), second);
}

TEST_F(pfPadsLayer, TurnedOffPadsReadNeutralAndStopVibrating) {
    pfPadGamepad gamepad;
    gamepad.buttons = pfPadButton::a;
    gamepad.leftTrigger = 200;
    pads.plug(0, gamepad);
    uint32_t packet = packetOf(0);
    ASSERT_TRUE(pfPadSetState(0, pfPadVibration{0x1000, 0x2000}));
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0x1000);

    pfPadEnable(false);
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0);
    EXPECT_EQ(pads.vibration(0).rightMotorSpeed, 0);
    pfPadState state;
    ASSERT_TRUE(pfPadGetState(0, state));
    // Turning the layer off changes what is read, so the packet number changes too, and the pad
    // reads neutral.
    EXPECT_NE(state.packetNumber, packet);
    EXPECT_EQ(state.gamepad, pfPadGamepad());

    // Speeds set while off wait for the pads to come back on.
    int sends = pads.vibrationCount(0);
    EXPECT_TRUE(pfPadSetState(0, pfPadVibration{0x3000, 0x4000}));
    // The new speeds are kept but not sent while the layer is off: the count of sends stays the
    // same.
    EXPECT_EQ(pads.vibrationCount(0), sends);
    pfPadEnable(true);
    EXPECT_EQ(pads.vibration(0).leftMotorSpeed, 0x3000);
    EXPECT_EQ(pads.vibration(0).rightMotorSpeed, 0x4000);
    ASSERT_TRUE(pfPadGetState(0, state));
    EXPECT_EQ(state.gamepad, gamepad);
}
