#include <gtest/gtest.h>

#include <string>

#include "game/frontend/gaVictoryPage.h"
#include "tests/game/frontend/campaignFixture.h"

namespace {

// One level per galaxy, each naming a victory image, and one level without.
const char* const kVictoryCampaign = R"(
galaxyList = {"G0", "G1", "G2", "G3", "G4"}
G0 = {name = "A", playlists = {"P0"}}
G1 = {name = "B", playlists = {"P1"}}
G2 = {name = "C", playlists = {"P2"}}
G3 = {name = "D", playlists = {"P3"}}
G4 = {name = "E", playlists = {"P4"}}
P0 = {name = "PA", levels = {"L0", "L5"}}
P1 = {name = "PB", levels = {"L1"}}
P2 = {name = "PC", levels = {"L2"}}
P3 = {name = "PD", levels = {"L3"}}
P4 = {name = "PE", levels = {"L4"}}
L0 = {ID = 1, script = "levels/a/level", levelType = TIME, victoryImage = "HeliosWin"}
L1 = {ID = 2, script = "levels/b/level", levelType = TIME, victoryImage = "OceanusWin"}
L2 = {ID = 3, script = "levels/c/level", levelType = TIME, victoryImage = "HyperionWin"}
L3 = {ID = 4, script = "levels/d/level", levelType = TIME, victoryImage = "PersesWin"}
L4 = {ID = 5, script = "levels/e/level", levelType = TIME, victoryImage = "BeyondWin"}
L5 = {ID = 6, script = "levels/f/level", levelType = TIME}
)";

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
        char set[gaVictoryPage::kPathSize] = "x";
        char texture[32] = "x";
        EXPECT_EQ(gaVictoryPage::find(c.level, set, texture), c.page) << c.level;
        EXPECT_STREQ(set, c.set) << c.level;
        EXPECT_STREQ(texture, c.texture) << c.level;
    }
}

}  // namespace
