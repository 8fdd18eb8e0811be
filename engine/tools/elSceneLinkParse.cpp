/*
 * Splits live-edit argument text into words and numbers: findWord locates a word after the
 * separators, parseNumber copies it into a bounded buffer and hands it to a strict reader, and the
 * vector and matrix parsers chain single-float parses, each starting where the previous one
 * stopped.
 */
#include "engine/tools/elSceneLinkParse.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool isSeparator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

// The word's start and length after the separators; false when there is none.
bool findWord(const char* text, size_t& skipped, size_t& length) {
    if (!text) return false;
    skipped = skipSeparators(text);
    const char* word = text + skipped;
    // Only a space ends a word, so tabs and commas inside it stay part of it; with no space the
    // word runs to the terminator.
    const char* end = std::strchr(word, ' ');
    length = end ? size_t(end - word) : std::strlen(word);
    return length > 0;
}

// A number word parsed by read, which answers false for a word that holds no usable number.
template <typename T, typename Read>
size_t parseNumber(T& out, const char* text, Read read) {
    size_t skipped = 0, length = 0;
    if (!findWord(text, skipped, length)) return 0;
    // No number of the protocol is this long; a longer word is no number.
    char word[64];
    if (length >= sizeof word) return 0;
    std::memcpy(word, text + skipped, length);
    word[length] = '\0';
    T value;
    if (!read(word, value)) return 0;
    // Written only after a successful read.
    out = value;
    return skipped + length;
}

bool readInt(const char* word, int32_t& value) {
    char* end = nullptr;
    // Cleared first so that ERANGE can only come from this call.
    errno = 0;
    const long long parsed = std::strtoll(word, &end, 10);
    // Read as 64-bit and then range-checked: "3000000000" fits a long long but exceeds INT32_MAX,
    // so it is refused.
    if (end == word || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = int32_t(parsed);
    return true;
}

bool readFloat(const char* word, float& value) {
    char* end = nullptr;
    const float parsed = std::strtof(word, &end);
    // A float overflow such as "1e40" gives infinity and is refused.
    if (end == word || !std::isfinite(parsed)) return false;
    // Decimal numbers only: hexadecimal, infinities and NaNs are no numbers here.
    for (const char* c = word; c != end; ++c) {
        if (!std::strchr("+-.0123456789eE", *c)) return false;
    }
    value = parsed;
    return true;
}

}  // namespace

size_t skipSeparators(const char* text) {
    size_t n = 0;
    while (text && isSeparator(text[n])) ++n;
    return n;
}

size_t parseWord(char* out, size_t size, const char* text) {
    size_t skipped = 0, length = 0;
    if (!out || size == 0 || !findWord(text, skipped, length)) return 0;
    // For example, size 8 and a 10-character word keep 7 characters, while the return still covers
    // all 10, so the caller skips the whole word.
    const size_t kept = length < size ? length : size - 1;
    std::memcpy(out, text + skipped, kept);
    out[kept] = '\0';
    return skipped + length;
}

size_t parseInt(int32_t& out, const char* text) { return parseNumber(out, text, readInt); }

size_t parseBool(uint8_t& out, const char* text) {
    int32_t value = 0;
    const size_t consumed = parseInt(value, text);
    // When the parse fails, value stays 0.
    out = value > 0;
    return consumed;
}

size_t parseFloat(float& out, const char* text) { return parseNumber(out, text, readFloat); }

namespace {

size_t parseFloats(float* out, int count, const char* text) {
    size_t consumed = 0;
    // A missing float adds 0, so the next parse starts at the same place: on "1 x 3", out[0] gets
    // 1, and the next two parses both fail on "x".
    for (int i = 0; i < count; ++i) consumed += parseFloat(out[i], text + consumed);
    return consumed;
}

}  // namespace

size_t parseVec3(elVec3& out, const char* text) {
    // Starts from the current components, so any component not found keeps its old value.
    float v[3] = {out.x, out.y, out.z};
    const size_t consumed = parseFloats(v, 3, text);
    out = elVec3(v[0], v[1], v[2]);
    return consumed;
}

size_t parseVec4(elVec4& out, const char* text) {
    float v[4] = {out.x, out.y, out.z, out.w};
    const size_t consumed = parseFloats(v, 4, text);
    out = elVec4(v[0], v[1], v[2], v[3]);
    return consumed;
}

size_t parseMatrix(elMatrix34& out, const char* text) {
    size_t consumed = 0;
    // Rows are filled in order, each continuing where the previous one stopped.
    for (elVec3& row : out.rows) consumed += parseVec3(row, text + consumed);
    return consumed;
}
