/*
 * Builds the process's system object, which reads the user's name and a language code once at
 * construction and reads the clock afresh on each date or time query. create constructs it only
 * while elSystem reports no instance; the constructor fills both name fields with the same
 * truncated text and maps the platform's default language id to an engine language code.
 */
#include "engine/core/wsSystem.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/kernel/pfTime.h"
#include "platform/kernel/pfUser.h"

void wsSystem::create() {
    // If the allocation fails, no system object is made and nothing is reported.
    if (!elSystem::getInstance()) new (std::nothrow) wsSystem();
}

wsSystem::wsSystem() {
    readUserName();
    languageCode_ = languageCodeFor(pfUserDefaultLanguageId());
}

// Asks for the display name in a 256-unit stack buffer and retries in a heap buffer of units units
// when told there is more data. Any other failure falls back to the account name, and if every
// attempt fails the placeholder literal is kept.
void wsSystem::readUserName() {
    constexpr uint32_t kBufferUnits = 256;
    char16_t buffer[kBufferUnits];
    std::unique_ptr<char16_t[]> larger;
    const char16_t* name = u"Username";

    uint32_t units = kBufferUnits;
    pfUserNameResult result = pfGetUserName(pfUserNameKind::display, buffer, units);
    if (result == pfUserNameResult::ok) {
        name = buffer;
    } else if (result == pfUserNameResult::moreData) {
        larger.reset(new (std::nothrow) char16_t[units]);
        if (larger &&
            pfGetUserName(pfUserNameKind::display, larger.get(), units) == pfUserNameResult::ok)
            name = larger.get();
    } else {
        // units was passed to the first call, so the buffer's capacity is restored before the
        // retry.
        units = kBufferUnits;
        if (pfGetUserName(pfUserNameKind::account, buffer, units) == pfUserNameResult::ok)
            name = buffer;
    }

    size_t length = 0;
    while (name[length] && length < kUserNameUnits - 1) ++length;
    std::copy(name, name + length, userName_);
    std::copy(name, name + length, userName2_);
    userName_[length] = 0;
    userName2_[length] = 0;
}

int32_t wsSystem::languageCodeFor(uint16_t languageId) {
    // The low 10 bits give the primary language and the rest the sublanguage: 0x0C0A splits into
    // 0x00A and 3.
    auto primary = static_cast<pfLanguage>(languageId & 0x3FF);
    uint16_t sublanguage = languageId >> 10;
    switch (primary) {
        case pfLanguage::french: return elLanguageCode::french;
        case pfLanguage::german: return elLanguageCode::german;
        case pfLanguage::italian: return elLanguageCode::italian;
        case pfLanguage::spanish: return elLanguageCode::spanish;
        case pfLanguage::japanese: return elLanguageCode::japanese;
        case pfLanguage::dutch: return elLanguageCode::dutch;
        case pfLanguage::chinese:
            return sublanguage == pfSublanguageTaiwan ? elLanguageCode::chineseTraditional
                                                      : elLanguageCode::chinese;
        case pfLanguage::korean: return elLanguageCode::korean;
        case pfLanguage::portuguese: return elLanguageCode::portuguese;
        case pfLanguage::russian: return elLanguageCode::russian;
        case pfLanguage::polish: return elLanguageCode::polish;
        case pfLanguage::swedish: return elLanguageCode::swedish;
        case pfLanguage::finnish: return elLanguageCode::finnish;
        case pfLanguage::norwegian: return elLanguageCode::norwegian;
        case pfLanguage::arabic: return elLanguageCode::arabic;
        default: return elLanguageCode::other;
    }
}

void wsSystem::getDate(int32_t& year, int32_t& month, int32_t& day) {
    pfSystemTime now;
    pfGetSystemTime(now);
    year = now.year;
    // Month and day become zero-based: a platform month of 3 yields 2. The year passes through
    // unchanged.
    month = now.month - 1;
    day = now.day - 1;
}

void wsSystem::getTime(int32_t& hour, int32_t& minute, int32_t& second) {
    pfSystemTime now;
    pfGetSystemTime(now);
    hour = now.hour;
    minute = now.minute;
    second = now.second;
}

uint64_t wsSystem::getFileTime() { return pfGetSystemFileTime(); }
