#pragma once

#include <cstdint>
#include <initializer_list>

// One argument of wideFormat: an integer, a real number or a wide text. Arguments carry their
// kind, so a format string from the localised texts can never make the formatter read an
// argument as something it is not.
class elWideArg {
public:
    enum Kind : uint8_t { integer, real, text };

    elWideArg(int32_t value) : kind_(integer), integer_(value) {}
    elWideArg(uint32_t value) : kind_(integer), integer_(static_cast<int32_t>(value)) {}
    elWideArg(double value) : kind_(real), real_(value) {}
    elWideArg(const char16_t* value) : kind_(text), text_(value) {}

    Kind kind() const { return kind_; }
    // A real number is cut toward zero and held within the 32-bit range (NaN gives 0): a
    // localised format may ask for an integer where the code passes a real.
    int32_t integerValue() const;
    double realValue() const { return kind_ == real ? real_ : integer_; }
    const char16_t* textValue() const { return text_; }

private:
    Kind kind_;
    union {
        int32_t integer_;
        double real_;
        const char16_t* text_;
    };
};

// Formats into destination (capacityBytes bytes) and returns it. Ordinary units are copied and
// "%%" gives '%'. "%s" and "%ls" take a wide text, padded with leading spaces to a width given
// as digits ("%8s"). Every other conversion is formatted by the narrow formatter and widened:
// e, E, f, g and G from a real number, d, i, u, o, x, X and c from an integer (a number of the
// other kind is converted). A conversion whose argument is missing or is not of its kind, and a
// conversion the formatter does not take (such as %n, %p or a '*' width), writes nothing.
// Output stops at capacityBytes / 2 - 1 units and is terminated.
char16_t* wideFormat(char16_t* destination, uint32_t capacityBytes, const char16_t* format,
                     std::initializer_list<elWideArg> arguments);

template <class... Args>
char16_t* wideFormat(char16_t* destination, uint32_t capacityBytes, const char16_t* format,
                     Args... arguments) {
    return wideFormat(destination, capacityBytes, format, {elWideArg(arguments)...});
}
