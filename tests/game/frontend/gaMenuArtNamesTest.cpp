// Every picture the level-end and side screens put on screen is one the menu art recipe draws:
// a name missing there shows as nothing in the game.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/elViewportList.h"
#include "engine/scene/elVisual.h"
#include "engine/scene/elVisual2d.h"
#include "game/frontend/gaAchievementsMenu.h"
#include "game/frontend/gaCredits.h"
#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaLevelSelection.h"
#include "game/frontend/gaOptions.h"
#include "game/frontend/gaStats.h"
#include "tests/game/frontend/levelEndFixture.h"
#include "tests/support/tempFolder.h"

namespace {

// Lower-cases byte by byte through unsigned char, so a byte above 127 never reaches std::tolower
// as a negative value. This lets names compare without regard to case, so "FE/Options|OptionsBG"
// and "fe/options|optionsbg" are the same entry.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "set|texture" of every line of the menu and HUD art recipes, lower-cased: the goal icons
// these screens share with the HUD are drawn by the HUD's recipe.
std::set<std::string> recipeNames() {
    std::set<std::string> names;
    // Both recipes are read from the data source folder. A recipe that fails to open only adds no
    // names, and the assertion in SetUp stops the test when neither could be read.
    for (const char* recipe : {"/graphics/menus.art", "/hud/art.txt"}) {
        std::ifstream in(std::string(KESTAVO_DATA_SOURCE) + recipe);
        std::string line;
        while (std::getline(in, line)) {
            // Everything from the first '#' on is cut away before the line is split. A blank line
            // or a comment-only line then has fewer than two words, so the extraction below fails
            // and nothing is inserted.
            if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
            std::istringstream words(line);
            std::string set, texture;
            // Only the first two whitespace-separated words count; sizes, shapes and colours after
            // them are ignored. For example, "FE/Options OptionsBG 2048 1536 panel 30 40 60" gives
            // "fe/options|optionsbg".
            if (words >> set >> texture) names.insert(lower(set) + "|" + lower(texture));
        }
    }
    return names;
}

struct MenuArt : LevelEndFixture {
    void SetUp() override {
        LevelEndFixture::SetUp();
        audio.anyVolume = true;  // the pause sound plays at half volume
        names = recipeNames();
        // With an empty set every sprite on screen would be reported as missing, so the tests stop
        // here instead.
        ASSERT_FALSE(names.empty());
        // These three screens are fixture members rather than singletons, so each test gets fresh
        // instances registered with the front-end manager.
        front.registerState(&stats, "gaStats");
        front.registerState(&achievementsMenu, "gaAchievementsMenu");
        front.registerState(&creditsScreen, "gaCreditsScreen");
    }
    // Walks the visual tree depth first. A group's children are visited recursively, and the group
    // itself is then skipped because its type is not a sprite. Sprites without a valid set or
    // texture name draw nothing from the recipe and are ignored.
    void collect(vectorfast<elSSP<elVisual>>& list, std::set<std::string>& seen) {
        for (const elSSP<elVisual>& visual : list) {
            if (!visual) continue;
            if (visual->type == kVisualGroup)
                collect(static_cast<elVisualGroup&>(*visual).children, seen);
            if (visual->type != kVisualSprite) continue;
            const auto& sprite = static_cast<const elVisual2d&>(*visual);
            if (!sprite.textureSet.isValid() || !sprite.texture.isValid()) continue;
            const std::string set = lower(sprite.textureSet.getString());
            // Texts draw with the fixture's fonts, which the font build makes.
            if (set.rfind("test/", 0) == 0) continue;
            seen.insert(set + "|" + lower(sprite.texture.getString()));
        }
    }
    // The pictures every viewport shows now that the recipe does not draw.
    std::set<std::string> missing() {
        std::set<std::string> seen;
        // Only the main viewport list is scanned, and null entries are skipped. The result is the
        // sorted difference of seen minus names, so the EXPECT_EQ checks against an empty set
        // print each missing "set|texture" pair.
        for (elViewport* viewport : elViewportList::getInstance()->mainList())
            if (viewport != nullptr) collect(viewport->visuals, seen);
        std::set<std::string> out;
        for (const std::string& name : seen)
            if (names.count(name) == 0) out.insert(name);
        return out;
    }
    void endLevel(int32_t level, int32_t reason) {
        // The level goes into both the current-level record and the level selection, and a result
        // of 20 seconds and 1000 points is filled in. The back manager is then moved to the
        // results screen, and one step lets that screen build its visuals before missing() reads
        // them.
        current.levelIndex = level;
        gaLevelSelection::setLevel(gaLevelSelection::instance(), level);
        gaLevelResult::instance().levelTime = 20.0f;
        gaLevelResult::instance().points = 1000;
        gaResultsScreen::instance()->finishReason = reason;
        back.setState(gaResultsScreen::instance());
        step();
    }

