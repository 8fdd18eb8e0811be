/*
 * Tests how gaInputManager turns raw device state from the fake input manager into game actions.
 * It covers click-to-tap detection, the wheel zoom and the switch between pad and pointer modes,
 * pad queries for thrust, aim, launch, target and fire, and pause and back requests. Each test
 * sets fields on the fake PC or pad, calls updateTouches where the manager reads per-frame state,
 * and checks the results. The fixture resets the input manager before each test.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDevicePC.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaState.h"
#include "tests/game/core/gameFixture.h"
#include "tests/game/core/inputFakes.h"

namespace {

class NotifiedState : public gaState {
public:
    void update() override {}
    void onInputDeviceChanged(bool padMode) override { changes.push_back(padMode); }
    std::vector<bool> changes;
};

class InputMappingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        input.reset();
    }
    // Frames of 1/30 s with the left button held at the cursor, then released.
    bool click(float seconds, elVec2 to) {
        FakePC& pc = inputs.device.pc;
        pc.cursor = {100.0f, 100.0f};
        pc.down = {elInputCode::mouseLeft};
        // Rounds to whole 1/30 s frames, so 0.3 s gives 9 frames and 0.6 s gives 18.
        const int frames = static_cast<int>(seconds * 30.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // The cursor moves only on the last held frame, so the press travels from 100,100
            // straight to the end point.
            if (i == frames - 1) pc.cursor = to;
            input.updateTouches();
        }
        pc.down.clear();
        // One more update with the button up ends the press, and tapped is read after it.
        input.updateTouches();
        return input.tapped != 0;
    }
    FakeInputManager inputs;
    gaInputManager input;
};

}  // namespace

TEST_F(InputMappingTest, ShortClicksThatStayPutAreTaps) {
    // A move of 4 px within 0.3 s is a tap. A move of 12 px is not, and neither is a 0.6 s hold in
    // place.
    EXPECT_TRUE(click(0.3f, {104.0f, 100.0f}));
    EXPECT_FALSE(click(0.3f, {112.0f, 100.0f}));
    EXPECT_FALSE(click(0.6f, {100.0f, 100.0f}));
}

TEST_F(InputMappingTest, TheWheelZoomsAndEndsPadMode) {
    NotifiedState state;
    // Clears leftover switching so the local manager's state is entered at its first update and
    // can receive the device-change notice.
    gaStateManager::resetSwitching();
    class M : public gaStateManager {
    public:
        M() : gaStateManager(gaState::kFrontEnd) {}
        void loadResources() override {}
        void releaseResources() override {}
        void prepareViews() override {}
    } manager;
    manager.setState(&state);
    manager.update();

    FakeDevice& device = inputs.device;
    // One update with the pad marked changed, then one without. Pad mode is now on, the cursor is
    // hidden, and the state is told once with true.
    device.pad.changed = true;
    input.updateTouches();
    device.pad.changed = false;
    input.updateTouches();
    EXPECT_EQ(input.padMode, 1);
    EXPECT_FALSE(device.pc.cursorShown);
    EXPECT_EQ(state.changes, std::vector<bool>{true});

    // A wheel step made in pad mode zooms and also returns to pointer mode. The cursor is shown
    // again and the state is told false.
    device.pc.wheel = 1;
    input.updateTouches();
    EXPECT_EQ(input.touches.size(), 2u);
    EXPECT_EQ(input.wheelDelta, 1);
    EXPECT_FLOAT_EQ(input.zoomTarget, 1.0f);
    EXPECT_GT(input.zoomDelta, 0.0f);
    EXPECT_EQ(input.padMode, 0);
    EXPECT_TRUE(device.pc.cursorShown);
    EXPECT_EQ(state.changes, (std::vector<bool>{true, false}));
    gaStateManager::resetSwitching();
}

TEST_F(InputMappingTest, PadQueriesFollowSchemeZero) {
    FakeDevice& device = inputs.device;
    elVec3 d;
    bool pressed = false, active = false;
    // A small deflection of 0.1,0.1 gives no thrust and leaves active false.
    device.pad.sticks[0] = {0.1f, 0.1f};
    EXPECT_FALSE(input.getThrustInput(d, pressed, active));
    EXPECT_FALSE(active);
    device.pad.sticks[0] = {0.0f, 0.9f};
    device.pad.down = gaInputManager::kPadA;
    // Holding the stick at 0.9 upward yields a direction whose y is 1. Pressed is true only on the
    // first query with A down; the second query still thrusts but reports it as not pressed.
    EXPECT_TRUE(input.getThrustInput(d, pressed, active));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(active);
    EXPECT_FLOAT_EQ(d.y, 1.0f);
    EXPECT_TRUE(input.getThrustInput(d, pressed, active));
    EXPECT_FALSE(pressed);

    EXPECT_TRUE(input.getStationAim(d));
    device.pad.sticks[0] = {0.5f, 0.5f};
    // The stick straight up counts as a station aim, but 0.5,0.5 does not.
    EXPECT_FALSE(input.getStationAim(d));

    device.pad.pressed = gaInputManager::kPadA;
    // Launch reads the pad's pressed bits, so it clears as soon as they are zero.
    EXPECT_TRUE(input.isLaunchPressed());
    device.pad.pressed = 0;
    EXPECT_FALSE(input.isLaunchPressed());

    // The target stick asks for a target at every query while it is held.
    device.pad.sticks[1] = {0.5f, 0.0f};
    EXPECT_TRUE(input.getTargetInput(d));
    EXPECT_TRUE(input.getTargetInput(d));
    device.pad.sticks[1] = {0.1f, 0.1f};
    EXPECT_FALSE(input.getTargetInput(d));

    // Firing without an aim stick needs a ship with a target.
    bool aim = false;
    device.pad.triggers[1] = 0.8f;
    EXPECT_FALSE(input.getFireInput(d, aim));

    // Without a pad nothing is pressed.
    device.hasPad = false;
    EXPECT_FALSE(input.getThrustInput(d, pressed, active));
    EXPECT_FALSE(input.isLaunchPressed());
    EXPECT_FALSE(input.getTargetInput(d));
}

TEST_F(InputMappingTest, PauseAndBackRequests) {
    FakeDevice& device = inputs.device;
    EXPECT_FALSE(input.isPauseRequested());
    // Holding the right mouse button requests pause only on the update where it went down. The
    // next update, with the button still held, does not.
    device.pc.down = {elInputCode::mouseRight};
    input.updateTouches();
    EXPECT_TRUE(input.isPauseRequested());
    input.updateTouches();
    EXPECT_FALSE(input.isPauseRequested());
    device.pc.down.clear();
    device.pad.pressed = gaInputManager::kPadStart;
    EXPECT_TRUE(input.isPauseRequested());
    device.pad.pressed = 0;
    // Escape counts as both a pause request and a back press. Pad B is also a back press.
    device.pc.pressed = {gaInputManager::kEscape};
    EXPECT_TRUE(input.isPauseRequested());
    EXPECT_TRUE(input.isBackPressed());
    device.pc.pressed.clear();
    device.pad.pressed = gaInputManager::kPadB;
    EXPECT_TRUE(input.isBackPressed());
}
