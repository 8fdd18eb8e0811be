/*
 * Converts between UTF-8 and UTF-16 one code point at a time: decodeUtf8 checks each UTF-8
 * sequence, and the two converters split or join surrogate pairs around it. Malformed input never
 * stops a conversion; it becomes U+FFFD and decoding goes on.
 */
#include "platform/kernel/pfText.h"

#include <cstdint>

namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at i, advancing i; malformed input gives U+FFFD and skips one byte.
char32_t decodeUtf8(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1; cp = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2; cp = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3; cp = lead & 0x07; minimum = 0x10000;
    } else {
        ++i;
        return replacement;
    }
    // The continuation bytes i+1 to i+extra must lie inside the string; a sequence cut short by
    // the end skips only its lead, and each stray continuation byte after it then yields its own
    // U+FFFD.
    if (i + extra >= s.size()) {
        ++i;
        return replacement;
    }
    for (int k = 1; k <= extra; ++k) {
        uint8_t next = byte(i + k);
        // A bad continuation byte consumes only the lead, so that byte is decoded again as a
        // possible lead: E2 41 gives U+FFFD then 'A'.
        if ((next & 0xC0) != 0x80) {
            ++i;
            return replacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += extra + 1;
    // Overlong forms, values past U+10FFFF and surrogates are rejected after the whole sequence is
    // consumed, so C0 80 gives one U+FFFD, not two.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return replacement;
    return cp;
}

}  // namespace

std::u16string pfUtf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each decoded sequence yields no more UTF-16 units than it has bytes (4 bytes give 2 units),
    // so the output never outgrows this reservation.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = decodeUtf8(utf8, i);
        // U+1F600: minus 0x10000 is 0xF600; the high unit is 0xD800 + 0x3D = 0xD83D and the low
        // unit is 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string pfUtf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // Only a lower bound: characters outside ASCII take two to four bytes each, so the string may
    // grow.
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate counts only when a low one follows; a lone surrogate of either kind
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = replacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}
