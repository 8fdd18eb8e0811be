#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"

// Argument parsers of the live-edit protocol, used by every scene-link listener on the text after
// the command word. Each returns the characters it consumed (0 when it found nothing), so the
// caller moves on by that much. Separators in front of a value are tab, LF, CR, space and comma;
// a value runs up to the next space, so a comma right after a value stays in that value's word.
// A parser that finds nothing leaves its output as it was.
//
// Numbers are read from the front of their word ("12abc" is 12, "1,2,3" is 1). A word that does
// not start with a number, or whose number does not fit (outside the 32-bit range, or a float
// that is not finite), counts as no value: nothing is consumed and nothing written, so a line of
// bad numbers changes nothing.

size_t skipSeparators(const char* text);
// The word, cut to size - 1 characters and terminated; consumed counts the separators and the
// whole word.
size_t parseWord(char* out, size_t size, const char* text);
size_t parseInt(int32_t& out, const char* text);
// out := the number > 0; a missing number counts as 0, so out becomes false.
size_t parseBool(uint8_t& out, const char* text);
size_t parseFloat(float& out, const char* text);
// Three, four and twelve floats in a row (the matrix: the three axis rows, then the
// translation); consumed is their sum, and each one found is written.
size_t parseVec3(elVec3& out, const char* text);
size_t parseVec4(elVec4& out, const char* text);
size_t parseMatrix(elMatrix34& out, const char* text);

// A word argument of up to 255 characters (a name of a link, factory, parameter or texture).
struct elLinkWord {
    char text[256];
    size_t consumed;
    explicit elLinkWord(const char* arguments)
        : consumed(parseWord(text, sizeof text, arguments)) {}
    explicit operator bool() const { return consumed != 0; }
};
