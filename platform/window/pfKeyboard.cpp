/*
 * Turns SDL key events into the engine's Windows virtual-key codes and answers whether a key is
 * physically held. Letters and US punctuation follow the character the active layout gives the
 * key, while the digit row and every other key follow its position. The held-key query reads
 * modifiers from SDL's modifier state and scans SDL's keyboard state for the rest, mapping each
 * held key through the same translation used for events, so both agree on which key a code means.
 */
#include "platform/window/pfKeyboard.h"

#include <SDL.h>

#include "platform/window/pfSdlKeys.h"

namespace {

// Maps by position alone. The ranges rely on SDL numbering each run consecutively:
// SDL_SCANCODE_F13 gives function(13) = 0x7C.
uint32_t virtualKeyOfScancode(int32_t scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return pfVk::letter(static_cast<char>('A' + scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return pfVk::digit(1 + scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return pfVk::numpad(1 + scancode - SDL_SCANCODE_KP_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return pfVk::function(1 + scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return pfVk::function(13 + scancode - SDL_SCANCODE_F13);
    switch (scancode) {
        // SDL numbers 0 after 9, outside both digit ranges above.
        case SDL_SCANCODE_0: return pfVk::digit(0);
        case SDL_SCANCODE_KP_0: return pfVk::numpad(0);
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        // All three Enter keys share one code, so the main and keypad Enter cannot be told apart.
        case SDL_SCANCODE_KP_ENTER: return pfVk::returnKey;
        case SDL_SCANCODE_ESCAPE: return pfVk::escape;
        case SDL_SCANCODE_BACKSPACE: return pfVk::back;
        case SDL_SCANCODE_TAB: return pfVk::tab;
        case SDL_SCANCODE_SPACE: return pfVk::space;
        case SDL_SCANCODE_MINUS: return pfVk::minus;
        // The key holding = and + on a US layout.
        case SDL_SCANCODE_EQUALS: return pfVk::plus;
        case SDL_SCANCODE_LEFTBRACKET: return pfVk::leftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return pfVk::rightBracket;
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH: return pfVk::backslash;
        case SDL_SCANCODE_NONUSBACKSLASH: return pfVk::angleBracket;
        case SDL_SCANCODE_SEMICOLON: return pfVk::semicolon;
        case SDL_SCANCODE_APOSTROPHE: return pfVk::quote;
        case SDL_SCANCODE_GRAVE: return pfVk::grave;
        case SDL_SCANCODE_COMMA: return pfVk::comma;
        case SDL_SCANCODE_PERIOD: return pfVk::period;
        case SDL_SCANCODE_SLASH: return pfVk::slash;
        case SDL_SCANCODE_CAPSLOCK: return pfVk::capital;
        case SDL_SCANCODE_PRINTSCREEN: return pfVk::snapshot;
        case SDL_SCANCODE_SCROLLLOCK: return pfVk::scroll;
        case SDL_SCANCODE_PAUSE: return pfVk::pause;
        case SDL_SCANCODE_INSERT: return pfVk::insert;
        case SDL_SCANCODE_HOME: return pfVk::home;
        case SDL_SCANCODE_PAGEUP: return pfVk::prior;
        case SDL_SCANCODE_DELETE: return pfVk::deleteKey;
        case SDL_SCANCODE_END: return pfVk::end;
        case SDL_SCANCODE_PAGEDOWN: return pfVk::next;
        case SDL_SCANCODE_RIGHT: return pfVk::right;
        case SDL_SCANCODE_LEFT: return pfVk::left;
        case SDL_SCANCODE_DOWN: return pfVk::down;
        case SDL_SCANCODE_UP: return pfVk::up;
        case SDL_SCANCODE_NUMLOCKCLEAR: return pfVk::numLock;
        case SDL_SCANCODE_KP_DIVIDE: return pfVk::divide;
        case SDL_SCANCODE_KP_MULTIPLY: return pfVk::multiply;
        case SDL_SCANCODE_KP_MINUS: return pfVk::subtract;
        case SDL_SCANCODE_KP_PLUS: return pfVk::add;
        case SDL_SCANCODE_KP_PERIOD: return pfVk::decimal;
        case SDL_SCANCODE_KP_COMMA: return pfVk::separator;
        case SDL_SCANCODE_CLEAR: return pfVk::clear;
        case SDL_SCANCODE_APPLICATION: return pfVk::apps;
        case SDL_SCANCODE_LSHIFT:
        // Events for either side carry the generic code; the one-sided codes are answered only by
        // the modifier-state lookup below.
        case SDL_SCANCODE_RSHIFT: return pfVk::shift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return pfVk::control;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return pfVk::menu;
        case SDL_SCANCODE_LGUI: return pfVk::leftWin;
        case SDL_SCANCODE_RGUI: return pfVk::rightWin;
        // 0 stands for a key with no code and reads as up in the held-key query.
        default: return 0;
    }
}

// The modifier state bits that hold a modifier's code down.
int modifierBitsOf(uint32_t code) {
    // The generic codes use SDL's combined masks, so either side held counts as the modifier held.
    switch (code) {
        case pfVk::shift: return KMOD_SHIFT;
        case pfVk::control: return KMOD_CTRL;
        case pfVk::menu: return KMOD_ALT;
        case pfVk::leftShift: return KMOD_LSHIFT;
        case pfVk::rightShift: return KMOD_RSHIFT;
        case pfVk::leftControl: return KMOD_LCTRL;
        case pfVk::rightControl: return KMOD_RCTRL;
        case pfVk::leftMenu: return KMOD_LALT;
        case pfVk::rightMenu: return KMOD_RALT;
        default: return 0;
    }
}

}  // namespace

uint32_t pfVirtualKeyOfSdlKey(int32_t keycode, int32_t scancode) {
    // The digit row gives the digits on every layout, also where its keys type punctuation or
    // accented letters without Shift (a French keyboard types an apostrophe on the 4).
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return virtualKeyOfScancode(scancode);
    // SDL gives lowercase keycodes for letters; subtracting 32 gives the uppercase code, so 'q'
    // (0x71) becomes 'Q' (0x51) whichever position the layout puts it at.
    if (keycode >= 'a' && keycode <= 'z') return pfVk::letter(static_cast<char>(keycode - 32));
    if (keycode >= '0' && keycode <= '9') return pfVk::digit(keycode - '0');
    switch (keycode) {
        case ';': return pfVk::semicolon;
        case '=': return pfVk::plus;
        case ',': return pfVk::comma;
        case '-': return pfVk::minus;
        case '.': return pfVk::period;
        case '/': return pfVk::slash;
        case '`': return pfVk::grave;
        case '[': return pfVk::leftBracket;
        case '\\': return pfVk::backslash;
        case ']': return pfVk::rightBracket;
        case '\'': return pfVk::quote;
        // Keys whose character matches none of the above fall back to their position.
        default: return virtualKeyOfScancode(scancode);
    }
}

bool pfIsKeyPhysicallyDown(uint32_t code) {
    // SDL keeps the modifier state in step with the keyboard, and brings it up to date when
    // the window gets the focus back.
    if (int bits = modifierBitsOf(code)) return (SDL_GetModState() & bits) != 0;
    // Codes outside one byte name no key.
    if (code == 0 || code > 0xFF) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Linear in the number of scancodes; a code is down when any held key maps to it, so either
    // Enter key holds returnKey.
    for (int scancode = 0; scancode < count; ++scancode) {
        if (!state[scancode]) continue;
        SDL_Keycode keycode = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
        // Uses the layout's current keycode, so the answer matches what an event for the same key
        // would have carried.
        if (pfVirtualKeyOfSdlKey(keycode, scancode) == code) return true;
    }
    return false;
}
