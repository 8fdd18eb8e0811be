#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"

// The PC's own system services: the quit request both thread loops poll.
class elSystemPC {
public:
    virtual void requestQuit() = 0;
    virtual ~elSystemPC() = default;
};

// The engine's view of the user's facts (language, name, date and time).
class elSystem : public elSingleton<elSystem> {
public:
    virtual ~elSystem() = default;

    virtual int32_t getLanguage() = 0;
    virtual void setLanguage(int32_t code) = 0;
    virtual const char16_t* getUserName() = 0;
    virtual const char16_t* getUserName2() = 0;
    // UTC: year, month - 1, day - 1.
    virtual void getDate(int32_t& year, int32_t& month, int32_t& day) = 0;
    // UTC: hour, minute, second.
    virtual void getTime(int32_t& hour, int32_t& minute, int32_t& second) = 0;
    // UTC in 100-nanosecond intervals since 1 January 1601.
    virtual uint64_t getFileTime() = 0;
    virtual elSystemPC* getPCSystem() { return nullptr; }
};

// System language codes.
namespace elLanguageCode {
constexpr int32_t other = 0;
constexpr int32_t french = 1;
constexpr int32_t german = 2;
constexpr int32_t italian = 3;
constexpr int32_t spanish = 4;
constexpr int32_t japanese = 5;
constexpr int32_t dutch = 6;
constexpr int32_t chinese = 7;
constexpr int32_t chineseTraditional = 8;
constexpr int32_t korean = 9;
constexpr int32_t portuguese = 10;
constexpr int32_t russian = 11;
constexpr int32_t polish = 13;
constexpr int32_t swedish = 14;
constexpr int32_t finnish = 15;
constexpr int32_t norwegian = 16;
constexpr int32_t arabic = 17;
constexpr int32_t notRead = 19;
}  // namespace elLanguageCode