    std::set<std::string> names;
    gaStats stats;
    gaAchievementsMenu achievementsMenu;
    gaCredits creditsScreen;
};

}  // namespace

TEST_F(MenuArt, TheLevelEndScreensFindTheirPictures) {
    // One level of each goal kind: the time, fuel and damage icons.
    for (const int32_t level : {2, 3, 4}) {
        complete(level, 1.0f);
        current.levelIndex = level;
        show(gaStateLevel::get());
        show(gaPauseMenu::instance());
        EXPECT_EQ(missing(), std::set<std::string>()) << "pause, level " << level;
        endLevel(level, gaFinishReason::kWon);
        EXPECT_EQ(missing(), std::set<std::string>()) << "results, level " << level;
    }
    show(gaTutorialFailedScreen::instance());
    EXPECT_EQ(missing(), std::set<std::string>()) << "tutorial failed";

    save.getStats().sunsSaved = 1;  // an achievement to show
    current.levelIndex = 2;
    gaResultsScreen::instance()->finishReason = gaFinishReason::kWon;
    show(gaAchievementPopup::instance());
    EXPECT_EQ(gaAchievementPopup::instance()->getCurrentId(), 0);
    EXPECT_EQ(missing(), std::set<std::string>()) << "achievement pop-up";

    ASSERT_TRUE(load(kVictoryCampaign));
    // Victory kinds 0 to 3 are shown in turn. Each pass starts from the level state, with the
    // results screen set as the state that follows the victory screen.
    for (const int32_t level : {0, 1, 2, 3}) {
        show(gaStateLevel::get());
        gaResultsScreen::instance()->finishReason = gaFinishReason::kWon;
        gaVictoryScreens::instance()->setKind(level);
        gaVictoryScreens::instance()->setNextState(gaResultsScreen::instance());
        show(gaVictoryScreens::instance());
        EXPECT_EQ(missing(), std::set<std::string>()) << "victory, level " << level;
    }
}

TEST_F(MenuArt, TheSideScreensFindTheirPictures) {
    const gaDisplayMode modes[] = {{1280, 720, {}}, {1920, 1080, {}}};
    std::vector<gaDisplayMode> offered;
    int32_t currentMode = 0;
    gaGame::filterDisplayModes(modes, 2, 1280, 720, offered, currentMode);
    gaStateManager::setActive(&front);
    gaState* const screens[] = {gaOptions::instance(), &stats, &achievementsMenu, &creditsScreen};
    for (gaState* screen : screens) {
        front.setState(screen);
        // Three steps let each screen enter and lay out its visuals before its viewports are read.
        step(3);
        EXPECT_EQ(missing(), std::set<std::string>()) << screen->getName();
    }
}

