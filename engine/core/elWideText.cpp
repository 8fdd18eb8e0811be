/*
 * Wide-text helpers that work on zero-terminated 16-bit buffers, bounding every read and write by
 * a buffer size that is either passed in or fixed by the constants at the top. Case mapping,
 * copying, the ellipsis and thousands formatting each edit or fill one buffer. replaceButtonCodes
 * shifts the text left over each escape, the two UTF converters write '?' for what they cannot
 * carry, and the line-break tests look characters up in two fixed tables.
 */
#include "engine/core/elWideText.h"

#include <algorithm>
#include <cstdio>

namespace {

// The ellipsis buffer is 256 bytes, so 128 units including the terminator.
constexpr uint32_t kEllipsisBufferUnits = 256 / 2;
constexpr uint32_t kThousandsUnits = 64;
constexpr uint32_t kButtonTextUnits = 256;

// Length of a text in a buffer of `units`, never reading past it.
uint32_t boundedLength(const char16_t* text, uint32_t units) {
    // Returns units when no terminator lies within the buffer; the callers then treat the buffer
    // as full.
    uint32_t length = 0;
    while (length < units && text[length] != 0) ++length;
    return length;
}

// A result of 0 means the character names no glyph, and replaceButtonCodes then leaves it as it
// is.
char16_t buttonGlyph(char16_t c) {
    switch (c) {
        case u'A': return 4;
        case u'B': return 12;
        case u'L': return 6;
        case u'R': return 1;
        case u'S': return 2;
        case u'X': return 5;
        case u'Y': return 3;
        case u'l': return 7;
        case u'm': return 11;
        case u'n': return 9;
        case u'r': return 8;
        case u's': return 19;
        case u'u': return 14;
        default: return 0;
    }
}

constexpr char16_t kNoLineEnd[] = {0x0028, 0x005B, 0x00AB, 0x2014, 0x2018, 0x201C, 0x2025, 0x2026,
                                   0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018,
                                   0x301D, 0x3033, 0x3034, 0x3035, 0x304B, 0x3058, 0x3093, 0x5B57,
                                   0x6F22, 0xFF08, 0xFF09, 0xFF5B, 0xFF5F};

constexpr char16_t kNoLineStart[] = {
    0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x00BB, 0x2010, 0x2013,
    0x2019, 0x201D, 0x203C, 0x2047, 0x2048, 0x2049, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B,
    0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301C, 0x301F, 0x303B, 0x3041, 0x3043,
    0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x30A0,
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5,
    0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF5D, 0xFF60};

template <size_t N>
bool listed(const char16_t (&list)[N], char16_t c) {
    return std::find(list, list + N, c) != list + N;
}

}  // namespace

void wideToUpper(char16_t* text) {
    for (; *text != 0; ++text) {
        const char16_t c = *text;
        // Each listed code moves down by 0x20, as 'q' (0x71) becomes 'Q' (0x51); apart from 0x9C,
        // every other unit is left as it is.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xE2) || (c >= 0xE4 && c <= 0xEF) ||
            (c >= 0xF1 && c <= 0xF4) || c == 0xF6 || (c >= 0xF8 && c <= 0xFC)) {
            *text = static_cast<char16_t>(c - 0x20);
        } else if (c == 0x9C) {
            *text = 0x8C;
        }
    }
}

void wideCopy(const char16_t* source, char16_t* destination, uint32_t capacityBytes) {
    const uint32_t units = capacityBytes / 2;
    // A destination of under 2 bytes gets nothing, not even a terminator.
    if (units == 0) return;
    uint32_t i = 0;
    // i stops at units - 1 at most, so the terminator always has a slot.
    for (; i + 1 < units && source[i] != 0; ++i) destination[i] = source[i];
    destination[i] = 0;
}

void wideAppendEllipsis(char16_t* text) {
    uint32_t length = boundedLength(text, kEllipsisBufferUnits);
    if (length >= kEllipsisBufferUnits) return;
    // A text of 126 units gets one dot at 126 and the terminator at 127; one of 125 gets two dots,
    // and one of 124 or less gets all three.
    for (int dot = 0; dot < 3 && length + 1 < kEllipsisBufferUnits; ++dot) text[length++] = u'.';
    text[length] = 0;
}

