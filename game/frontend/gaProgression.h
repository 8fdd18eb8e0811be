#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"

class elScriptContext;
class elScriptValue;
class gaSaveGameChunkProgression;

// One level of the campaign. Fields in brackets come from the level's script table.
struct gaProgressionLevel {
    int32_t ID;            // ["ID"]
    int32_t unlockID;      // ["unlockID"]: the ID of the level completing this one opens
    char name[32];         // ["name"]: string-table key
    char script[32];       // ["script"]: the level script resource
    char scriptPhone[32];  // ["scriptPhone"], a copy of script when absent
    int32_t levelType;     // ["levelType"]: what the level tracks (gaProgression::kType...)
    bool tutorialMission;  // ["tutorialMission"]: no achievement events while played
    float Targets[3];      // ["Targets"]: best results for three and two stars, and a third
                           // threshold for the score; negative: absent
    bool unlocked;
    int32_t stars;          // 0..3
    char victoryImage[32];  // ["victoryImage"]
    char victoryText[32];   // ["victoryText"]
    int32_t playlist;       // index of the playlist that lists the level
    int32_t galaxy;         // index of that playlist's galaxy
};

struct gaProgressionPlaylist {
    char name[32];                // ["name"]: string-table key
    int32_t starsRequired;        // ["starsrequired"]: above 0, a secret playlist opened by stars
    int32_t levels[6];            // level indices in play order
    int32_t levelCount;           // at least 1
    int32_t completedLevelCount;  // levels with a star
    int32_t lowestStars;          // fewest stars of its levels
    bool unlocked;                // any of its levels is unlocked
};

struct gaProgressionGalaxy {
    char name[32];         // ["name"]: string-table key
    int32_t playlists[8];  // playlist indices in order
    int32_t playlistCount;
    int32_t secretPlaylistCount;
    int32_t completedPlaylistCount;  // playlists whose every level has a star
    int32_t lowestStars;             // fewest stars of its playlists, 3 when it has none
    bool unlocked;                   // any of its playlists is unlocked
};

// The campaign: levels in playlists in galaxies, read once from the scripts "defines" and
// "progression", combined with the player's results in the Progression chunk of the save file
// into what the menus show: unlocks, stars, completion. Game thread only.
//
// The scripts are data: a list entry that names no table, a level without a script and a
// playlist left without levels are skipped, and only the first entries of each list up to the
// limits below are read, so every index kept here names a record that was filled.
class gaProgression : public elSingleton<gaProgression> {
public:
    static constexpr int32_t kMaxGalaxies = 6;
    static constexpr int32_t kMaxPlaylistsPerGalaxy = 8;
    static constexpr int32_t kMaxLevelsPerPlaylist = 6;
    static constexpr int32_t kMaxPlaylists = kMaxGalaxies * kMaxPlaylistsPerGalaxy;
    static constexpr int32_t kMaxLevels = kMaxPlaylists * kMaxLevelsPerPlaylist;
    static constexpr int32_t kNameSize = 32;
    static constexpr int32_t kSecretUnlockSlots = 5;

    // Level types.
    static constexpr int32_t kTypeTime = 0;
    static constexpr int32_t kTypeFuel = 1;
    static constexpr int32_t kTypeDamage = 2;
    static constexpr int32_t kTypeScripted = 4;
    static constexpr int32_t kTypeNone = 5;

    // The title of the free-play level, shown as it is.
    static constexpr const char16_t* kFreePlayTitle = u"FastTracking";

    // The campaign, made (empty) on first use.
    static gaProgression* instance();

    gaProgression();
    gaProgression(const gaProgression&) = delete;
    gaProgression& operator=(const gaProgression&) = delete;

    // Runs "defines" and then "progression" in a new script context and reads the campaign
    // from its globals. False when a script did not run; what its globals held is read anyway.
    bool load();
    // Reads the campaign from the globals of a context the scripts have run in.
    void readCampaign(elScriptContext& context);

    // Rebuilds unlocks, stars and summaries from the save file's Progression chunk.
    void applySaveData();
    // Stars of one level from its results and the unlock its completion earns; with notify the
    // chunk remembers a newly unlocked level as the last one.
    void updateLevel(int32_t level, bool notify);
    void updateAllLevels();
    void updatePlaylists();
    void updateGalaxies();
    // Opens every secret playlist whose galaxy holds the stars it needs.
    void unlockSecretPlaylists();
    // The level, its playlist and its galaxy; nothing for an index outside the campaign.
    void unlockLevel(int32_t level);
    void unlockGalaxy(int32_t galaxy);

