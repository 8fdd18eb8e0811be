// The SDL backends, run with SDL's dummy video driver: no display and no real device needed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/window/pfKeyboard.h"
#include "platform/input/pfPads.h"
#include "platform/input/pfSdlPads.h"
#include "platform/window/pfWindowMessage.h"
#include "tests/support/scopedEnvironment.h"

namespace {

// A fixture that runs SDL video on the dummy driver. TearDown quits SDL, so each test starts from
// a fresh SDL_Init.
class SdlDummyVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // The rest of the program keeps the video driver it was given.
        environment.set("SDL_VIDEODRIVER", "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
    ScopedEnvironment environment;
};

// A controller made inside SDL, driven by the test.
class VirtualController {
public:
    // Attaches a virtual game controller with every controller axis and button, then opens it. If
    // either step fails, joystick_ stays null and isPlugged reports false.
    VirtualController() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        // userdata is this object, so the rumble callback below writes its speeds and count
        // straight into this controller's fields.
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            auto* controller = static_cast<VirtualController*>(self);
            controller->lowRumble = low;
            controller->highRumble = high;
            ++controller->rumbles;
            return 0;
        };
        // The device index is used only to open the device. The instance id is what is kept,
        // because device indices shift as devices come and go.
        int device = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
        id_ = joystick_ ? SDL_JoystickInstanceID(joystick_) : -1;
    }
    ~VirtualController() { unplug(); }

    bool isPlugged() const { return joystick_ != nullptr; }
    // Closes first, then searches the current device list for the index that now carries this
    // instance id, since the index from attach may have moved. A second call does nothing.
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int device = 0; device < SDL_NumJoysticks(); ++device)
            if (SDL_JoystickGetDeviceInstanceID(device) == id_) SDL_JoystickDetachVirtual(device);
    }
    void button(SDL_GameControllerButton which, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, which, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis which, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, which, value);
    }

    // The last rumble speeds and the number of rumble calls, written by the callback.
    Uint16 lowRumble = 0;
    Uint16 highRumble = 0;
    int rumbles = 0;

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

// SDL events are pumped first, so attaches, detaches and virtual input changes are seen before the
// pad layer reads.
bool padState(uint32_t user, pfPadState& state) {
    SDL_PumpEvents();
    return pfPadGetState(user, state);
}

}  // namespace

// Shares the dummy-video fixture, so SDL is up for each pad test.
class pfSdlPadsTest : public SdlDummyVideo {};

TEST_F(pfSdlPadsTest, ControllersComeAndGoWithTheirStates) {
    pfSdlPads pads;
    ASSERT_TRUE(pads.open()) << SDL_GetError();
    pfSetPadSource(&pads);
    pfPadState state;
    // No controller is attached yet, so slot 0 is empty.
    EXPECT_FALSE(padState(0, state));

    VirtualController first;
    ASSERT_TRUE(first.isPlugged()) << SDL_GetError();
    ASSERT_TRUE(padState(0, state));
    // A newly attached controller reads neutral, with a non-zero packet number.
    EXPECT_EQ(state.gamepad, pfPadGamepad());
    uint32_t packet = state.packetNumber;
    EXPECT_NE(packet, 0u);

    first.button(SDL_CONTROLLER_BUTTON_A, true);
    first.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    first.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    first.button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
    first.axis(SDL_CONTROLLER_AXIS_LEFTX, 1000);
    first.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away from the player
    first.axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    first.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    // A raw trigger axis spans the whole signed range.
    first.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -16384);
    ASSERT_TRUE(padState(0, state));
    EXPECT_NE(state.packetNumber, packet);
    EXPECT_EQ(state.gamepad.buttons, pfPadButton::a | pfPadButton::dpadUp |
                                         pfPadButton::leftShoulder | pfPadButton::rightThumb);
    EXPECT_EQ(state.gamepad.thumbLX, 1000);
    // SDL's Y axis grows downward while the pad's grows upward: -32768 is negated and capped to
    // 32767, and 32767 becomes -32767.
    EXPECT_EQ(state.gamepad.thumbLY, 32767);
    EXPECT_EQ(state.gamepad.thumbRY, -32767);
    // Triggers read from 0 to 255 across the whole signed raw range. 32767 gives 255, and -16384,
    // a quarter of the way up from -32768, gives 64.
    EXPECT_EQ(state.gamepad.leftTrigger, 255);
    EXPECT_EQ(state.gamepad.rightTrigger, 64);
    packet = state.packetNumber;
    ASSERT_TRUE(padState(0, state));
    // A second read with nothing changed keeps the packet number.
    EXPECT_EQ(state.packetNumber, packet);

    EXPECT_TRUE(pfPadSetState(0, pfPadVibration{0x1234, 0x5678}));
    // The speeds reach the virtual controller's rumble callback unchanged.
    EXPECT_EQ(first.lowRumble, 0x1234);
    EXPECT_EQ(first.highRumble, 0x5678);
    pfPadEnable(false);
    // Disabling the layer stops the rumble, and enabling it sends the kept speeds again.
    EXPECT_EQ(first.lowRumble, 0);
    pfPadEnable(true);
    EXPECT_EQ(first.lowRumble, 0x1234);

    // A virtual pad cannot tell its battery.
    pfBatteryInformation battery;
    EXPECT_FALSE(pfPadGetBatteryInformation(0, battery));

    // A second pad takes the next slot; the first one's slot is taken again when it is free.
    VirtualController second;
    // The second controller takes slot 1 while slot 0 is held.
    ASSERT_TRUE(padState(1, state));
    first.unplug();
    EXPECT_FALSE(padState(0, state));
    EXPECT_TRUE(padState(1, state));
    VirtualController third;
    // The third controller takes the freed slot 0, and slot 2 stays empty.
    EXPECT_TRUE(padState(0, state));
    EXPECT_FALSE(padState(2, state));

    pads.close();
    EXPECT_FALSE(pads.isOpen());
    // After close, a connected pad reads as empty and vibration is refused.
    EXPECT_FALSE(pfPadGetState(1, state));
    EXPECT_FALSE(pfPadSetState(1, pfPadVibration()));
}

