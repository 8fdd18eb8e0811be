/*
 * Checks gaVictoryPage::find over the victory campaign: for each level index, whether it reports a
 * page, and which texture set path and texture name it writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/gaVictoryPage.h"
#include "tests/game/frontend/campaignFixture.h"

namespace {

class VictoryPage : public CampaignTest {};

TEST_F(VictoryPage, EachGalaxyHasItsFolderAndLaterOnesNone) {
    ASSERT_TRUE(load(kVictoryCampaign));
    // level index, whether a page exists, texture set, texture
    struct Case {
        int32_t level;
        bool page;
        const char* set;
        const char* texture;
    } const cases[] = {
        {0, true, "BE/VictoryScreens/Helios_Final/HeliosWin", "HeliosWin"},
        {2, true, "BE/VictoryScreens/Oceanus_Final/OceanusWin", "OceanusWin"},
        {3, true, "BE/VictoryScreens/Hyperion_Final/HyperionWin", "HyperionWin"},
        {4, true, "BE/VictoryScreens/Perses_Final/PersesWin", "PersesWin"},
        {5, false, "", ""},  // a fifth galaxy has no folder
        {1, false, "", ""},  // no victory image
        {-1, false, "", ""},
        {6, false, "", ""},
    };
    for (const Case& c : cases) {
        // Both buffers start as "x", so each case where find reports no page passes only if find
        // empties them rather than leaving them untouched.
        char set[gaVictoryPage::kPathSize] = "x";
        char texture[32] = "x";
        // The level index is streamed so a failure names its case.
        EXPECT_EQ(gaVictoryPage::find(c.level, set, texture), c.page) << c.level;
        EXPECT_STREQ(set, c.set) << c.level;
        EXPECT_STREQ(texture, c.texture) << c.level;
    }
}

}  // namespace