    int32_t getGalaxyCount(bool onlyPlayable = false) const;
    int32_t getPlaylistCount() const { return playlistCount_; }
    int32_t getLevelCount() const { return levelCount_; }
    // Valid indices only.
    const gaProgressionLevel& getLevel(int32_t index) const { return levels_[index]; }
    const gaProgressionPlaylist& getPlaylist(int32_t index) const { return playlists_[index]; }
    const gaProgressionGalaxy& getGalaxy(int32_t index) const { return galaxies_[index]; }
    bool isLevel(int32_t index) const { return index >= 0 && index < levelCount_; }
    bool isPlaylist(int32_t index) const { return index >= 0 && index < playlistCount_; }
    bool isGalaxy(int32_t index) const { return index >= 0 && index < galaxyCount_; }

    // -1 when not found.
    int32_t findPlaylistOfLevel(int32_t level) const;
    int32_t findGalaxyOfPlaylist(int32_t playlist) const;
    int32_t getPlaylistPosition(int32_t playlist) const;
    int32_t getLevelPosition(int32_t level) const;
    // The first level whose script equals the name, ignoring case.
    int32_t findLevelByScript(const char* script) const;
    // The levels of the galaxy's playlists, and optionally its number of playlists.
    int32_t getGalaxyLevelCount(int32_t galaxy, int32_t* playlistCount = nullptr) const;
    bool isGalaxyPlayable(int32_t galaxy) const;
    // Stars of the playlist's levels that are not scripted.
    int32_t getPlaylistStars(int32_t playlist) const;
    // Stars of the galaxy, and the most it can hold, both without the first playlist of the
    // first galaxy, where the game is learnt.
    int32_t getGalaxyStars(int32_t galaxy) const;
    int32_t getMaxGalaxyStars(int32_t galaxy) const;
    int32_t getCompletedLevelCount() const;
    int32_t getCompletedPlaylistCount() const;
    float getCompletionPercent() const;
    // The first unlocked level after the index, outside secret playlists unless asked.
    int32_t findNextUnlockedLevel(int32_t level, bool includeSecret) const;
    bool isFinalLevel(int32_t level) const;
    bool isVictoryComplete() const;
    bool areSecretsComplete() const;
    void getSecretPlaylistUnlocks(bool (&unlocked)[kSecretUnlockSlots]) const;
    // The save file's last unlocked level when it names a level of the campaign, else 0.
    int32_t getLastUnlockedLevel() const;

    // Texts of the string table; an index outside the campaign gives the empty text.
    const char16_t* getGalaxyNameText(int32_t galaxy) const;
    const char16_t* getPlaylistNameText(int32_t playlist) const;
    // "<playlist position>-<level position> <name>", or "FastTracking" for no level.
    void getLevelTitle(int32_t level, char16_t* buffer, uint32_t capacityBytes) const;
    // "MissionNumberString" with the same two numbers.
    void getMissionNumberText(int32_t level, char16_t (&buffer)[64]) const;
    // "GalaxyWelcome" with the galaxy's name on the first level of every galaxy but the first;
    // false and the empty text elsewhere.
    bool getGalaxyWelcomeText(int32_t level, char16_t (&buffer)[256]) const;

private:
    void clear();
    void readGalaxy(elScriptContext& context, const elScriptValue& table);
    // True when the playlist got at least one level.
    bool readPlaylist(elScriptContext& context, const elScriptValue& table, int32_t galaxy);
    void readLevel(const elScriptValue& table, int32_t playlist, int32_t galaxy);
    bool isSecret(int32_t playlist) const { return playlists_[playlist].starsRequired > 0; }
    // Playlists that count towards a galaxy's stars.
    bool countsStars(int32_t galaxy, int32_t position) const {
        return galaxy != 0 || position != 0;
    }
    static gaSaveGameChunkProgression& chunk();

    gaProgressionLevel levels_[kMaxLevels];
    gaProgressionPlaylist playlists_[kMaxPlaylists];
    gaProgressionGalaxy galaxies_[kMaxGalaxies];
    int32_t galaxyCount_ = 0;
    int32_t playlistCount_ = 0;
    int32_t levelCount_ = 0;
};