// The demo campaign as data/ ships it: the level that ends each galaxy's way through (the one
// opening the next galaxy, or the final one) names the galaxy's victory picture and a line over
// it, and winning it shows that page between the achievements and the results.
TEST_F(MenuArt, WinningTheLastLevelOfEachDemoGalaxyShowsItsVictoryPicture) {
    const std::string data = KESTAVO_DATA_SOURCE;
    std::map<std::string, std::string> tables;
    std::vector<std::string> errors;
    // buildSources fills tables from the data folder's string sources and collects any problems in
    // errors. useTables then makes these the strings that the victory text is looked up in.
    ASSERT_TRUE(elStringTableWriter::buildSources(data + "/strings", tables, errors));
    useTables(tables);
    elScriptManager::instance().purgeUnused();
    // The compiled defines and progression scripts are read from the data folder into the
    // in-memory files, so campaign.load() reads the shipped campaign.
    for (const char* script : {"defines", "progression"}) {
        const std::string path = std::string("scripts/") + script + ".luac";
        files.add(path, readFile(data + "/" + path));
    }
    ASSERT_TRUE(campaign.load());
    campaign.applySaveData();
    // Linear scan from a level ID to its index, giving -1 when no level has that ID.
    auto levelWithId = [&](int32_t id) {
        for (int32_t i = 0; i < campaign.getLevelCount(); ++i)
            if (campaign.getLevel(i).ID == id) return i;
        return -1;
    };
    gaVictoryScreens& victory = *gaVictoryScreens::instance();
    const char* const pictures[] = {"HeliosWin", "OceanusWin", "HyperionWin", "PersesWin"};
    ASSERT_EQ(campaign.getGalaxyCount(), 4);
    for (int32_t galaxy = 0; galaxy < campaign.getGalaxyCount(); ++galaxy) {
        SCOPED_TRACE(galaxy);
        int32_t last = -1;
        for (int32_t i = 0; i < campaign.getLevelCount(); ++i) {
            const gaProgressionLevel& level = campaign.getLevel(i);
            const int32_t next = levelWithId(level.unlockID);
            // A level leaves its galaxy when its unlockID names no level, or names a level in
            // another galaxy. For example, a galaxy-0 level that unlocks the first level of galaxy
            // 1 leaves.
            const bool leaves = next < 0 || campaign.getLevel(next).galaxy != galaxy;
            // Only levels in playlists that need no stars count. When several levels match, the
            // highest index is kept.
            if (level.galaxy == galaxy && leaves &&
                campaign.getPlaylist(campaign.findPlaylistOfLevel(i)).starsRequired == 0)
                last = i;
        }
        ASSERT_GE(last, 0);
        const gaProgressionLevel& level = campaign.getLevel(last);
        EXPECT_STREQ(level.victoryImage, pictures[galaxy]);
        // lookup gives a non-negative value only when the text key exists in the loaded tables.
        EXPECT_GE(strings.lookup(level.victoryText), 0) << level.victoryText;

        current.levelIndex = last;
        gaLevelSelection::setLevel(gaLevelSelection::instance(), last);
        gaLevelResult::instance().levelTime = 20.0f;
        gaLevelResult::instance().points = 1000;
        gaResultsScreen::instance()->finishReason = gaFinishReason::kWon;
        show(gaAchievementPopup::instance());
        // Allows up to 400 steps for the pop-up to hand over to the victory screen. On every
        // twentieth step (i = 19, 39, ...) pad button 1 is pressed to move past any achievement
        // shown first.
        for (int i = 0; i < 400 && gaStateManager::currentState() != &victory; ++i) {
            if (i % 20 == 19) pad().press(1);  // past any achievement shown first
            step();
        }
        ASSERT_EQ(gaStateManager::currentState(), &victory);
        EXPECT_TRUE(victory.hasPage());
        EXPECT_EQ(missing(), std::set<std::string>());
        const std::string picture = lower(pictures[galaxy]);
        bool shown = false;
        // Only the top-level visible sprites of the main viewports are checked, not group
        // children. Each texture name is compared lower-cased, so "HeliosWin" must match
        // "helioswin".
        for (elViewport* viewport : elViewportList::getInstance()->mainList()) {
            if (viewport == nullptr) continue;
            for (const elSSP<elVisual>& visual : viewport->visuals) {
                if (!visual || !visual->visible || visual->type != kVisualSprite) continue;
                const auto& sprite = static_cast<const elVisual2d&>(*visual);
                shown = shown ||
                        (sprite.texture.isValid() && lower(sprite.texture.getString()) == picture);
            }
        }
        EXPECT_TRUE(shown) << picture;
    }
}
