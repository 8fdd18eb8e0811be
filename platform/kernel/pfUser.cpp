/*
 * Supplies the user's full or account name and a language id taken from the locale. Names come
 * from the passwd entry of the real user id unless a test override is set, and the override mutex
 * covers every read and write of it. Language ids pack one of this layer's primary languages with
 * a sublanguage, and only Chinese in Taiwan gets a non-zero sublanguage.
 */
#include "platform/kernel/pfUser.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/pfText.h"

namespace {

// Set as a whole; a kind left empty makes lookups of that kind fail even when the system has the
// name.
struct NameOverride {
    std::optional<std::string> display;
    std::optional<std::string> account;
};

std::mutex overrideMutex;
std::optional<NameOverride> nameOverride;

// Reads the passwd entry through the reentrant call into a buffer sized by sysconf, or 16384 bytes
// when the system reports no size.
std::optional<std::string> systemName(pfUserNameKind kind) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    // Both a failed call and a missing entry give no name.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    if (kind == pfUserNameKind::account) {
        if (!found->pw_name) return std::nullopt;
        return std::string(found->pw_name);
    }
    // The full name is the first comma-separated field of the comment field.
    if (!found->pw_gecos) return std::nullopt;
    // "Full Name,Room" yields "Full Name"; a field without a comma is taken whole.
    return std::string(found->pw_gecos, strcspn(found->pw_gecos, ","));
}

std::optional<std::string> lookUp(pfUserNameKind kind) {
    std::lock_guard<std::mutex> lock(overrideMutex);
    // While an override is set the system is never asked, even for a kind the override leaves
    // empty.
    if (nameOverride)
        return kind == pfUserNameKind::display ? nameOverride->display : nameOverride->account;
    return systemName(kind);
}

}  // namespace

pfUserNameResult pfGetUserName(pfUserNameKind kind, char16_t* buffer, uint32_t& units) {
    // An empty name (no full name in the passwd entry) is no name: the caller falls back.
    std::optional<std::string> name = lookUp(kind);
    if (!name || name->empty()) return pfUserNameResult::failed;
    std::u16string wide = pfUtf8ToUtf16(*name);
    // A null buffer serves as a size query. For "abc" the UTF-16 length is 3, so any capacity
    // below 4 returns moreData with units set to 4.
    if (!buffer || units < wide.size() + 1) {
        units = static_cast<uint32_t>(wide.size() + 1);
        return pfUserNameResult::moreData;
    }
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    // On success units excludes the terminator, one less than the capacity a size query asked for.
    units = static_cast<uint32_t>(wide.size());
    return pfUserNameResult::ok;
}

void pfOverrideUserNames(const char* displayUtf8, const char* accountUtf8) {
    std::lock_guard<std::mutex> lock(overrideMutex);
    NameOverride names;
    if (displayUtf8) names.display = displayUtf8;
    if (accountUtf8) names.account = accountUtf8;
    nameOverride = names;
}

void pfUseSystemUserNames() {
    std::lock_guard<std::mutex> lock(overrideMutex);
    nameOverride.reset();
}

uint16_t pfMakeLanguageId(pfLanguage primary, uint16_t sublanguage) {
    // Chinese (8) with sublanguage 1 gives 8 | 1 << 10 = 0x408; bits of the primary above the low
    // 10 are dropped.
    return static_cast<uint16_t>((static_cast<uint16_t>(primary) & 0x3FF) | (sublanguage << 10));
}

uint16_t pfLanguageIdFromLocale(const char* locale) {
    if (!locale) return pfMakeLanguageId(pfLanguage::other, 0);
    std::string name(locale);
    // Drops the codeset and modifier, so "zh_TW.UTF-8" yields language "zh" and territory "TW".
    std::string base = name.substr(0, name.find_first_of(".@"));  // "zh_TW" of "zh_TW.UTF-8"
    size_t underscore = base.find('_');
    std::string language = base.substr(0, underscore);
    std::string territory = underscore == std::string::npos ? "" : base.substr(underscore + 1);

    struct Row {
        const char* code;
        pfLanguage language;
    };
    // Codes compare exactly and case-sensitively, so "EN" maps to other; three Norwegian codes
    // share one language.
    static const Row rows[] = {
        {"en", pfLanguage::english},   {"fr", pfLanguage::french},
        {"de", pfLanguage::german},    {"it", pfLanguage::italian},
        {"es", pfLanguage::spanish},   {"ja", pfLanguage::japanese},
        {"nl", pfLanguage::dutch},     {"zh", pfLanguage::chinese},
        {"ko", pfLanguage::korean},    {"pt", pfLanguage::portuguese},
        {"ru", pfLanguage::russian},   {"pl", pfLanguage::polish},
        {"sv", pfLanguage::swedish},   {"fi", pfLanguage::finnish},
        {"nb", pfLanguage::norwegian}, {"nn", pfLanguage::norwegian},
        {"no", pfLanguage::norwegian}, {"ar", pfLanguage::arabic},
    };
    for (const Row& row : rows) {
        if (language == row.code) {
            uint16_t sub = 0;
            // "zh_HK" or a bare "zh" keeps sublanguage 0.
            if (row.language == pfLanguage::chinese && territory == "TW") sub = pfSublanguageTaiwan;
            return pfMakeLanguageId(row.language, sub);
        }
    }
    return pfMakeLanguageId(pfLanguage::other, 0);
}

uint16_t pfUserDefaultLanguageId() {
    // The first non-empty variable decides even when it names no known language: LC_ALL=C yields
    // other without looking at LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        if (value && value[0]) return pfLanguageIdFromLocale(value);
    }
    return pfLanguageIdFromLocale(nullptr);
}