void wideFormatThousands(int32_t value, char16_t* destination) {
    char digits[16];
    // A 32-bit value takes at most 11 characters with its sign, so 16 bytes always hold it.
    const int length = std::snprintf(digits, sizeof digits, "%d", value);
    const int sign = value < 0 ? 1 : 0;
    uint32_t out = 0;
    for (int i = 0; i < length && out + 1 < kThousandsUnits; ++i) {
        // A comma before each group of three digits counted from the right, after the sign.
        if (i > sign && (length - i) % 3 == 0) destination[out++] = u',';
        destination[out++] = static_cast<char16_t>(digits[i]);
    }
    destination[out] = 0;
}

void replaceButtonCodes(char16_t* text) { replaceButtonCodes(text, kButtonTextUnits); }

void replaceButtonCodes(char16_t* text, uint32_t capacity) {
    uint32_t length = boundedLength(text, capacity);
    uint32_t at = 0;
    while (at < length) {
        if (text[at] != kButtonEscape) {
            ++at;
            continue;
        }
        // Remove the escape; the character that moves into its place may become a glyph. When it
        // is itself an escape, the next round removes it too.
        std::copy(text + at + 1, text + length, text + at);
        --length;
        if (length < capacity) text[length] = 0;
        // A trailing escape leaves nothing at that position, so it is simply removed. A following
        // character without a glyph stays and is checked again as an ordinary unit on the next
        // round.
        const char16_t glyph = at < length ? buttonGlyph(text[at]) : 0;
        if (glyph != 0) text[at++] = glyph;
    }
}

void wideToUtf8(const std::u16string& text, char* destination, size_t capacity) {
    if (capacity == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, and i skips past the low unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        char bytes[4];
        size_t n = 0;
        if (c < 0x80) {
            bytes[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[n++] = static_cast<char>(0xC0 | c >> 6);
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[n++] = static_cast<char>(0xE0 | c >> 12);
            bytes[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[n++] = static_cast<char>(0xF0 | c >> 18);
            bytes[n++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        // A character whose bytes would leave no room for the terminator ends the output, so no
        // character is ever cut in half.
        if (out + n >= capacity) break;
        for (size_t b = 0; b < n; ++b) destination[out++] = bytes[b];
    }
    destination[out] = 0;
}

std::u16string utf8ToWide(const char* text, size_t length) {
    std::u16string wide;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t end = 0;
    while (end < length && bytes[end] != 0) ++end;
    size_t i = 0;
    while (i < end) {
        const uint32_t lead = bytes[i];
        // Sequence length, and the smallest code and the range of the second byte that keep it
        // well formed.
        size_t n = 1;
        uint32_t c = lead;
        uint32_t low = 0x80, high = 0xBF;
        // These bounds reject overlong forms (E0 or F0 with a small second byte), encoded
        // surrogates (ED above 9F) and codes past U+10FFFF (F4 above 8F).
        if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else if (lead >= 0x80) {
            // Continuation bytes, C0, C1 and F5 to FF cannot start a sequence.
            n = 0;
        }
        bool wellFormed = n > 0 && i + n <= end;
        for (size_t k = 1; wellFormed && k < n; ++k) {
            const uint32_t b = bytes[i + k];
            const bool inRange = k == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
            if (!inRange) wellFormed = false;
            c = c << 6 | (b & 0x3F);
        }
        if (!wellFormed) {
            wide += u'?';
            // Only the bad lead byte is consumed, so "E2 82" at the end of the text gives two '?',
            // one for each byte.
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            // U+1F600 becomes 0xF600 after the subtraction, giving D83D and then DE00.
            wide += static_cast<char16_t>(0xD800 + (c >> 10));
            wide += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            wide += static_cast<char16_t>(c);
        }
        i += n;
    }
    return wide;
}

bool mayEndLine(char16_t c) { return !listed(kNoLineEnd, c); }

bool mayStartLine(char16_t c) {
    if (c >= u'0' && c <= u'9') return false;
    if (c >= 0x31F0 && c <= 0x31FF) return false;
    return !listed(kNoLineStart, c);
}
