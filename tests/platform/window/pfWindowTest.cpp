/*
 * Tests the SDL-backed window layer with a fixture that registers one class, creates one window
 * and passes a Record as the creation parameter, so that the class's procedure logs every message
 * the window gets. SetUp clears the record and empties the queue, so each test counts messages
 * from zero. The tests push SDL events, then read them back as window messages with pfPeekMessage
 * and pfDispatchMessage. They also cover the class registration rules, style, geometry and cursor
 * calls, and a GL device presenting into the window. TearDown destroys the window before it
 * unregisters the class, because the class cannot be unregistered while one of its windows exists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphics.h"
#include "platform/window/pfKeyboard.h"
#include "platform/window/pfWindow.h"
#include "platform/window/pfWindowSdl.h"

namespace {

// One message as the procedure received it, with its window and both parameters as given.
struct Seen {
    pfWindow* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The procedure of the test class: records every message in the record that the creation
// parameter names, answers close itself (the window stays) and leaves the rest to the default.
struct Record {
    std::vector<Seen> seen;
    bool refuseCreation = false;
};

// On create, lParam points to the pfWindowCreateInfo, whose parameter is the Record. The procedure
// stores the Record as user data before logging, so every later message finds it. Returning 0
// refuses the creation, and pfCreateWindow then gives nullptr.
intptr_t procedure(pfWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == pfMsg::create) {
        auto* info = reinterpret_cast<pfWindowCreateInfo*>(lParam);
        auto* record = static_cast<Record*>(info->parameter);
        pfSetWindowUserData(window, record);
        record->seen.push_back({window, message, wParam, lParam});
        return record->refuseCreation ? 0 : 1;
    }
    auto* record = static_cast<Record*>(pfGetWindowUserData(window));
    // Without a record (user data cleared), every message, close included, goes to the default;
    // the close test relies on this to have the window destroyed.
    if (!record) return pfDefWindowProc(window, message, wParam, lParam);
    record->seen.push_back({window, message, wParam, lParam});
    // Answering close itself keeps the default from destroying the window, so the fixture can
    // still destroy it in TearDown.
    if (message == pfMsg::close) return 0;
    return pfDefWindowProc(window, message, wParam, lParam);
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        pfWindowClass windowClass;
        windowClass.name = "TestWindowClass";
        windowClass.style = pfClassStyle::horizontalRedraw | pfClassStyle::verticalRedraw;
        windowClass.procedure = procedure;
        ASSERT_TRUE(pfRegisterWindowClass(windowClass));
        window = pfCreateWindow("TestWindowClass", "Kestavo", pfWindowStyle::caption, 10, 20, 64,
                                48, &record);
        ASSERT_NE(window, nullptr);
        // Drops the logged create message and takes every queued message without dispatching it,
        // so nothing from creation reaches the tests.
        record.seen.clear();
        pfQueuedMessage drain;
        while (pfPeekMessage(drain)) {
        }
    }
    void TearDown() override {
        if (window) {
            // Null when the test already lost the window to the default close handling.
            EXPECT_TRUE(pfDestroyWindow(window));
        }
        EXPECT_TRUE(pfUnregisterWindowClass("TestWindowClass"));
    }
    // SDL_PushEvent takes a non-const pointer, so a copy is pushed; 1 means it was queued.
    void push(const SDL_Event& event) {
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1);
    }
    // Addressed by the SDL id of the fixture's window, so the layer can map the event to that
    // pfWindow.
    SDL_Event windowEvent(uint8_t what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(sdlWindow());
        event.window.event = what;
        return event;
    }
    SDL_Window* sdlWindow() { return pfSdlWindowOf(window); }
    uint32_t lastId() { return SDL_GetWindowID(sdlWindow()); }
    void pump() {
        pfQueuedMessage message;
        while (pfPeekMessage(message)) pfDispatchMessage(message);
    }

    Record record;
    pfWindow* window = nullptr;
};

// The second window's record holds exactly one message after pfCreateWindow, the create. So the
// parameter reached the procedure first, and user data was set by then.
TEST_F(Window, CreationHandsTheParameterToTheProcedureFirst) {
    Record other;
    pfWindow* second = pfCreateWindow("TestWindowClass", "second", pfWindowStyle::popup,
                                      pfDefaultPosition, pfDefaultPosition, 32, 16, &other);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(other.seen.size(), 1u);
    EXPECT_EQ(other.seen[0].message, pfMsg::create);
    EXPECT_EQ(pfGetWindowUserData(second), &other);
    uint32_t width = 0, height = 0;
    pfGetWindowClientSize(second, width, height);
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 16u);
    // The class cannot go while its windows exist.
    EXPECT_FALSE(pfUnregisterWindowClass("TestWindowClass"));
    // Destroyed here so that TearDown's unregister can succeed.
    EXPECT_TRUE(pfDestroyWindow(second));

    Record refusing;
    refusing.refuseCreation = true;
    // The refusing record makes the procedure return 0; an unknown class fails as well.
    EXPECT_EQ(pfCreateWindow("TestWindowClass", "", 0, 0, 0, 8, 8, &refusing), nullptr);
    EXPECT_EQ(pfCreateWindow("NoSuchClass", "", 0, 0, 0, 8, 8, &refusing), nullptr);
    pfWindowClass duplicate{"TestWindowClass", 0, procedure, 101};
    // A second registration under a name already taken fails.
    EXPECT_FALSE(pfRegisterWindowClass(duplicate));
}

TEST_F(Window, EventsReachTheProcedureAsWindowMessages) {
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = lastId();
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.sym = SDLK_a;
    push(key);
    key.type = SDL_KEYUP;
    push(key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = lastId();
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 5;
    click.button.y = 7;
    push(click);
    push(windowEvent(SDL_WINDOWEVENT_CLOSE));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));

    EXPECT_EQ(pfGetForegroundWindow(), nullptr);
    pfQueuedMessage first;
    // Peeking the focus gain alone already makes the window the foreground one, before any
    // dispatch; the checks at either side of the peek show this.
    ASSERT_TRUE(pfPeekMessage(first));
    EXPECT_EQ(first.window, window);
    EXPECT_EQ(first.message.message, pfMsg::activate);
    EXPECT_EQ(pfGetForegroundWindow(), window);
    pfDispatchMessage(first);
    pump();

    // Same order as pushed: focus gain and focus loss each arrive as activate, with close in
    // between.
    const uint32_t expected[] = {pfMsg::activate,       pfMsg::keyDown, pfMsg::keyUp,
                                 pfMsg::leftButtonDown, pfMsg::close,   pfMsg::activate};
    ASSERT_EQ(record.seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(record.seen[i].message, expected[i]) << i;
    }
    // The key's wParam is the virtual key of the letter A.
    EXPECT_EQ(record.seen[1].wParam, pfVk::letter('A'));
    // lParam packs the click point, which pfPointX and pfPointY unpack as 5 and 7.
    EXPECT_EQ(pfPointX(record.seen[3].lParam), 5);
    EXPECT_EQ(pfPointY(record.seen[3].lParam), 7);
    EXPECT_EQ(record.seen[5].wParam, pfActivate::inactive);
    EXPECT_EQ(pfGetForegroundWindow(), nullptr);

    // The default answer to close destroys the window: nothing reaches it afterwards.
    pfSetWindowUserData(window, nullptr);
    push(windowEvent(SDL_WINDOWEVENT_CLOSE));
    push(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    pfQueuedMessage close;
    ASSERT_TRUE(pfPeekMessage(close));
    pfDispatchMessage(close);
    window = nullptr;
    pfQueuedMessage none;
    EXPECT_FALSE(pfPeekMessage(none));
}

TEST_F(Window, StylesPositionsWorkAreaAndCursor) {
    pfSetWindowStyle(window, pfWindowStyle::popup);
    EXPECT_EQ(pfGetWindowStyle(window), pfWindowStyle::popup);
    pfSetWindowStyle(window, pfWindowStyle::caption | pfWindowStyle::systemMenu);
    EXPECT_EQ(pfGetWindowStyle(window), pfWindowStyle::caption | pfWindowStyle::systemMenu);

    pfRect rect{0, 0, 100, 50};
    // Adding the caption frame leaves the rect's right edge at 100.
    EXPECT_TRUE(pfAdjustWindowRect(rect, pfWindowStyle::caption));
    EXPECT_EQ(rect.right, 100);
    // noMove keeps the position, so only the outer size changes, to 80 by 40.
    ASSERT_TRUE(pfSetWindowPos(window, 0, 0, 80, 40,
                               pfWindowPosFlag::noMove | pfWindowPosFlag::frameChanged));
    ASSERT_TRUE(pfGetWindowRect(window, rect));
    EXPECT_EQ(rect.right - rect.left, 80);
    EXPECT_EQ(rect.bottom - rect.top, 40);

    pfRect area;
    ASSERT_TRUE(pfGetMonitorWorkArea(-5000, -5000, area));  // far off: the nearest display
    EXPECT_LT(area.left, area.right);
    EXPECT_LT(area.top, area.bottom);

    pfCursor* arrow = pfLoadArrowCursor();
    ASSERT_NE(arrow, nullptr);
    // A null cursor hides it; a real cursor shows it again.
    pfSetCursor(nullptr);
    EXPECT_FALSE(pfIsCursorShown());
    pfSetCursor(arrow);
    EXPECT_TRUE(pfIsCursorShown());
    int32_t x = 30, y = 40;
    pfScreenToClient(window, x, y);
    // Subtracts the window rect's origin, so this holds while the client origin lies at the window
    // rect's top-left.
    EXPECT_EQ(x, 30 - rect.left);
    EXPECT_EQ(y, 40 - rect.top);
}

TEST_F(Window, TheDevicePresentsIntoTheWindow) {
    pfGraphics* graphics = pfCreateGraphics(pfGraphicsBackend::gl);
    ASSERT_NE(graphics, nullptr);
    // Sizes left unset are filled from the window's 64 by 48 client area, which the checks after
    // createDevice confirm.
    pfPresentParameters parameters;  // size and format from the window and the desktop
    parameters.presentationInterval = pfPresentInterval::immediate;
    pfDevice* device = nullptr;
    ASSERT_EQ(graphics->createDevice(0, pfDeviceType::hal, window,
                                     pfCreate::hardwareVertexProcessing, parameters, &device),
              pfResults::ok);
    EXPECT_EQ(parameters.backBufferWidth, 64u);
    EXPECT_EQ(parameters.backBufferHeight, 48u);
    EXPECT_EQ(parameters.deviceWindow, window);
    pfShowWindow(window, pfShowCommand::normal);
    EXPECT_EQ(device->clear(0, nullptr, pfClearFlag::target, 0xFF204060, 1.0f, 0), pfResults::ok);
    EXPECT_EQ(device->present(), pfResults::ok);
    // 0 means no reference to the device is left.
    EXPECT_EQ(device->release(), 0u);
    graphics->release();
}

}  // namespace
