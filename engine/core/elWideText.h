#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Helpers for the 16-bit wide texts of the interface. Buffer sizes are those the interface code
// passes; every helper stays inside its buffer and terminates what it writes.

// Upper-cases a-z and the accented letters of the interface's fonts in place.
void wideToUpper(char16_t* text);

// Copies at most capacityBytes / 2 - 1 units and terminates; nothing when there is no room.
void wideCopy(const char16_t* source, char16_t* destination, uint32_t capacityBytes);

// Appends as much of "..." as a text in a 256-byte buffer has room for.
void wideAppendEllipsis(char16_t* text);

// The value in decimal with a comma before every group of three digits (1,000 and up), into a
// 64-unit buffer. The separator is a comma in every language.
void wideFormatThousands(int32_t value, char16_t* destination);

// Replaces pad-button escapes in a text in a 256-unit buffer: each '@' is removed, and the
// character after it becomes its button glyph code when it names one (A B L R S X Y l m n r s u).
void replaceButtonCodes(char16_t* text);
// The same for a text in a buffer of capacity units.
void replaceButtonCodes(char16_t* text, uint32_t capacity);

// The text as UTF-8 in a buffer of capacity bytes, cut before the first character that does not
// fit and terminated; a surrogate without its partner becomes '?'. Nothing for capacity 0.
void wideToUtf8(const std::u16string& text, char* destination, size_t capacity);
// At most length bytes of UTF-8 (fewer when a zero comes first) as 16-bit units, characters past
// the 16-bit range as surrogate pairs. Every byte that does not start a well-formed sequence
// (overlong, a surrogate, past U+10FFFF, cut short) becomes one '?'.
std::u16string utf8ToWide(const char* text, size_t length);

// Line breaking of East Asian text: false for characters a line may not end with (opening
// brackets and the like) or may not start with (closing punctuation, small kana, digits).
bool mayEndLine(char16_t c);
bool mayStartLine(char16_t c);

inline constexpr char16_t kButtonEscape = u'@';
