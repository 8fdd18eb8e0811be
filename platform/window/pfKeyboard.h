#pragma once

#include <cstdint>

// Key codes 0-255 are the Windows virtual-key codes: the engine's key table, its key messages
// and every keyboard query use them.
namespace pfVk {

constexpr uint32_t back = 0x08;
constexpr uint32_t tab = 0x09;
constexpr uint32_t clear = 0x0C;
constexpr uint32_t returnKey = 0x0D;
// Either Shift, Ctrl or Alt: what key messages carry for a modifier.
constexpr uint32_t shift = 0x10;
constexpr uint32_t control = 0x11;
constexpr uint32_t menu = 0x12;
constexpr uint32_t pause = 0x13;
constexpr uint32_t capital = 0x14;
constexpr uint32_t escape = 0x1B;
constexpr uint32_t space = 0x20;
constexpr uint32_t prior = 0x21;
constexpr uint32_t next = 0x22;
constexpr uint32_t end = 0x23;
constexpr uint32_t home = 0x24;
constexpr uint32_t left = 0x25;
constexpr uint32_t up = 0x26;
constexpr uint32_t right = 0x27;
constexpr uint32_t down = 0x28;
constexpr uint32_t snapshot = 0x2C;
constexpr uint32_t insert = 0x2D;
constexpr uint32_t deleteKey = 0x2E;
constexpr uint32_t leftWin = 0x5B;
constexpr uint32_t rightWin = 0x5C;
constexpr uint32_t apps = 0x5D;
constexpr uint32_t multiply = 0x6A;
constexpr uint32_t add = 0x6B;
constexpr uint32_t separator = 0x6C;
constexpr uint32_t subtract = 0x6D;
constexpr uint32_t decimal = 0x6E;
constexpr uint32_t divide = 0x6F;
constexpr uint32_t f10 = 0x79;
constexpr uint32_t numLock = 0x90;
constexpr uint32_t scroll = 0x91;
// One side of a modifier: the key table holds these from the physical key state.
constexpr uint32_t leftShift = 0xA0;
constexpr uint32_t rightShift = 0xA1;
constexpr uint32_t leftControl = 0xA2;
constexpr uint32_t rightControl = 0xA3;
constexpr uint32_t leftMenu = 0xA4;
constexpr uint32_t rightMenu = 0xA5;
// Punctuation of a US layout.
constexpr uint32_t semicolon = 0xBA;
constexpr uint32_t plus = 0xBB;
constexpr uint32_t comma = 0xBC;
constexpr uint32_t minus = 0xBD;
constexpr uint32_t period = 0xBE;
constexpr uint32_t slash = 0xBF;
constexpr uint32_t grave = 0xC0;
constexpr uint32_t leftBracket = 0xDB;
constexpr uint32_t backslash = 0xDC;
constexpr uint32_t rightBracket = 0xDD;
constexpr uint32_t quote = 0xDE;
// The key beside left Shift on 102-key keyboards (< and > on many layouts).
constexpr uint32_t angleBracket = 0xE2;

// The digit keys of the main block (0-9).
constexpr uint32_t digit(uint32_t n) { return 0x30 + n; }
// The letters; c is 'A'-'Z'.
constexpr uint32_t letter(char c) { return static_cast<uint32_t>(c); }
// The digits of the numeric keypad (0-9).
constexpr uint32_t numpad(uint32_t n) { return 0x60 + n; }
// F1-F24 (n = 1-24).
constexpr uint32_t function(uint32_t n) { return 0x70 + n - 1; }

}  // namespace pfVk

// Whether the key is held right now, whichever window had the key messages: the state the
// window loop refreshes the six left and right modifiers from after each pump. Codes that
// name no key read as up. Window thread.
bool pfIsKeyPhysicallyDown(uint32_t code);
