#pragma once

#include <string>
#include <string_view>

// UTF-8 to UTF-16 for texts that come from the system (user names). Malformed bytes become
// U+FFFD, so a broken passwd entry still gives a printable name.
std::u16string pfUtf8ToUtf16(std::string_view utf8);
std::string pfUtf16ToUtf8(std::u16string_view utf16);
