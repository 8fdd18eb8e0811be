#include <gtest/gtest.h>

#include <set>

#include "engine/input/elInputDevice.h"
#include "engine/input/elInputDevicePC.h"
#include "engine/input/elInputDeviceX360.h"
#include "engine/input/elInputManager.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaState.h"
#include "tests/game/core/gameFixture.h"

namespace {

// Player 0's pad, keyboard and mouse, as a test sets them.
class FakePad : public elInputDeviceX360 {
public:
    elInputDevice* getOwner() override { return nullptr; }
    bool isConnected() override { return true; }
    bool isDown(uint32_t mask) override { return (down & mask) != 0; }
    bool isPressed(uint32_t mask) override { return (pressed & mask) != 0; }
    bool isReleased(uint32_t) override { return false; }
    elVec2 getStick(int32_t index) override { return sticks[index & 1]; }
    float getTrigger(int32_t index) override { return triggers[index & 1]; }
    void setRumble(uint16_t, uint16_t, float) override {}
    void enableRumble(bool) override {}
    bool isRumbleEnabled() override { return false; }
    bool hasChanged() override { return changed; }
    int32_t batteryLevel() override { return 3; }
    uint32_t down = 0, pressed = 0;
    elVec2 sticks[2] = {};
    float triggers[2] = {};
    bool changed = false;
};

class FakePC : public elInputDevicePC {
public:
    elInputDevice* getOwner() override { return nullptr; }
    bool isConnected() override { return true; }
    bool isDown(int32_t code) override { return down.count(code) != 0; }
    bool isPressed(int32_t code) override { return pressed.count(code) != 0; }
    bool isReleased(int32_t) override { return false; }
    bool isDoubleClicked(int32_t) override { return false; }
    int32_t getWheel(int32_t index) override { return index == 1 ? wheel : 0; }
    elVec2 getCursorPosition() override { return cursor; }
    void showCursor(bool on) override { cursorShown = on; }
    std::set<int32_t> down, pressed;
    int32_t wheel = 0;
    elVec2 cursor;
    bool cursorShown = true;
};

class FakeDevice : public elInputDevice {
public:
    bool isDown(uint32_t) override { return false; }
    bool isPressed(uint32_t mask) override { return (pressed & mask) != 0; }
    bool isReleased(uint32_t) override { return false; }
    bool isDirectionPressed(uint32_t) override { return false; }
    uint32_t getButtonMask() override { return 0; }
    uint32_t getDirectionMask() override { return 0; }
    uint32_t getPressedMask() override { return pressed; }
    uint32_t getDirectionPressedMask() override { return 0; }
    elVec2 getStick(int32_t) override { return {}; }
    float getTrigger(int32_t) override { return 0.0f; }
    bool wasPointerUsed() override { return pointerUsed; }
    elVec2 getPointerPosition() override { return pc.cursor; }
    float getPointerAngle() override { return 0.0f; }
    bool isPointerInside() override { return true; }
    void rumblePulse() override {}
    elInputDeviceX360* getPadDevice() override { return hasPad ? &pad : nullptr; }
    elInputDevicePC* getPCDevice() override { return &pc; }
    FakePad pad;
    FakePC pc;
    bool hasPad = true;
    bool pointerUsed = false;
    uint32_t pressed = 0;
};

class FakeInputManager : public elInputManager {
public:
    elInputDevice* getDevice(int32_t index) override { return index == 0 ? &device : nullptr; }
    uint32_t getActiveDeviceMask() override { return 1; }
    void setEnabledMask(uint32_t) override {}
    uint32_t getEnabledMask() override { return 1; }
    void refresh() override {}
    FakeDevice device;
};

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
        const int frames = static_cast<int>(seconds * 30.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (i == frames - 1) pc.cursor = to;
            input.updateTouches();
        }
        pc.down.clear();
        input.updateTouches();
        return input.tapped != 0;
    }
    FakeInputManager inputs;
    gaInputManager input;
};

}  // namespace

TEST_F(InputMappingTest, ShortClicksThatStayPutAreTaps) {
    EXPECT_TRUE(click(0.3f, {104.0f, 100.0f}));
    EXPECT_FALSE(click(0.3f, {112.0f, 100.0f}));
    EXPECT_FALSE(click(0.6f, {100.0f, 100.0f}));
}

TEST_F(InputMappingTest, TheWheelZoomsAndEndsPadMode) {
    NotifiedState state;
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
    device.pad.changed = true;
    input.updateTouches();
    device.pad.changed = false;
    input.updateTouches();
    EXPECT_EQ(input.padMode, 1);
    EXPECT_FALSE(device.pc.cursorShown);
    EXPECT_EQ(state.changes, std::vector<bool>{true});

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
    device.pad.sticks[0] = {0.1f, 0.1f};
    EXPECT_FALSE(input.getThrustInput(d, pressed, active));
    EXPECT_FALSE(active);
    device.pad.sticks[0] = {0.0f, 0.9f};
    device.pad.down = gaInputManager::kPadA;
    EXPECT_TRUE(input.getThrustInput(d, pressed, active));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(active);
    EXPECT_FLOAT_EQ(d.y, 1.0f);
    EXPECT_TRUE(input.getThrustInput(d, pressed, active));
    EXPECT_FALSE(pressed);

    EXPECT_TRUE(input.getStationAim(d));
    device.pad.sticks[0] = {0.5f, 0.5f};
    EXPECT_FALSE(input.getStationAim(d));

    device.pad.pressed = gaInputManager::kPadA;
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
    device.pc.down = {elInputCode::mouseRight};
    input.updateTouches();
    EXPECT_TRUE(input.isPauseRequested());
    input.updateTouches();
    EXPECT_FALSE(input.isPauseRequested());
    device.pc.down.clear();
    device.pad.pressed = gaInputManager::kPadStart;
    EXPECT_TRUE(input.isPauseRequested());
    device.pad.pressed = 0;
    device.pc.pressed = {gaInputManager::kEscape};
    EXPECT_TRUE(input.isPauseRequested());
    EXPECT_TRUE(input.isBackPressed());
    device.pc.pressed.clear();
    device.pad.pressed = gaInputManager::kPadB;
    EXPECT_TRUE(input.isBackPressed());
}
