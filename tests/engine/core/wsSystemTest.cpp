/*
 * Exercises wsSystem through platform hooks that override user names, the clock and the message
 * box. It covers the order in which names are looked up and how long ones are cut, the mapping
 * from locale to language code, date and time readings, a quit request that stays set, and the
 * caption and texts of errors. Each test that sets a hook undoes it, since the setting would
 * otherwise carry into later tests.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/elErrorText.h"
#include "engine/core/wsSystem.h"
#include "platform/kernel/pfMessageBox.h"
#include "platform/kernel/pfTime.h"
#include "platform/kernel/pfUser.h"
#include "tests/support/titledGame.h"

namespace {

struct NameCase {
    const char* display;
    const char* account;
    std::u16string expected;
};

// Names the case in test listings by its inputs rather than by its bytes (which hold pointers).
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << (c.display ? (*c.display ? "display" : "empty display") : "no display") << ", "
        << (c.account ? (*c.account ? "account" : "empty account") : "no account");
}

class wsSystemNames : public testing::TestWithParam<NameCase> {
protected:
    // Restores the real names after every case, so an override cannot reach the next case or test.
    void TearDown() override { pfUseSystemUserNames(); }
};

}  // namespace

// Both getters must agree. An empty display name counts as absent and falls through to the
// account, and when neither gives text the fixed "Username" is used.
TEST_P(wsSystemNames, DisplayNameThenAccountThenFallback) {
    pfOverrideUserNames(GetParam().display, GetParam().account);
    wsSystem system;
    EXPECT_EQ(std::u16string(system.getUserName()), GetParam().expected);
    EXPECT_EQ(std::u16string(system.getUserName2()), GetParam().expected);
}

// The last case checks that a multi-byte UTF-8 display name arrives as a single UTF-16 unit rather
// than as its separate bytes.
INSTANTIATE_TEST_SUITE_P(Names, wsSystemNames,
                         testing::Values(NameCase{"Ada Lovelace", "ada", u"Ada Lovelace"},
                                         NameCase{nullptr, "ada", u"ada"},
                                         NameCase{nullptr, nullptr, u"Username"},
                                         NameCase{"", "ada", u"ada"}, NameCase{"", "", u"Username"},
                                         NameCase{"\xC3\x89milie", nullptr, u"\u00C9milie"}));

TEST(wsSystem, LongNamesAreCutTo63Units) {
    std::string longName(300, 'n');
    pfOverrideUserNames(longName.c_str(), nullptr);
    wsSystem system;
    // The real names are restored before the checks, yet the getters still return the cut name,
    // which shows the names are copied when wsSystem is built.
    pfUseSystemUserNames();
    // The 300-unit name keeps only its first 63 units.
    EXPECT_EQ(std::u16string(system.getUserName()), std::u16string(63, u'n'));
    EXPECT_EQ(std::u16string(system.getUserName2()), std::u16string(63, u'n'));
}

TEST(wsSystem, LanguageCodesFromLocales) {
    struct Row {
        const char* locale;
        int32_t code;
    } rows[] = {
        {"fr_FR.UTF-8", 1}, {"de_DE", 2},  {"it_IT", 3},
        {"es_ES", 4},       {"ja_JP", 5},  {"nl_NL", 6},
        {"zh_CN.UTF-8", 7}, {"zh_HK", 7},  {"zh_TW.UTF-8", 8},
        {"ko_KR", 9},       {"pt_BR", 10}, {"ru_RU", 11},
        {"pl_PL", 13},      {"sv_SE", 14}, {"fi_FI", 15},
        {"nb_NO", 16},      {"nn_NO", 16}, {"ar_EG", 17},
        {"en_GB.UTF-8", 0}, {"C", 0},      {"", 0},
        {"tr_TR@euro", 0},
    };
    // Regional variants can share a code (zh_CN and zh_HK give 7, nb and nn give 16), and no row
    // gives 12. English, the C locale, an empty string and an unlisted language such as tr_TR@euro
    // all give 0.
    for (const Row& row : rows)
        EXPECT_EQ(wsSystem::languageCodeFor(pfLanguageIdFromLocale(row.locale)), row.code)
            << row.locale;
}

// Multiplying by 10,000,000 turns the Unix seconds into file-time ticks. getDate counts month and
// day from zero, while the year and the time of day keep their usual values.
TEST(wsSystem, DateOnFirstOfJanuaryIsZeroBased) {
    // 2025-01-01 13:14:15 UTC
    pfOverrideSystemFileTime(pfFileTimeOfUnixEpoch + 1735737255ull * 10000000ull);
    wsSystem system;
    int32_t year, month, day, hour, minute, second;
    system.getDate(year, month, day);
    system.getTime(hour, minute, second);
    uint64_t fileTime = system.getFileTime();
    // Setting the override back to zero right after the readings keeps the fixed time from
    // reaching other tests.
    pfOverrideSystemFileTime(0);
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(hour, 13);
    EXPECT_EQ(minute, 14);
    EXPECT_EQ(second, 15);
    EXPECT_EQ(fileTime, pfFileTimeOfUnixEpoch + 1735737255ull * 10000000ull);
}

TEST(wsSystem, QuitRequestIsSticky) {
    wsSystem system;
    // get() returns this instance while it exists. A second request leaves the flag set, as the
    // first did.
    EXPECT_EQ(wsSystem::get(), &system);
    EXPECT_FALSE(system.isQuitRequested());
    system.getPCSystem()->requestQuit();
    system.getPCSystem()->requestQuit();
    EXPECT_TRUE(system.isQuitRequested());
}

TEST(elErrorText, ErrorBoxTakesTheGameTitle) {
    useTitledGame();
    std::string caption;
    // The hook receives the message and the caption, and only the caption is kept.
    pfSetMessageBoxHook([&](const char*, const char* c) { caption = c; });
    testing::internal::CaptureStderr();
    showErrorBox("audio failed");
    // The captured error stream is discarded, so anything showErrorBox prints stays out of the
    // test log.
    testing::internal::GetCapturedStderr();
    pfSetMessageBoxHook({});
    // The hook and the game factory are cleared before the checks, so neither outlives this test.
    elGame::setFactory(nullptr);
    EXPECT_EQ(caption, "Kestavo");
    EXPECT_EQ(dxErrorText(pfResults::deviceNotReset), "D3DERR_DEVICENOTRESET");
    // Only non-emptiness is checked, since the wording of the text is not fixed here.
    EXPECT_FALSE(systemErrorText(2).empty());
}