TEST_F(pfSdlPadsTest, PadsPresentAtOpenAreTaken) {
    // Joystick support kept up by someone else, so that the virtual pad outlives a close.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    VirtualController present;
    ASSERT_TRUE(present.isPlugged()) << SDL_GetError();
    pfSdlPads pads;
    ASSERT_TRUE(pads.open());
    pfSetPadSource(&pads);
    pfPadState state;
    EXPECT_TRUE(padState(0, state));
    // Closing with the pad still there, and opening again.
    pads.close();
    ASSERT_TRUE(pads.open());
    pfSetPadSource(&pads);
    // Reopening finds the pad that was attached before the open.
    EXPECT_TRUE(padState(0, state));
    // SDL ends before the pads are let go: closing then is harmless.
    present.unplug();
    SDL_Quit();
    pads.close();
    // SDL has quit, so after close the pad reads as empty.
    EXPECT_FALSE(pfPadGetState(0, state));
}

namespace {

// Builds a key event by hand, so each case can pick keycode, scancode and modifiers on its own.
// state follows the type, and repeat marks an auto-repeated press.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                   bool repeat = false) {
    SDL_Event event;
    SDL_zero(event);
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

// A mouse button event at window coordinates x, y, with a click count.
SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
    SDL_Event event;
    SDL_zero(event);
    event.button.type = type;
    event.button.button = button;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// A wheel event with the mouse fixed at 3, 4, so every wheel case expects that point.
SDL_Event wheelEvent(int x, int y, bool flipped = false) {
    SDL_Event event;
    SDL_zero(event);
    event.wheel.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = 3;
    event.wheel.mouseY = 4;
    return event;
}

SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event event;
    SDL_zero(event);
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

SDL_Event motionEvent(int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event quitEvent() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    return event;
}

// Pushes the event through SDL's queue and translates what comes out.
std::vector<pfMessage> pushAndTranslate(SDL_Event event) {
    // The queue is flushed first, so the one event taken back out is the one pushed here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    SDL_Event received;
    // The event is taken back out of the queue rather than translated as built, so it goes through
    // SDL's own push.
    EXPECT_EQ(SDL_PeepEvents(&received, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 1);
    // out is sized for the most messages one event can give, and count says how many were written.
    pfMessage out[pfMaxMessagesPerEvent];
    int count = pfTranslateEvent(&received, out);
    return std::vector<pfMessage>(out, out + count);
}

// A press carries a repeat count of 1. A release also marks the key as down before and now
// released.
constexpr intptr_t kDown = 1;
constexpr intptr_t kUp = 1 | pfKeyParam::wasDown | pfKeyParam::released;
constexpr intptr_t kAlt = pfKeyParam::altDown;

// Puts the low 16 bits of value in the high half of a parameter, as the wheel and extra-button
// messages expect: high(-240) is 0xFF10 shifted left by 16.
uintptr_t high(int32_t value) { return uintptr_t(uint16_t(value)) << 16; }

}  // namespace

class pfTranslateEventTest : public SdlDummyVideo {};

TEST_F(pfTranslateEventTest, PushedEventsBecomeWindowMessages) {
    struct Case {
        const char* what;
        SDL_Event event;
        std::vector<pfMessage> expected;
    };
    // The digit cases are read by scancode, whatever character the layout types. The Alt keys
    // themselves and Alt+Return give system messages, while a letter with Alt, including AltGr,
    // keeps plain keyDown or keyUp with the Alt flag. F10 alone gives sysKeyDown. A double click
    // reads like a single one. Points are capped to the 16-bit range, 100000 becoming 32767. A
    // flipped wheel is negated, and a 1000-step wheel caps at 32767. An unknown key or a moved
    // window gives nothing.
    const Case cases[] = {
        {"letter",
         keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A),
         {{pfMsg::keyDown, pfVk::letter('A'), kDown}}},
        {"digit",
         keyEvent(SDL_KEYDOWN, SDLK_1, SDL_SCANCODE_1),
         {{pfMsg::keyDown, pfVk::digit(1), kDown}}},
        {"digit on a layout that shifts digits",
         keyEvent(SDL_KEYDOWN, SDLK_AMPERSAND, SDL_SCANCODE_1),
         {{pfMsg::keyDown, pfVk::digit(1), kDown}}},
        {"digit row typing an apostrophe",
         keyEvent(SDL_KEYDOWN, SDLK_QUOTE, SDL_SCANCODE_4),
         {{pfMsg::keyDown, pfVk::digit(4), kDown}}},
        {"digit row typing a minus",
         keyEvent(SDL_KEYUP, SDLK_MINUS, SDL_SCANCODE_6),
         {{pfMsg::keyUp, pfVk::digit(6), kUp}}},
        {"minus key",
         keyEvent(SDL_KEYDOWN, SDLK_MINUS, SDL_SCANCODE_MINUS),
         {{pfMsg::keyDown, pfVk::minus, kDown}}},
        {"key beside left shift",
         keyEvent(SDL_KEYDOWN, SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH),
         {{pfMsg::keyDown, pfVk::angleBracket, kDown}}},
        {"numpad",
         keyEvent(SDL_KEYDOWN, SDLK_KP_8, SDL_SCANCODE_KP_8),
         {{pfMsg::keyDown, pfVk::numpad(8), kDown}}},
        {"numpad 0",
         keyEvent(SDL_KEYUP, SDLK_KP_0, SDL_SCANCODE_KP_0),
         {{pfMsg::keyUp, pfVk::numpad(0), kUp}}},
        {"space",
         keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE),
         {{pfMsg::keyDown, pfVk::space, kDown}}},
        {"return",
         keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN),
         {{pfMsg::keyDown, pfVk::returnKey, kDown}}},
        {"escape",
         keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
         {{pfMsg::keyDown, pfVk::escape, kDown}}},
        {"tab", keyEvent(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB), {{pfMsg::keyUp, pfVk::tab, kUp}}},
        {"arrow",
         keyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT),
         {{pfMsg::keyDown, pfVk::left, kDown}}},
        {"F2",
         keyEvent(SDL_KEYDOWN, SDLK_F2, SDL_SCANCODE_F2),
         {{pfMsg::keyDown, pfVk::function(2), kDown}}},
        {"left shift",
         keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
         {{pfMsg::keyDown, pfVk::shift, kDown}}},
        {"right ctrl",
         keyEvent(SDL_KEYUP, SDLK_RCTRL, SDL_SCANCODE_RCTRL),
         {{pfMsg::keyUp, pfVk::control, kUp}}},
        {"repeat",
         keyEvent(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W, KMOD_NONE, true),
         {{pfMsg::keyDown, pfVk::letter('W'), kDown | pfKeyParam::wasDown}}},
        {"alt",
         keyEvent(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
         {{pfMsg::sysKeyDown, pfVk::menu, kDown | kAlt}}},
        {"alt up",
         keyEvent(SDL_KEYUP, SDLK_RALT, SDL_SCANCODE_RALT),
         {{pfMsg::sysKeyUp, pfVk::menu, kUp}}},
        {"alt+return",
         keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT),
         {{pfMsg::sysKeyDown, pfVk::returnKey, kDown | kAlt}}},
        {"altgr",
         keyEvent(SDL_KEYDOWN, SDLK_e, SDL_SCANCODE_E, KMOD_RALT | KMOD_LCTRL),
         {{pfMsg::keyDown, pfVk::letter('E'), kDown | kAlt}}},
        {"up with alt held",
         keyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_LALT),
         {{pfMsg::keyUp, pfVk::letter('A'), kUp | kAlt}}},
        {"F10",
         keyEvent(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10),
         {{pfMsg::sysKeyDown, pfVk::f10, kDown}}},
        {"unknown key", keyEvent(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), {}},
        {"left button",
         buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 34),
         {{pfMsg::leftButtonDown, 0, pfMakePointParam(12, 34)}}},
        {"second click",
         buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 34, 2),
         {{pfMsg::leftButtonDown, 0, pfMakePointParam(12, 34)}}},
        {"right up",
         buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 0),
         {{pfMsg::rightButtonUp, 0, 0}}},
        {"middle",
         buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2),
         {{pfMsg::middleButtonDown, 0, pfMakePointParam(1, 2)}}},
        {"first extra",
         buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 6),
         {{pfMsg::extraButtonDown, high(1), pfMakePointParam(5, 6)}}},
        {"second extra",
         buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 5, 6),
         {{pfMsg::extraButtonUp, high(2), pfMakePointParam(5, 6)}}},
        {"move outside", motionEvent(-5, 700), {{pfMsg::mouseMove, 0, pfMakePointParam(-5, 700)}}},
        {"far away",
         motionEvent(100000, -100000),
         {{pfMsg::mouseMove, 0, pfMakePointParam(32767, -32768)}}},
        {"wheel",
         wheelEvent(0, 1),
         {{pfMsg::mouseWheel, high(pfWheelDelta), pfMakePointParam(3, 4)}}},
        {"both wheels",
         wheelEvent(1, -2),
         {{pfMsg::mouseWheel, high(-2 * pfWheelDelta), pfMakePointParam(3, 4)},
          {pfMsg::mouseHorizontalWheel, high(pfWheelDelta), pfMakePointParam(3, 4)}}},
        {"flipped wheel",
         wheelEvent(0, 1, true),
         {{pfMsg::mouseWheel, high(-pfWheelDelta), pfMakePointParam(3, 4)}}},
        {"huge wheel",
         wheelEvent(0, 1000),
         {{pfMsg::mouseWheel, high(32767), pfMakePointParam(3, 4)}}},
        {"focus in",
         windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
         {{pfMsg::activate, pfActivate::active, 0}}},
        {"focus out",
         windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
         {{pfMsg::activate, pfActivate::inactive, 0}}},
        {"close box", windowEvent(SDL_WINDOWEVENT_CLOSE), {{pfMsg::close, 0, 0}}},
        {"exposed", windowEvent(SDL_WINDOWEVENT_EXPOSED), {{pfMsg::paint, 0, 0}}},
        {"enter", windowEvent(SDL_WINDOWEVENT_ENTER), {{pfMsg::setCursor, 0, pfHitClient}}},
        {"maximise",
         windowEvent(SDL_WINDOWEVENT_MAXIMIZED),
         {{pfMsg::sysCommand, pfSysCommandMaximize, 0}}},
        {"moved", windowEvent(SDL_WINDOWEVENT_MOVED), {}},
        {"quit", quitEvent(), {{pfMsg::close, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Each case's messages must match in count, in order and in both parameters.
        std::vector<pfMessage> messages = pushAndTranslate(c.event);
        ASSERT_EQ(messages.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].message, c.expected[i].message) << c.what;
            EXPECT_EQ(messages[i].wParam, c.expected[i].wParam) << c.what;
            EXPECT_EQ(messages[i].lParam, c.expected[i].lParam) << c.what;
        }
    }
    pfMessage out[pfMaxMessagesPerEvent];
    // A null event translates to no messages.
    EXPECT_EQ(pfTranslateEvent(nullptr, out), 0);
}

