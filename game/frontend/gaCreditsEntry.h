#pragma once

#include <cstdint>

// One line of the credits: a heading or a name (a string-table key or a literal text) or a logo
// (an item of the "FE/Credits" texture set), with the space left below it.
struct gaCreditsEntry {
    static constexpr int32_t kCount = 53;
    // Styles; the text styles are also the font size class.
    static constexpr int32_t kHeading = 9;
    static constexpr int32_t kName = 10;
    static constexpr int32_t kLogo = 11;

    char16_t text[64];  // used when isKey is false
    char key[64];       // the string-table key, or the logo's item name
    bool isKey;
    int32_t style;
    float extraSpacing;  // in UI-scale units

    // The credits in screen order.
    static const gaCreditsEntry kEntries[kCount];
};
