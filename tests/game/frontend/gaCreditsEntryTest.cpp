#include <gtest/gtest.h>

#include <cstring>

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
    int32_t names = 0;
    for (int32_t i = 0; i < gaCreditsEntry::kCount; ++i) {
        const gaCreditsEntry& e = entries[i];
        if (e.style == gaCreditsEntry::kLogo) {
            EXPECT_TRUE(i == 49 || i == 51) << i;
            EXPECT_TRUE(e.isKey);
        }
        if (!e.isKey && e.style == gaCreditsEntry::kName) ++names;
        // A text entry has text, a key entry a key.
        EXPECT_EQ(e.isKey, e.key[0] != '\0') << i;
        EXPECT_EQ(!e.isKey, e.text[0] != u'\0') << i;
    }
    EXPECT_EQ(names, 30);  // 29 people and one firm
    EXPECT_FALSE(entries[52].isKey);
    EXPECT_EQ(entries[52].style, gaCreditsEntry::kHeading);
}

}  // namespace