TEST_F(pfTranslateEventTest, MessageParametersReadBack) {
    // The point packs x and y as signed 16-bit halves, so a negative coordinate reads back.
    intptr_t point = pfMakePointParam(-5, 700);
    EXPECT_EQ(pfPointX(point), -5);
    EXPECT_EQ(pfPointY(point), 700);
    // pfHighHalf reads the high half as signed, undoing high().
    EXPECT_EQ(pfHighHalf(high(-240)), -240);
}

TEST_F(SdlDummyVideo, PhysicalModifierState) {
    // Left Shift and Right Alt are held. The side-neutral shift and menu codes read down when
    // either side is down.
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RALT));
    struct Case {
        uint32_t code;
        bool down;
    };
    const Case cases[] = {
        {pfVk::leftShift, true},
        {pfVk::rightShift, false},
        {pfVk::shift, true},
        {pfVk::leftControl, false},
        {pfVk::rightControl, false},
        {pfVk::control, false},
        {pfVk::leftMenu, false},
        {pfVk::rightMenu, true},
        {pfVk::menu, true},
        {pfVk::letter('A'), false},
        {0, false},
        {300, false},
    };
    // A letter, 0 and 300 all read as up, since only modifier state was set.
    for (const Case& c : cases) EXPECT_EQ(pfIsKeyPhysicallyDown(c.code), c.down) << c.code;
    // The modifier state is cleared afterwards, so later tests see no held modifiers.
    SDL_SetModState(KMOD_NONE);
    EXPECT_FALSE(pfIsKeyPhysicallyDown(pfVk::leftShift));
}
