/*
 * Loads campaign scripts into gaProgression through the campaign fixture and checks the galaxy,
 * playlist and level tables it builds. It also checks the stars each result earns, the unlocks
 * that results and saved data open, and the texts it composes. load reads the fixture's campaign
 * or a given script, and complete records a result for a level. save.getProgression exposes the
 * saved results that applySaveData reads and updates. Level, playlist and galaxy indices run
 * across the whole campaign, while level IDs are separate numbers that unlockID refers to.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/gaProgression.h"
#include "tests/game/frontend/campaignFixture.h"

namespace {

// A fixture alias so that these tests appear under the name Progression.
class Progression : public CampaignTest {};

// A campaign of one galaxy with one playlist of the given level tables.
std::string onePlaylist(const std::string& levels, const std::string& tables) {
    // Level names arrive already quoted, for example "'L'", and the tables string defines those
    // levels.
    return "galaxyList = {'G'}\nG = {name = 'g', playlists = {'P'}}\n"
           "P = {name = 'p', levels = {" +
           levels + "}}\n" + tables;
}

}  // namespace

TEST_F(Progression, ReadsGalaxiesPlaylistsAndLevelsInScriptOrder) {
    ASSERT_TRUE(load());
    // The campaign has three galaxies (two of them with levels), six playlists and eleven levels.
    // From the lookups below, galaxy 0 holds playlists 0 to 2 and galaxy 1 holds playlists 3 to 5.
    EXPECT_EQ(campaign.getGalaxyCount(), 3);
    EXPECT_EQ(campaign.getGalaxyCount(true), 2) << "the third galaxy has no levels";
    EXPECT_EQ(campaign.getPlaylistCount(), 6);
    EXPECT_EQ(campaign.getLevelCount(), 11);

    const gaProgressionGalaxy& first = campaign.getGalaxy(0);
    EXPECT_STREQ(first.name, "GalaxyA");
    EXPECT_EQ(first.playlistCount, 3);
    EXPECT_EQ(first.secretPlaylistCount, 1);
    EXPECT_EQ(first.playlists[2], 2);
    EXPECT_EQ(campaign.getPlaylist(2).starsRequired, 6);
    EXPECT_EQ(campaign.getPlaylist(4).levels[0], 9);

    const gaProgressionLevel& level = campaign.getLevel(3);
    // Level index 3 carries ID 4 and unlockID 5, so IDs are not indices.
    EXPECT_EQ(level.ID, 4);
    EXPECT_EQ(level.unlockID, 5);
    EXPECT_STREQ(level.name, "LevelD");
    EXPECT_STREQ(level.script, "levels/l3/level");
    EXPECT_STREQ(level.scriptPhone, "levels/l3/level") << "a copy of the script when absent";
    EXPECT_EQ(level.levelType, gaProgression::kTypeFuel);
    EXPECT_FLOAT_EQ(level.Targets[0], 0.25f);
    EXPECT_FLOAT_EQ(level.Targets[2], 1.0f);
    EXPECT_FALSE(level.tutorialMission);
    EXPECT_TRUE(campaign.getLevel(0).tutorialMission);
    EXPECT_EQ(level.playlist, 1);
    EXPECT_EQ(level.galaxy, 0);
    EXPECT_EQ(campaign.getLevel(8).galaxy, 1);

    // The script search ignores case but needs the whole script path. Level 11 is one past the
    // last level, so no playlist holds it.
    EXPECT_EQ(campaign.findLevelByScript("LEVELS/l8/level"), 8);
    EXPECT_EQ(campaign.findLevelByScript("levels/l8"), -1);
    EXPECT_EQ(campaign.findPlaylistOfLevel(6), 2);
    EXPECT_EQ(campaign.findPlaylistOfLevel(11), -1);
    EXPECT_EQ(campaign.findGalaxyOfPlaylist(5), 1);
    // Positions count from 0 within the parent: playlist 4 is the second of galaxy 1, and level 4
    // is the third of playlist 1, which the mission text later shows as 2-3.
    EXPECT_EQ(campaign.getPlaylistPosition(4), 1);
    EXPECT_EQ(campaign.getLevelPosition(4), 2);
    int32_t playlists = 0;
    // Galaxy 1 has four levels across its three playlists.
    EXPECT_EQ(campaign.getGalaxyLevelCount(1, &playlists), 4);
    EXPECT_EQ(playlists, 3);
}

TEST_F(Progression, StarsFromTheBestResultAndTheTargets) {
    struct Case {
        const char* targets;
        int32_t type;
        float best;
        uint32_t score;
        int32_t stars;
    };
    const Case cases[] = {
        {"{45, 60, 90}", 0, 40.0f, 0, 3},   {"{45, 60, 90}", 0, 45.0f, 0, 3},
        {"{45, 60, 90}", 0, 50.0f, 0, 2},   {"{45, 60, 90}", 0, 70.0f, 0, 1},
        {"{45, -1, 90}", 0, 70.0f, 0, 2},   {"{-1, -1, -1}", 1, 500.0f, 0, 3},
        {"{45, 60, 90}", 2, -1.0f, 900, 0},  // a score without a result earns nothing
        {"{45, 60, 90}", 4, -1.0f, 1, 3},    // a scripted level: completed is enough
        {"{45, 60, 90}", 4, -1.0f, 0, 0},
    };
    // Each case reloads a one-level campaign. For type 0 a lower best is better: 40 and 45 meet
    // the first target of 45 for three stars, 50 meets 60 for two, and 70 meets only 90 for one.
    // With -1 as the middle target, 70 earns two.
    for (const Case& c : cases) {
        ASSERT_TRUE(
            load(onePlaylist("'L'", "L = {script = 'l', levelType = " + std::to_string(c.type) +
                                        ", Targets = " + c.targets + "}")));
        complete(0, c.best, c.score);
        EXPECT_EQ(campaign.getLevel(0).stars, c.stars)
            << c.targets << " type " << c.type << " best " << c.best << " score " << c.score;
    }
}

TEST_F(Progression, UnlocksFollowIDChainsForwardInOnePass) {
    ASSERT_TRUE(load());
    // With empty save data, only level 0 and galaxy 0 are open.
    campaign.applySaveData();
    for (int32_t i = 0; i < campaign.getLevelCount(); ++i) {
        EXPECT_EQ(campaign.getLevel(i).unlocked, i == 0) << i;
    }
    EXPECT_TRUE(campaign.getGalaxy(0).unlocked);
    EXPECT_FALSE(campaign.getGalaxy(1).unlocked);

    // Results from a file: the whole chain opens at once, without touching the last unlock.
    gaSaveGameChunkProgression& results = save.getProgression();
    // Best results on levels 0 to 3 open level 4 through the ID chain in a single call. Level 7,
    // in the next galaxy, stays shut.
    for (int32_t i = 0; i <= 3; ++i) results.bestResult[i] = 10.0f;
    results.lastUnlockedLevel = 2;
    results.dirty = false;
    campaign.applySaveData();
    EXPECT_TRUE(campaign.getLevel(4).unlocked);
    EXPECT_FALSE(campaign.getLevel(7).unlocked);
    // Applying saved results leaves lastUnlockedLevel and dirty untouched.
    EXPECT_EQ(results.lastUnlockedLevel, 2);
    EXPECT_FALSE(results.dirty);
    EXPECT_TRUE(campaign.getPlaylist(1).unlocked);
    // Playlist 1 counts levels 2 and 3 as completed, and its lowest stars stay at 0 while level 4
    // has none.
    EXPECT_EQ(campaign.getPlaylist(1).completedLevelCount, 2);
    EXPECT_EQ(campaign.getPlaylist(1).lowestStars, 0);

    // A new result opens the next galaxy and remembers it, once.
    complete(4, 10.0f);
    // Completing level 4 opens level 7 and galaxy 1, records 7 as the last unlock and marks the
    // save dirty.
    EXPECT_TRUE(campaign.getLevel(7).unlocked);
    EXPECT_TRUE(campaign.getGalaxy(1).unlocked);
    EXPECT_EQ(results.lastUnlockedLevel, 7);
    EXPECT_TRUE(results.dirty);
    results.lastUnlockedLevel = 4;
    // lastUnlockedLevel is written only when a level newly opens. Resetting it to 4 shows the
    // second completion left it alone.
    complete(4, 5.0f);
    EXPECT_EQ(results.lastUnlockedLevel, 4) << "the level was open already";
}

TEST_F(Progression, UnlockIDsThatNameNoLevelOpenNothing) {
    ASSERT_TRUE(load(onePlaylist("'A', 'B', 'C', 'D'",
                                 "A = {ID = 5, unlockID = 0, script = 'a'}\n"
                                 "B = {ID = 0, script = 'b'}\n"
                                 "C = {ID = 6, unlockID = 42, script = 'c'}\n"
                                 "D = {ID = 6, unlockID = -3, script = 'd'}\n")));
    campaign.applySaveData();
    // Level 3 is completed here yet stays locked: completing a level does not open it; only an ID
    // match from another level does.
    for (int32_t level : {0, 2, 3}) complete(level, 1.0f);
    EXPECT_FALSE(campaign.getLevel(1).unlocked) << "unlockID 0 does not name the level of ID 0";
    EXPECT_FALSE(campaign.getLevel(3).unlocked) << "42 names no level";
}

TEST_F(Progression, SecretPlaylistsOpenByTheirGalaxysStars) {
    ASSERT_TRUE(load());
    campaign.applySaveData();
    // Galaxy 0's maximum leaves out its first playlist: 15 is three stars on each of the five
    // levels in playlists 1 and 2. Galaxy 1's 12 covers four levels.
    EXPECT_EQ(campaign.getMaxGalaxyStars(0), 15) << "without the training playlist";
    EXPECT_EQ(campaign.getMaxGalaxyStars(1), 12);

    complete(0, -1.0f, 100);  // scripted: three stars that count nowhere
    complete(1, 10.0f);       // three stars in the first playlist of the first galaxy
    EXPECT_EQ(campaign.getLevel(1).stars, 3);
    // Level 1's three stars are in galaxy 0's first playlist, which does not count toward the
    // galaxy's stars.
    EXPECT_EQ(campaign.getGalaxyStars(0), 0);
    complete(2, 50.0f);  // 2 stars
    complete(3, 0.1f);   // 3 stars
    EXPECT_EQ(campaign.getGalaxyStars(0), 5);
    EXPECT_FALSE(campaign.getLevel(5).unlocked);
    complete(4, 25.0f);  // 2 stars: 7 of the 6 needed
    EXPECT_TRUE(campaign.getLevel(5).unlocked);
    // Seven stars pass the six that playlist 2 requires, so the playlist and its first level open,
    // but its second level does not.
    EXPECT_TRUE(campaign.getPlaylist(2).unlocked);
    EXPECT_FALSE(campaign.getLevel(6).unlocked);

    // In the second galaxy its first playlist counts.
    EXPECT_FALSE(campaign.getLevel(10).unlocked);
    // Completing level 7 opens level 10, in galaxy 1's secret playlist.
    complete(7, 10.0f);
    EXPECT_TRUE(campaign.getLevel(10).unlocked);
    bool secrets[gaProgression::kSecretUnlockSlots];
    // The secret unlock slots report the two opened secret playlists in slots 0 and 1, and nothing
    // in slot 2.
    campaign.getSecretPlaylistUnlocks(secrets);
    EXPECT_TRUE(secrets[0] && secrets[1]);
    EXPECT_FALSE(secrets[2]);
}

TEST_F(Progression, NextLevelFinalLevelAndCompletion) {
    ASSERT_TRUE(load());
    campaign.applySaveData();
    // Nothing after level 0 is open yet, so the search gives -1.
    EXPECT_EQ(campaign.findNextUnlockedLevel(0, false), -1);
    // Completing levels 0 to 4 fills galaxy 0, which opens level 5 in the secret playlist.
    for (int32_t level : {0, 1, 2, 3, 4}) complete(level, 0.0f, 10);
    EXPECT_TRUE(campaign.getLevel(5).unlocked);
    // From level 4, the next open level skips the secret playlist (levels 5 and 6) unless secrets
    // are included. A start of -1 begins the search at level 0.
    EXPECT_EQ(campaign.findNextUnlockedLevel(4, false), 7) << "past the secret playlist";
    EXPECT_EQ(campaign.findNextUnlockedLevel(4, true), 5);
    EXPECT_EQ(campaign.findNextUnlockedLevel(-1, false), 0);

    EXPECT_TRUE(campaign.isFinalLevel(9)) << "the last level of the last open playlist";
    EXPECT_TRUE(campaign.isFinalLevel(10)) << "the last level of all, in a secret playlist";
    EXPECT_FALSE(campaign.isFinalLevel(6)) << "last of its secret playlist only";
    EXPECT_FALSE(campaign.isFinalLevel(4));
    EXPECT_FALSE(campaign.isFinalLevel(-1));

    // Victory needs only the non-secret playlists: levels 7 to 9 finish galaxy 1's, while 5, 6 and
    // 10 are left for the secrets check.
    EXPECT_FALSE(campaign.isVictoryComplete());
    for (int32_t level : {7, 8, 9}) complete(level, 0.0f, 10);
    EXPECT_TRUE(campaign.isVictoryComplete()) << "secret playlists are not needed";
    EXPECT_FALSE(campaign.areSecretsComplete());
    for (int32_t level : {5, 6, 10}) complete(level, 0.0f, 10);
    EXPECT_TRUE(campaign.areSecretsComplete());
    EXPECT_EQ(campaign.getCompletedLevelCount(), 11);
    EXPECT_EQ(campaign.getCompletedPlaylistCount(), 6);
    EXPECT_FLOAT_EQ(campaign.getCompletionPercent(), 100.0f);
    EXPECT_EQ(campaign.getGalaxy(2).lowestStars, 3) << "a galaxy without playlists";
}

TEST_F(Progression, TitlesAndNumberingTexts) {
    ASSERT_TRUE(load());
    char16_t title[256];
    // Index -1 gives a title without numbering. A level's title is its playlist-level numbering
    // followed by its name, or by a space when the name key has no text.
    campaign.getLevelTitle(-1, title, sizeof title);
    EXPECT_EQ(text(title), u"FastTracking");
    campaign.getLevelTitle(6, title, sizeof title);
    EXPECT_EQ(text(title), u"3-2 Flare") << "second level of the third playlist";
    campaign.getLevelTitle(8, title, sizeof title);
    EXPECT_EQ(text(title), u"1-2  ") << "a key without text shows a space";
    char16_t small[8];
    // The size is given in bytes: small holds 8 characters (16 bytes), so the title is cut to 7
    // characters plus the terminator.
    campaign.getLevelTitle(6, small, sizeof small);
    EXPECT_EQ(text(small), u"3-2 Fla");

    char16_t number[64];
    // Level 4 is the third level of galaxy 0's second playlist, so its zero-based positions 1 and
    // 2 are shown counting from 1.
    campaign.getMissionNumberText(4, number);
    EXPECT_EQ(text(number), u"Mission 2-3");

    char16_t welcome[256];
    // Levels 0 to 6 and level 8 have no welcome; only level 7, the first level of galaxy 1, has
    // one. A false return leaves the text empty.
    for (int32_t level = 0; level < 7; ++level) {
        EXPECT_FALSE(campaign.getGalaxyWelcomeText(level, welcome)) << level;
        EXPECT_EQ(text(welcome), u"");
    }
    EXPECT_TRUE(campaign.getGalaxyWelcomeText(7, welcome));
    EXPECT_EQ(text(welcome), u"Welcome to Oceanus");
    EXPECT_FALSE(campaign.getGalaxyWelcomeText(8, welcome));

    EXPECT_EQ(text(campaign.getGalaxyNameText(0)), u"Helios");
    EXPECT_EQ(text(campaign.getPlaylistNameText(2)), u"Corona");
    // Playlist index 6 is past the last playlist and gives an empty name.
    EXPECT_EQ(text(campaign.getPlaylistNameText(6)), u"");
}

TEST_F(Progression, TheScriptsAreBoundedAndBrokenEntriesAreSkipped) {
    // Eight galaxies of ten playlists of nine levels, all well formed.
    std::string big = "galaxyList = {}\n";
    for (int g = 0; g < 8; ++g) {
        const std::string galaxy = "G" + std::to_string(g);
        big += "galaxyList[" + std::to_string(g + 1) + "] = '" + galaxy + "'\n" + galaxy +
               " = {name = '" + galaxy + "', playlists = {}}\n";
        for (int p = 0; p < 10; ++p) {
            const std::string playlist = galaxy + "P" + std::to_string(p);
            big += "table.insert(" + galaxy + ".playlists, '" + playlist + "')\n" + playlist +
                   " = {levels = {}}\n";
            for (int l = 0; l < 9; ++l) {
                const std::string level = playlist + "L" + std::to_string(l);
                big += "table.insert(" + playlist + ".levels, '" + level + "')\n" + level +
                       " = {script = '" + level +
                       "', ID = " + std::to_string(g * 100 + p * 10 + l) + "}\n";
            }
        }
    }
    // Eight galaxies of ten playlists of nine levels are cut to six galaxies of eight playlists of
    // six levels: 6 × 8 = 48 playlists and 48 × 6 = 288 levels.
    ASSERT_TRUE(load(big));
    EXPECT_EQ(campaign.getGalaxyCount(), 6);
    EXPECT_EQ(campaign.getPlaylistCount(), 48);
    EXPECT_EQ(campaign.getLevelCount(), 288);
    // The last kept level is G5P7L5, and its playlist has global index 47 (the eighth of galaxy
    // 5), so the cut keeps the earliest entries.
    EXPECT_STREQ(campaign.getLevel(287).script, "G5P7L5");
    EXPECT_EQ(campaign.getGalaxy(5).playlists[7], 47);

    // Entries naming nothing, a level without a script, a playlist left empty.
    ASSERT_TRUE(load(R"(
galaxyList = {"Missing", 7, "Text", "G", "Empty"}
Text = "not a table"
G = {name = "g", playlists = {"Nothing", "Hollow", "P", 3}}
Empty = {}
Hollow = {name = "hollow", starsrequired = 5, levels = {"NoScript", "Nowhere"}}
NoScript = {name = "x"}
P = {name = "p", levels = {"Gone", "L", {}}}
L = {script = "a/name/of/more/than/thirty-one/characters", ID = 1e30, unlockID = -1e30,
     Targets = {10, "x"}, levelType = 0/0, name = 12}
)"));
    // Of the galaxy list, only G and Empty are tables reached by a string name. In G only P
    // survives, since Hollow has no level with a script, and Empty has no playlists.
    EXPECT_EQ(campaign.getGalaxyCount(), 2);
    EXPECT_EQ(campaign.getGalaxy(0).playlistCount, 1);
    EXPECT_EQ(campaign.getGalaxy(0).secretPlaylistCount, 0) << "the skipped playlist";
    EXPECT_EQ(campaign.getGalaxy(1).playlistCount, 0);
    // P keeps only L: Gone names nothing, and the third entry is a table rather than a name.
    ASSERT_EQ(campaign.getLevelCount(), 1);
    const gaProgressionLevel& level = campaign.getLevel(0);
    // The script is cut to 31 characters, IDs outside the int32 range clamp to its limits, a NaN
    // level type reads as 0, and a numeric name becomes text.
    EXPECT_STREQ(level.script, "a/name/of/more/than/thirty-one/");
    EXPECT_EQ(level.ID, INT32_MAX);
    EXPECT_EQ(level.unlockID, INT32_MIN);
    EXPECT_EQ(level.levelType, 0);
    EXPECT_STREQ(level.name, "12");
    // In a Targets list of two entries, the entry that is not a number and the missing third both
    // read as 0. A level with no Targets at all gets -1 instead, as shown below.
    EXPECT_EQ(level.Targets[0], 10.0f);
    EXPECT_EQ(level.Targets[1], 0.0f) << "an element that is no number";
    EXPECT_EQ(level.Targets[2], 0.0f);
    EXPECT_TRUE(level.unlocked);

    // A script that fails part way keeps what it defined before.
    EXPECT_FALSE(
        load("galaxyList = {'G'}\nG = {playlists = {'P'}}\nP = {levels = {'L'}}\n"
             "L = {script = 's'}\nerror('stop')\nL.script = 'late'\n"));
    // load returns false when the script raises an error. The level defined before the error still
    // stays, with script 's' rather than 'late'.
    ASSERT_EQ(campaign.getLevelCount(), 1);
    EXPECT_STREQ(campaign.getLevel(0).script, "s");
    EXPECT_EQ(campaign.getLevel(0).Targets[1], -1.0f) << "no targets";
    EXPECT_EQ(campaign.getLevel(0).levelType, gaProgression::kTypeNone);

    // Scripts that would never end fail as the one above and keep what they defined before; a
    // metamethod that would never end, run by the reading, leaves the fields it guards unread.
    const std::string loops = "function() while true do end end";
    const std::string oneLevel =
        "galaxyList = {'G'}\nG = {playlists = {'P'}}\nP = {levels = {'L'}}\nL = {script = 's'}\n";
    const struct {
        std::string script;
        bool ran;
    } hostile[] = {
        {oneLevel + "while true do end\n", false},
        {oneLevel + "local t = {} while true do t[#t + 1] = {} end\n", false},
        {oneLevel + "getmetatable(newproxy(true)).__gc = " + loops + "\n", false},
        {oneLevel + "setmetatable(L, {__index = " + loops + "})\n", true},
    };
    // ran is load's result: the endless loop, the endless allocation and the looping finalizer
    // each make load fail, while the looping __index still lets the script finish. In every case
    // the single level keeps script 's'.
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(load(c.script), c.ran);
        ASSERT_EQ(campaign.getLevelCount(), 1);
        EXPECT_STREQ(campaign.getLevel(0).script, "s");
    }

    // A script without a galaxy list loads with no galaxies: completion is 0 percent, and both
    // level searches find nothing.
    ASSERT_TRUE(load("x = 1"));
    EXPECT_EQ(campaign.getGalaxyCount(), 0);
    EXPECT_EQ(campaign.getCompletionPercent(), 0.0f);
    campaign.applySaveData();
    EXPECT_EQ(campaign.findNextUnlockedLevel(-1, true), -1);
    EXPECT_FALSE(campaign.isFinalLevel(0));
}

TEST_F(Progression, SavedGalaxyBitsAndTheLastUnlockedLevelAreChecked) {
    ASSERT_TRUE(load());
    gaSaveGameChunkProgression& results = save.getProgression();
    results.galaxyUnlocked[1] = true;
    results.galaxyUnlocked[2] = true;  // no playlists
    results.galaxyUnlocked[5] = true;  // no such galaxy
    results.dirty = false;
    // Saved galaxy bit 1 opens level 7, that galaxy's first level. Bit 2 names a galaxy with no
    // playlists, which stays unplayable, and bit 5 names no galaxy.
    campaign.applySaveData();
    EXPECT_TRUE(campaign.getLevel(7).unlocked);
    EXPECT_TRUE(campaign.isGalaxyPlayable(1));
    EXPECT_FALSE(campaign.isGalaxyPlayable(2));
    // Opening level 7 from a galaxy bit records it as the last unlock and marks the save dirty,
    // unlike the results applied earlier.
    EXPECT_EQ(results.lastUnlockedLevel, 7);
    EXPECT_TRUE(results.dirty);

    // Stored values outside 0 to 10 (10 is the last level index, 11 is the count) read back as 0,
    // while a valid 10 reads back unchanged.
    for (int32_t stored : {99999, -3, 11, INT32_MIN}) {
        results.lastUnlockedLevel = stored;
        EXPECT_EQ(campaign.getLastUnlockedLevel(), 0) << stored;
    }
    results.lastUnlockedLevel = 10;
    EXPECT_EQ(campaign.getLastUnlockedLevel(), 10);
}
