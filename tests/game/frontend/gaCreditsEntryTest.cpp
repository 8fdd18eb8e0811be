#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/frontend/gaCreditsEntry.h"

namespace {

TEST(CreditsEntries, HeadingsNamesAndLogosInTheirPlaces) {
    const gaCreditsEntry* entries = gaCreditsEntry::kEntries;
    EXPECT_STREQ(entries[0].key, "CreditsDR");
    EXPECT_EQ(entries[0].extraSpacing, 40.0f);
    EXPECT_STREQ(entries[46].key, "CreditsLineLocalisation");
    EXPECT_EQ(entries[47].extraSpacing, 80.0f);
    EXPECT_EQ(entries[48].extraSpacing, 250.0f);
    EXPECT_EQ(entries[50].extraSpacing, 180.0f);
    for (int32_t i = 0; i < gaCreditsEntry::kCount; ++i) {
        const gaCreditsEntry& e = entries[i];
        if (e.style == gaCreditsEntry::kLogo) {
            EXPECT_TRUE(i == 49 || i == 51) << i;
            EXPECT_TRUE(e.isKey);
        }
        // A key entry names its key; a literal one has no key (and may be an empty line).
        EXPECT_EQ(e.isKey, e.key[0] != '\0') << i;
        if (e.isKey) {
            EXPECT_EQ(e.text[0], u'\0') << i;
        }
    }
    EXPECT_FALSE(entries[52].isKey);
    EXPECT_EQ(entries[52].style, gaCreditsEntry::kHeading);
}

// The credits name no one who does not exist: besides the project's own line, every name line
// is software or data the game ships or is built with, followed by its licence.
TEST(CreditsEntries, NameWhatTheGameUsesEachWithItsLicence) {
    EXPECT_EQ(std::u16string(gaCreditsEntry::kEntries[2].text), u"The Kestavo project");
    const char16_t* const credited[] = {
        u"SDL2 - zlib licence",
        u"Lua 5.1 - MIT licence",
        u"Bullet Physics - zlib licence",
        u"zlib - zlib licence",
        u"libogg - BSD 3-clause licence",
        u"libvorbis - BSD 3-clause licence",
        u"FreeType - FreeType licence",
        u"DejaVu fonts - Bitstream Vera licence",
        u"Mesa - MIT licence",
    };
    for (const char16_t* line : credited) {
        int32_t found = 0;
        for (const gaCreditsEntry& e : gaCreditsEntry::kEntries) {
            if (!e.isKey && std::u16string(e.text) == line) ++found;
        }
        EXPECT_EQ(found, 1) << std::string(line, line + std::char_traits<char16_t>::length(line));
    }
    for (int32_t i = 0; i < gaCreditsEntry::kCount; ++i) {
        const gaCreditsEntry& e = gaCreditsEntry::kEntries[i];
        if (e.isKey || e.style != gaCreditsEntry::kName || e.text[0] == u'\0') continue;
        // The project's own lines: under the game's heading, and under the texts'.
        if (i == 2 || i == 3 || i == 47) continue;
        const std::u16string text = e.text;
        const size_t dash = text.find(u" - ");
        EXPECT_TRUE(dash != std::u16string::npos &&
                    (text.find(u"licence", dash) != std::u16string::npos ||
                     text.find(u"GPL", dash) != std::u16string::npos))
            << i;
    }
}

}  // namespace
