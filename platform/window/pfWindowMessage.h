#pragma once

#include <cstdint>

// A message for the game window's procedure: what happened (message), and two parameters whose
// meaning depends on it.
struct pfMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

namespace pfMsg {

// The mouse messages form one fixed range, in this order.
constexpr uint32_t mouseFirst = 0x200;
constexpr uint32_t mouseMove = 0x200;
constexpr uint32_t leftButtonDown = 0x201;
constexpr uint32_t leftButtonUp = 0x202;
constexpr uint32_t leftButtonDoubleClick = 0x203;
constexpr uint32_t rightButtonDown = 0x204;
constexpr uint32_t rightButtonUp = 0x205;
constexpr uint32_t rightButtonDoubleClick = 0x206;
constexpr uint32_t middleButtonDown = 0x207;
constexpr uint32_t middleButtonUp = 0x208;
constexpr uint32_t middleButtonDoubleClick = 0x209;
constexpr uint32_t mouseWheel = 0x20A;
constexpr uint32_t extraButtonDown = 0x20B;
constexpr uint32_t extraButtonUp = 0x20C;
constexpr uint32_t extraButtonDoubleClick = 0x20D;
constexpr uint32_t mouseHorizontalWheel = 0x20E;
constexpr uint32_t mouseLast = 0x20E;

// The user asked to close the window (close box, window manager, end of session).
constexpr uint32_t close = 0x1001;
// wParam: one of pfActivate; the window gained or lost the keyboard focus.
constexpr uint32_t activate = 0x1002;
// The window's content must be drawn again.
constexpr uint32_t paint = 0x1003;
// The cursor entered the client area: lParam's low word is pfHitClient. Set the cursor now.
constexpr uint32_t setCursor = 0x1004;
// A key went down or up: wParam is its virtual-key code, lParam the pfKeyParam bits.
constexpr uint32_t keyDown = 0x1010;
constexpr uint32_t keyUp = 0x1011;
// A key went down with Alt held (Ctrl not held), or Alt or F10 itself; system keys do not
// reach the key table. Alt and F10 also come up as system keys.
constexpr uint32_t sysKeyDown = 0x1012;
constexpr uint32_t sysKeyUp = 0x1013;
// A window command; wParam is pfSysCommandMaximize when the user asked to maximise.
constexpr uint32_t sysCommand = 0x1020;

}  // namespace pfMsg

// wParam of an activate message: 0 means the window lost the focus.
namespace pfActivate {
constexpr uintptr_t inactive = 0;
constexpr uintptr_t active = 1;
constexpr uintptr_t clickActive = 2;
}  // namespace pfActivate

constexpr intptr_t pfHitClient = 1;
constexpr uintptr_t pfSysCommandMaximize = 0x0020;

// lParam of key messages.
namespace pfKeyParam {
constexpr intptr_t repeatCountMask = 0xFFFF;
constexpr intptr_t altDown = intptr_t(1) << 29;
// Set on auto-repeated downs and on every up: the key was down before this message.
constexpr intptr_t wasDown = intptr_t(1) << 30;
constexpr intptr_t released = intptr_t(1) << 31;
}  // namespace pfKeyParam

// Mouse messages: lParam packs the client-area position as two signed 16-bit halves (x low).
// Wheel messages: the high half of wParam is the signed distance, pfWheelDelta per notch
// (positive: away from the user, or to the right). Extra-button messages: the high half of
// wParam says which extra button (1 or 2).
constexpr int32_t pfWheelDelta = 120;

constexpr intptr_t pfMakePointParam(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                 static_cast<uint16_t>(x));
}
constexpr int32_t pfPointX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
constexpr int32_t pfPointY(intptr_t lParam) {
    return static_cast<int16_t>((lParam >> 16) & 0xFFFF);
}
// The signed high half of a message's first parameter (the wheel distance).
constexpr int32_t pfHighHalf(uintptr_t wParam) {
    return static_cast<int16_t>((wParam >> 16) & 0xFFFF);
}

constexpr int pfMaxMessagesPerEvent = 2;

// Turns one SDL event (sdlEvent points to an SDL_Event) into the window messages it means, in
// the order the window procedure should see them. Returns how many were written to out (0 for
// events the window does not care about). Key codes are the virtual-key codes of pfKeyboard.h;
// a modifier key arrives as its generic code (Shift, Ctrl, Alt). A double click arrives as a
// second button down: the game window does not ask for double-click messages.
int pfTranslateEvent(const void* sdlEvent, pfMessage out[pfMaxMessagesPerEvent]);
