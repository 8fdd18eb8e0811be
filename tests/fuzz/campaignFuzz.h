#pragma once

// What the save-file and campaign fuzz targets share: the demo's scripts from the data sources,
// and a pass over everything the game derives from a campaign and a save file's results.
#include <string>

#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "tests/support/tempFolder.h"

inline const std::string& demoScript(const char* name) {
    static const std::string defines =
        readFile(std::string(KESTAVO_DATA_SOURCE) + "/scripts/defines.luac");
    static const std::string progression =
        readFile(std::string(KESTAVO_DATA_SOURCE) + "/scripts/progression.luac");
    return std::string(name) == "defines" ? defines : progression;
}

// Rebuilds the derived state from the results and asks every question the menus ask, about
// every level, as the current level.
inline void walkCampaign(gaProgression& campaign, gaAchievements& achievements) {
    campaign.applySaveData();
    campaign.getLastUnlockedLevel();
    bool secrets[gaProgression::kSecretUnlockSlots];
    campaign.getSecretPlaylistUnlocks(secrets);
    campaign.getCompletionPercent();
    for (int32_t g = 0; g < campaign.getGalaxyCount(); ++g) {
        campaign.getMaxGalaxyStars(g);
        campaign.isGalaxyPlayable(g);
        campaign.unlockGalaxy(g);
    }
    char16_t title[256];
    char16_t number[64];
    for (int32_t level = -1; level <= campaign.getLevelCount(); ++level) {
        gaCurrentLevel::instance()->levelIndex = level;
        campaign.updateLevel(level, true);
        campaign.getLevelTitle(level, title, sizeof title);
        campaign.getMissionNumberText(level, number);
        campaign.getGalaxyWelcomeText(level, title);
        campaign.isFinalLevel(level);
        campaign.findNextUnlockedLevel(level, false);
        campaign.findLevelByScript(campaign.isLevel(level) ? campaign.getLevel(level).script : "");
        achievements.recordEvent(level);
        while (achievements.awardNext() >= 0) {
        }
    }
    campaign.updatePlaylists();
    campaign.updateGalaxies();
    for (int32_t id = -1; id <= gaAchievements::kIdCount; ++id) {
        achievements.getTitleText(id, title);
        achievements.getInfoText(id, title);
    }
}
