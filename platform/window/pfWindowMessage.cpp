/*
 * Turns SDL events into pfMessage values for window procedures. pfTranslateEvent switches on the
 * event type, handing keys, mouse buttons, the wheel and window events to helpers and building
 * motion and quit messages itself; each writes into the caller's array and returns how many
 * messages it wrote. Positions and wheel distances are clamped to signed 16 bits before packing,
 * so far-off values saturate instead of wrapping.
 */
#include "platform/window/pfWindowMessage.h"

#include <SDL.h>

#include <algorithm>

#include "platform/window/pfKeyboard.h"
#include "platform/window/pfSdlKeys.h"

namespace {

// Positions and wheel distances travel as signed 16-bit halves.
int32_t clampToHalf(int64_t value) {
    // Saturates: 40000 becomes 32767 and -40000 becomes -32768.
    return static_cast<int32_t>(std::clamp<int64_t>(value, -32768, 32767));
}

intptr_t pointParam(int32_t x, int32_t y) {
    return pfMakePointParam(clampToHalf(x), clampToHalf(y));
}

// Puts the clamped value in bits 16 to 31: -120 becomes 0xFF88 shifted up, which pfHighHalf reads
// back as -120.
uintptr_t highHalfParam(int64_t value) {
    return static_cast<uintptr_t>(static_cast<uint16_t>(clampToHalf(value))) << 16;
}

int translateKey(const SDL_KeyboardEvent& event, pfMessage* out) {
    // Keys with no virtual-key code produce no message.
    uint32_t code = pfVirtualKeyOfSdlKey(event.keysym.sym, event.keysym.scancode);
    if (code == 0) return 0;
    bool down = event.type == SDL_KEYDOWN;
    bool altHeld = (event.keysym.mod & KMOD_ALT) != 0;
    bool ctrlHeld = (event.keysym.mod & KMOD_CTRL) != 0;
    bool systemKey = code == pfVk::menu || code == pfVk::f10;

    out->wParam = code;
    // The repeat count is always one; SDL sends each auto-repeat as its own event, marked by
    // repeat.
    out->lParam = 1;
    if (altHeld) out->lParam |= pfKeyParam::altDown;
    if (down) {
        // Keys typed with Alt (not AltGr, which holds Ctrl as well) are window commands.
        out->message = systemKey || (altHeld && !ctrlHeld) ? pfMsg::sysKeyDown : pfMsg::keyDown;
        if (event.repeat) out->lParam |= pfKeyParam::wasDown;
    } else {
        // A key let go while Alt is held still comes up as a plain key, so that a key that went
        // down before Alt cannot stay down in the key table.
        out->message = systemKey ? pfMsg::sysKeyUp : pfMsg::keyUp;
        out->lParam |= pfKeyParam::wasDown | pfKeyParam::released;
    }
    return 1;
}

int translateButton(const SDL_MouseButtonEvent& event, pfMessage* out) {
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    out->lParam = pointParam(event.x, event.y);
    out->wParam = 0;
    switch (event.button) {
        case SDL_BUTTON_LEFT:
            out->message = down ? pfMsg::leftButtonDown : pfMsg::leftButtonUp;
            return 1;
        case SDL_BUTTON_RIGHT:
            out->message = down ? pfMsg::rightButtonDown : pfMsg::rightButtonUp;
            return 1;
        case SDL_BUTTON_MIDDLE:
            out->message = down ? pfMsg::middleButtonDown : pfMsg::middleButtonUp;
            return 1;
        case SDL_BUTTON_X1:
        case SDL_BUTTON_X2:
            out->message = down ? pfMsg::extraButtonDown : pfMsg::extraButtonUp;
            // X1 is extra button 1 and X2 extra button 2, carried in the high half of wParam.
            out->wParam = highHalfParam(event.button == SDL_BUTTON_X1 ? 1 : 2);
            return 1;
        default: return 0;
    }
}

int translateWheel(const SDL_MouseWheelEvent& event, pfMessage* out) {
    // A flipped wheel reports reversed values, so the sign restores the user's direction: y of 2,
    // not flipped, gives a distance of 240.
    int32_t sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    intptr_t position = pointParam(event.mouseX, event.mouseY);
    int count = 0;
    // Vertical comes before horizontal; an event with both axes yields two messages, which fits
    // pfMaxMessagesPerEvent.
    if (event.y != 0) {
        out[count++] = {pfMsg::mouseWheel, highHalfParam(int64_t(event.y) * sign * pfWheelDelta),
                        position};
    }
    if (event.x != 0) {
        out[count++] = {pfMsg::mouseHorizontalWheel,
                        highHalfParam(int64_t(event.x) * sign * pfWheelDelta), position};
    }
    return count;
}

int translateWindowEvent(const SDL_WindowEvent& event, pfMessage* out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            *out = {pfMsg::activate, pfActivate::active, 0};
            return 1;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            *out = {pfMsg::activate, pfActivate::inactive, 0};
            return 1;
        case SDL_WINDOWEVENT_CLOSE: *out = {pfMsg::close, 0, 0}; return 1;
        case SDL_WINDOWEVENT_EXPOSED: *out = {pfMsg::paint, 0, 0}; return 1;
        case SDL_WINDOWEVENT_ENTER: *out = {pfMsg::setCursor, 0, pfHitClient}; return 1;
        // A maximise by the window manager arrives as a maximise command, which pfDefWindowProc
        // answers by maximising again.
        case SDL_WINDOWEVENT_MAXIMIZED:
            *out = {pfMsg::sysCommand, pfSysCommandMaximize, 0};
            return 1;
        default: return 0;
    }
}

}  // namespace

int pfTranslateEvent(const void* sdlEvent, pfMessage out[pfMaxMessagesPerEvent]) {
    // A null event or array writes nothing.
    if (!sdlEvent || !out) return 0;
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: return translateKey(event.key, out);
        case SDL_MOUSEMOTION:
            *out = {pfMsg::mouseMove, 0, pointParam(event.motion.x, event.motion.y)};
            return 1;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return translateButton(event.button, out);
        case SDL_MOUSEWHEEL: return translateWheel(event.wheel, out);
        case SDL_WINDOWEVENT: return translateWindowEvent(event.window, out);
        // A quit yields a single close; queueEvent copies it to every window.
        case SDL_QUIT: *out = {pfMsg::close, 0, 0}; return 1;
        default: return 0;
    }
}
