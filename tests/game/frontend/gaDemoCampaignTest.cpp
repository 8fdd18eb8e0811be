// The demo campaign as data/ ships it: its scripts and texts, read as the game reads them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/frontend/gaCreditsEntry.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/support/tempFolder.h"

namespace {

// Builds the string tables from the shipped data/strings sources, adds the compiled defines and
// progression scripts, then loads the campaign and applies the save data; the tables are in place
// before the load, and a failed build or load stops the test in SetUp.
class DemoCampaign : public CampaignTest {
protected:
    void SetUp() override {
        const std::string data = KESTAVO_DATA_SOURCE;
        std::map<std::string, std::string> tables;
        std::vector<std::string> errors;
        // On failure only the first build error is shown, or nothing when the list is empty.
        ASSERT_TRUE(elStringTableWriter::buildSources(data + "/strings", tables, errors))
            << (errors.empty() ? "" : errors[0]);
        useTables(tables);
        for (const char* script : {"defines", "progression"}) {
            const std::string path = std::string("scripts/") + script + ".luac";
            files.add(path, readFile(data + "/" + path));
        }
        ASSERT_TRUE(campaign.load());
        campaign.applySaveData();
    }
    // A negative lookup result means the key is missing from the tables.
    bool hasText(const char* key) { return strings.lookup(key) >= 0; }
};

}  // namespace

TEST_F(DemoCampaign, EveryLevelHasAScriptTargetsAndNamedTexts) {
    // At least two galaxies are needed because the welcome check below reads galaxy 1.
    EXPECT_GE(campaign.getGalaxyCount(true), 2);
    std::set<int32_t> ids;
    std::set<std::string> scripts;
    for (int32_t g = 0; g < campaign.getGalaxyCount(); ++g) {
        EXPECT_TRUE(hasText(campaign.getGalaxy(g).name)) << campaign.getGalaxy(g).name;
    }
    for (int32_t p = 0; p < campaign.getPlaylistCount(); ++p) {
        EXPECT_TRUE(hasText(campaign.getPlaylist(p).name)) << campaign.getPlaylist(p).name;
    }
    for (int32_t i = 0; i < campaign.getLevelCount(); ++i) {
        const gaProgressionLevel& level = campaign.getLevel(i);
        EXPECT_TRUE(hasText(level.name)) << level.name;
        EXPECT_GT(level.ID, 0) << level.name;
        // insert(...).second is false when the ID was already seen, so a repeated ID fails here.
        EXPECT_TRUE(ids.insert(level.ID).second) << "ID used twice: " << level.ID;
        EXPECT_TRUE(scripts.insert(level.script).second) << level.script;
        // Scripts are unique, so looking a script up must give back this same index.
        EXPECT_EQ(campaign.findLevelByScript(level.script), i);
        // Scripted levels must be tutorial missions and have no targets to check.
        if (level.levelType == gaProgression::kTypeScripted) {
            EXPECT_TRUE(level.tutorialMission) << level.name;
            continue;
        }
        // Only the types whose result is stored; targets rising, the three-star one reachable.
        EXPECT_TRUE(level.levelType >= gaProgression::kTypeTime &&
                    level.levelType <= gaProgression::kTypeDamage)
            << level.name;
        // The three targets must be positive and strictly rising, e.g. 10 < 20 < 30.
        EXPECT_GT(level.Targets[0], 0.0f) << level.name;
        EXPECT_LT(level.Targets[0], level.Targets[1]) << level.name;
        EXPECT_LT(level.Targets[1], level.Targets[2]) << level.name;
    }
    for (const char* key : {"MissionNumberString", "GalaxyWelcome"}) EXPECT_TRUE(hasText(key));
    char16_t welcome[256];
    // The first level of the first playlist in galaxy 1.
    const int32_t first = campaign.getPlaylist(campaign.getGalaxy(1).playlists[0]).levels[0];
    ASSERT_TRUE(campaign.getGalaxyWelcomeText(first, welcome));
    EXPECT_EQ(std::u16string(welcome),
              u"Welcome to " + std::u16string(campaign.getGalaxyNameText(1)));
}

