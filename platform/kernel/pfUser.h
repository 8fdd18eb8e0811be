#pragma once

#include <cstdint>

enum class pfUserNameKind {
    display,  // the user's full name
    account,  // the account name
};

enum class pfUserNameResult { ok, moreData, failed };

// Writes the user's name as zero-terminated UTF-16 into buffer (capacity in units).
// ok: units is the length without the terminator. moreData: the buffer is too small and units
// is the capacity needed. failed: the system has no such name, or it is empty.
pfUserNameResult pfGetUserName(pfUserNameKind kind, char16_t* buffer, uint32_t& units);

// Test hook: replaces the system's names; a null text makes that kind fail. Cleared by
// pfUseSystemUserNames.
void pfOverrideUserNames(const char* displayUtf8, const char* accountUtf8);
void pfUseSystemUserNames();

// Primary languages the system can report. The values are this layer's own.
enum class pfLanguage : uint16_t {
    other = 0,
    english,
    french,
    german,
    italian,
    spanish,
    japanese,
    dutch,
    chinese,
    korean,
    portuguese,
    russian,
    polish,
    swedish,
    finnish,
    norwegian,
    arabic,
};

// Sublanguage of Chinese written in traditional characters in Taiwan.
constexpr uint16_t pfSublanguageTaiwan = 1;

// A language id: the primary language in the low 10 bits, the sublanguage in bits 10-15.
uint16_t pfMakeLanguageId(pfLanguage primary, uint16_t sublanguage);

// The user's default language id, from the locale (LC_ALL, else LC_MESSAGES, else LANG).
uint16_t pfUserDefaultLanguageId();
// The same mapping for one locale name such as "zh_TW.UTF-8".
uint16_t pfLanguageIdFromLocale(const char* locale);
