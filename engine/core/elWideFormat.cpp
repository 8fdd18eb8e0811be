/*
 * Walks the wide format string once. Plain units and "%%" go straight into an Output that clips to
 * the buffer. For each conversion, the flags, width and precision are gathered into a narrow
 * format, and the matching elWideArg is either copied as wide text or formatted by formatString
 * and widened unit by unit. Arguments are taken in order, one per conversion, and finish
 * terminates the result whatever was dropped.
 */
#include "engine/core/elWideFormat.h"

#include <cstdint>
#include <cstring>

#include "engine/core/elFormat.h"

namespace {

// Bounds the narrow copy of one conversion's spec, so an overlong run of flags and digits is cut
// instead of running past narrowFormat.
constexpr uint32_t kNarrowLimit = 255;

bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isLengthModifier(char16_t c) {
    return c == u'l' || c == u'h' || c == u'L' || c == u'q' || c == u'j' || c == u'z' ||
           c == u't';
}

// Writes units while there is room, keeping the last unit for the terminator.
class Output {
public:
    Output(char16_t* destination, uint32_t units) : destination_(destination), units_(units) {}

    void put(char16_t c) {
        // Units past capacity - 1 are dropped and used_ stops growing, so finish later writes the
        // terminator right after the last kept unit.
        if (used_ + 1 < units_) destination_[used_++] = c;
    }
    // The last unit of the capacity is always 0 as well.
    void finish() {
        destination_[used_] = 0;
        destination_[units_ - 1] = 0;
    }

private:
    char16_t* destination_;
    uint32_t units_;
    uint32_t used_ = 0;
};

}  // namespace

int32_t elWideArg::integerValue() const {
    if (kind_ != real) return integer_;
    // NaN fails both comparisons, so it lands here and gives 0, while values below the range give
    // INT32_MIN. For example, -3.9 gives -3 and 3e10 gives INT32_MAX.
    if (!(real_ > INT32_MIN - 1.0)) return real_ != real_ ? 0 : INT32_MIN;
    if (!(real_ < INT32_MAX + 1.0)) return INT32_MAX;
    return static_cast<int32_t>(real_);
}

char16_t* wideFormat(char16_t* destination, uint32_t capacityBytes, const char16_t* format,
                     std::initializer_list<elWideArg> arguments) {
    const uint32_t units = capacityBytes / 2;
    // With no unit at all there is not even room for a terminator, so destination is returned
    // untouched.
    if (units == 0) return destination;
    Output out(destination, units);
    const elWideArg* next = arguments.begin();
    const elWideArg* const last = arguments.end();

    const char16_t* p = format;
    while (*p != 0) {
        if (*p != u'%') {
            out.put(*p++);
            continue;
        }
        if (p[1] == u'%') {
            out.put(u'%');
            p += 2;
            continue;
        }
        // The narrow conversion: flags, width and precision up to the conversion letter;
        // length modifiers are dropped, since every argument is passed at its own size.
        char narrowFormat[kNarrowLimit + 1];
        uint32_t narrowLength = 0;
        narrowFormat[narrowLength++] = '%';
        uint32_t width = 0;
        bool inPrecision = false;
        bool valid = true;
        ++p;
        // Stops at the first letter that is not a length modifier, so "%-08.3lld" collects "-08.3"
        // and ends at 'd'.
        while (*p != 0 && (!isLetter(*p) || isLengthModifier(*p))) {
            const char16_t c = *p++;
            if (isLengthModifier(c)) continue;
            if (c >= u'0' && c <= u'9') {
                // Only digits before a '.' count toward the width, which stops growing after six
                // digits.
                if (!inPrecision && width < 100000) width = width * 10 + (c - u'0');
            } else if (c == u'.') {
                inPrecision = true;
            } else if (c != u'-' && c != u'+' && c != u' ' && c != u'#') {
                valid = false;  // '*' would read an argument of its own
            }
            // Room stays for the letter and the terminator.
            if (narrowLength + 1 < kNarrowLimit) narrowFormat[narrowLength++] = static_cast<char>(c);
        }
        if (*p == 0) break;
        const char16_t letter = *p++;
        // An argument is used up even when the conversion will be skipped, so later conversions
        // still line up with their own arguments.
        const elWideArg* argument = next != last ? next++ : nullptr;
        if (!valid || argument == nullptr) continue;

        if (letter == u's') {
            // Width is the only part of the spec used here: "%5s" with "ab" writes three spaces,
            // then "ab"; flags and precision have no effect.
            if (argument->kind() != elWideArg::text || argument->textValue() == nullptr) continue;
            const char16_t* text = argument->textValue();
            uint32_t length = 0;
            while (text[length] != 0 && length < width) ++length;
            for (uint32_t pad = length; pad < width; ++pad) out.put(u' ');
            for (; *text != 0; ++text) out.put(*text);
            continue;
        }
        const bool real = letter == u'e' || letter == u'E' || letter == u'f' || letter == u'g' ||
                          letter == u'G';
        const bool integer = letter == u'd' || letter == u'i' || letter == u'u' ||
                             letter == u'o' || letter == u'x' || letter == u'X' || letter == u'c';
        if ((!real && !integer) || argument->kind() == elWideArg::text) continue;
        narrowFormat[narrowLength++] = static_cast<char>(letter);
        narrowFormat[narrowLength] = 0;
        char narrow[512];
        // The unsigned conversions are handed an unsigned value, as the narrow formatter reads
        // them.
        const bool unsignedLetter =
            letter == u'u' || letter == u'o' || letter == u'x' || letter == u'X';
        int32_t written = 0;
        if (real) {
            written = formatString(narrow, sizeof narrow, narrowFormat, argument->realValue());
        } else if (unsignedLetter) {
            written = formatString(narrow, sizeof narrow, narrowFormat,
                                   static_cast<uint32_t>(argument->integerValue()));
        } else {
            written = formatString(narrow, sizeof narrow, narrowFormat, argument->integerValue());
        }
        if (written <= 0) continue;
        for (const char* c = narrow; *c != 0; ++c) {
            // The unsigned char cast turns bytes 0x80 to 0xFF into U+0080 to U+00FF instead of
            // sign-extending them.
            out.put(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        }
    }
    out.finish();
    return destination;
}