TEST_F(DemoCampaign, EveryAchievementThatCanBeAwardedHasItsTexts) {
    for (int32_t id = 0; id < gaAchievements::kAwardableCount; ++id) {
        char16_t title[256];
        char16_t info[256];
        achievements.getTitleText(id, title);
        achievements.getInfoText(id, info);
        EXPECT_EQ(std::u16string(title).find(u"(ERROR)"), std::u16string::npos) << id;
        EXPECT_NE(std::u16string(title), u" ") << id;
        EXPECT_NE(std::u16string(info), u" ") << id;
        // The playlist or galaxy the id names exists, and its name shows in both texts (the
        // training's description names nothing).
        if (id < 9 || id > 30) continue;
        // Ids 9 to 26 name playlists 0 to 17 and ids 27 to 30 name galaxies 0 to 3; for example,
        // id 10 is playlist 1, as checked below.
        const std::u16string name = id < 27 ? campaign.getPlaylistNameText(id - 9)
                                            : campaign.getGalaxyNameText(id - 27);
        EXPECT_FALSE(name.empty() || name == u" ") << id;
        EXPECT_NE(std::u16string(title).find(name), std::u16string::npos) << id;
        if (id != 9) {
            EXPECT_NE(std::u16string(info).find(name), std::u16string::npos) << id;
        }
    }
    char16_t title[256];
    achievements.getTitleText(10, title);
    EXPECT_EQ(std::u16string(title),
              std::u16string(campaign.getPlaylistNameText(1)) + u" Perfected");
}

TEST_F(DemoCampaign, EveryKeyOfTheCreditsHasItsText) {
    // Logo entries are skipped: only the other key entries must resolve to a text.
    for (const gaCreditsEntry& entry : gaCreditsEntry::kEntries) {
        if (entry.isKey && entry.style != gaCreditsEntry::kLogo) {
            EXPECT_TRUE(hasText(entry.key)) << entry.key;
        }
    }
}

TEST_F(DemoCampaign, PlayingThroughWithThreeStarsOpensEverythingInOrder) {
    gaSaveGameChunkProgression& results = save.getProgression();
    std::vector<int32_t> played;
    // The chain ends when findNextUnlockedLevel returns a negative index.
    for (int32_t level = 0; level >= 0;) {
        played.push_back(level);
        const gaProgressionLevel& record = campaign.getLevel(level);
        // The test expects a best result of Targets[0] (1.0 for scripted levels) to earn three
        // stars.
        results.bestResult[level] =
            record.levelType == gaProgression::kTypeScripted ? 1.0f : record.Targets[0];
        results.bestScore[level] = 1000;
        // Level, then playlists, then galaxies, so that each unlock can open the next layer before
        // the next level is looked up.
        campaign.updateLevel(level, true);
        campaign.updatePlaylists();
        campaign.updateGalaxies();
        EXPECT_EQ(campaign.getLevel(level).stars, 3) << record.name;
        const bool last = campaign.isFinalLevel(level);
        level = campaign.findNextUnlockedLevel(level, false);
        EXPECT_EQ(last, level < 0) << "the final level is the last one the chain reaches";
    }
    // Secret playlists then hold the only levels not yet played.
    for (int32_t level = campaign.findNextUnlockedLevel(-1, true); level >= 0;
         level = campaign.findNextUnlockedLevel(level, true)) {
        // Levels already reached through the main chain have a score and are not counted twice.
        if (results.bestScore[level] > 0) continue;
        played.push_back(level);
        complete(level, campaign.getLevel(level).Targets[0], 1000);
    }
    // Each level was played exactly once across the two loops.
    EXPECT_EQ(static_cast<int32_t>(played.size()), campaign.getLevelCount());
    EXPECT_TRUE(campaign.isVictoryComplete());
    EXPECT_TRUE(campaign.areSecretsComplete());
    EXPECT_FLOAT_EQ(campaign.getCompletionPercent(), 100.0f);

    // Each achievement fires once: all but the gameplay events, every playlist, galaxy and the
    // universe being perfect.
    current.levelIndex = played.back();
    // The last level played and one sun saved are the state the awarding below reads.
    save.getStats().sunsSaved = 1;
    std::set<int32_t> awarded;
    // awardNext returns a negative id when nothing is left; an id given twice fails the insert.
    for (int32_t id = achievements.awardNext(); id >= 0; id = achievements.awardNext()) {
        EXPECT_TRUE(awarded.insert(id).second) << id;
    }
    // Ids 0, 7 and 8 plus 9 to 31 are the expected set; 1 to 6 are never awarded here.
    std::set<int32_t> expected{0, 7, 8};
    for (int32_t id = 9; id <= 31; ++id) expected.insert(id);
    EXPECT_EQ(awarded, expected);
}
