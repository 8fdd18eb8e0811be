#pragma once

#include <cstdint>

// The virtual-key code of an SDL key (its keycode and scancode), 0 for keys without one.
// Letters and punctuation follow the keyboard layout, as virtual keys do; the digit row and
// every other key go by their position. Modifiers give their generic code (Shift, Ctrl, Alt).
uint32_t pfVirtualKeyOfSdlKey(int32_t keycode, int32_t scancode);
