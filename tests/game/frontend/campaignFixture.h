#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/elStringTable.h"
#include "engine/script/elScript.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elStringTableWriter.h"

// Three galaxies: the first with a training playlist, a playlist of time levels and a secret
// playlist; the second with two playlists and a secret one; the third without playlists.
//   index: 0 1 | 2 3 4 | 5 6 (secret) | 7 8 | 9 | 10 (secret)
inline const char* const kFixtureCampaign = R"(
galaxyList = {"G0", "G1", "G2"}
G0 = {name = "GalaxyA", playlists = {"P0", "P1", "P2"}}
G1 = {name = "GalaxyB", playlists = {"P3", "P4", "P5"}}
G2 = {name = "GalaxyC", playlists = {}}
P0 = {name = "PlaylistTraining", levels = {"L0", "L1"}}
P1 = {name = "PlaylistA", levels = {"L2", "L3", "L4"}}
P2 = {name = "PlaylistSecretA", starsrequired = 6, levels = {"L5", "L6"}}
P3 = {name = "PlaylistB", levels = {"L7", "L8"}}
P4 = {name = "PlaylistC", levels = {"L9"}}
P5 = {name = "PlaylistSecretB", starsrequired = 3, levels = {"L10"}}
L0 = {ID = 1, unlockID = 2, name = "LevelA", script = "levels/l0/level", levelType = SCRIPTED,
      tutorialMission = true}
L1 = {ID = 2, unlockID = 3, name = "LevelB", script = "levels/l1/level", levelType = TIME,
      Targets = {45, 60, 90}}
L2 = {ID = 3, unlockID = 4, name = "LevelC", script = "levels/l2/level", levelType = TIME,
      Targets = {45, 60, 90}}
L3 = {ID = 4, unlockID = 5, name = "LevelD", script = "levels/l3/level", levelType = FUEL,
      Targets = {0.25, 0.5, 1}}
L4 = {ID = 5, unlockID = 8, name = "LevelE", script = "levels/l4/level", levelType = DAMAGE,
      Targets = {20, 60, 120}}
L5 = {ID = 6, unlockID = 7, name = "LevelF", script = "levels/l5/level", levelType = TIME,
      Targets = {30, 40, 50}}
L6 = {ID = 7, name = "LevelG", script = "levels/l6/level", levelType = TIME, Targets = {30, 40, 50}}
L7 = {ID = 8, unlockID = 9, name = "LevelH", script = "levels/l7/level", levelType = TIME,
      Targets = {45, 60, 90}}
L8 = {ID = 9, unlockID = 10, name = "LevelI", script = "Levels/L8/Level", levelType = TIME,
      Targets = {45, 60, 90}}
L9 = {ID = 10, name = "LevelJ", script = "levels/l9/level", levelType = TIME, Targets = {45, 60, 90}}
L10 = {ID = 11, name = "LevelK", script = "levels/l10/level", levelType = TIME,
       Targets = {45, 60, 90}}
)";

// One level per galaxy, each naming a victory image, and one level without.
inline const char* const kVictoryCampaign = R"(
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

inline const char* const kFixtureDefines = "TIME = 0\nFUEL = 1\nDAMAGE = 2\nSCRIPTED = 4\n";

// The campaign with its scripts and texts in a memory file store, and the records it works
// with: the save file's chunks, the current level and the achievements. Test fixtures that have
// a file store of their own add these records beside it.
struct CampaignRecords {
    explicit CampaignRecords(MemoryFileManager& store) : files(store) {}
    void addFixtureTexts() {
        addTexts({{"GalaxyA", u"Helios"},
                  {"GalaxyB", u"Oceanus"},
                  {"PlaylistTraining", u"Training"},
                  {"PlaylistA", u"First Light"},
                  {"PlaylistSecretA", u"Corona"},
                  {"LevelG", u"Flare"},
                  {"MissionNumberString", u"Mission %i-%i"},
                  {"GalaxyWelcome", u"Welcome to %s"},
                  {"AchievementSaviorTitle", u"Savior"},
                  {"AchievementPlaylistTitle", u"%s perfected"},
                  {"AchievementPlaylistInfo", u"Three stars on every level of %s"},
                  {"AchievementTutorialInfo", u"Finish the training"},
                  {"AchievementGalaxyTitle", u"Master of %s"}});
    }
    void addTexts(const std::map<std::string, std::u16string>& texts) {
        elStringTableWriter writer;
        writer.addGroup("game");
        for (const auto& [key, text] : texts) writer.addText("game", "us", key, text);
        useTables(writer.build());
    }
    // String tables as the writer builds them, loaded as the game loads them.
    void useTables(const std::map<std::string, std::string>& built) {
        for (const auto& [path, bytes] : built) files.add("strings/" + path, bytes);
        ASSERT_TRUE(strings.loadIndex());
        strings.selectLanguage();
    }
    // Loads a campaign script after the fixture's defines. A script that failed stays loaded
    // in the script manager: each load starts from the files.
    bool load(const std::string& progression = kFixtureCampaign) {
        elScriptManager::instance().purgeUnused();
        files.add("scripts/defines.luac", kFixtureDefines);
        files.add("scripts/progression.luac", progression);
        return campaign.load();
    }
    // A result stored as the results screen stores it, and the updates that follow it.
    void complete(int32_t level, float best, uint32_t score = 500) {
        gaSaveGameChunkProgression& results = save.getProgression();
        results.bestResult[level] = best;
        results.bestScore[level] = score;
        campaign.updateLevel(level, true);
        campaign.updatePlaylists();
        campaign.updateGalaxies();
    }
    std::u16string text(const char16_t* wide) { return wide; }

    MemoryFileManager& files;
    elStringTable strings;
    gaSaveGameManager save;
    gaCurrentLevel current;
    gaProgression campaign;
    gaAchievements achievements;
};

struct MemoryFileStore {
    MemoryFileManager fileStore;
};

class CampaignTest : public testing::Test, public MemoryFileStore, public CampaignRecords {
protected:
    CampaignTest() : CampaignRecords(fileStore) {}
    void SetUp() override { addFixtureTexts(); }
};
