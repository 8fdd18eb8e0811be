/*
 * Finds a level's victory picture: a folder from a table indexed by the level's galaxy, joined
 * with the level's image key. Both out-arrays are cleared first, so they are empty whenever find
 * returns false.
 */
#include "game/frontend/gaVictoryPage.h"

#include <cstdio>

#include "game/frontend/gaProgression.h"

// Indexed by galaxy number.
const char* const gaVictoryPage::kFolders[kFolderCount] = {
    "BE/VictoryScreens/Helios_Final",
    "BE/VictoryScreens/Oceanus_Final",
    "BE/VictoryScreens/Hyperion_Final",
    "BE/VictoryScreens/Perses_Final",
};

bool gaVictoryPage::find(int32_t level, char (&textureSet)[kPathSize], char (&texture)[32]) {
    textureSet[0] = '\0';
    texture[0] = '\0';
    const gaProgression* campaign = gaProgression::instance();
    if (!campaign->isLevel(level)) return false;
    const gaProgressionLevel& record = campaign->getLevel(level);
    if (record.victoryImage[0] == '\0') return false;
    if (record.galaxy < 0 || record.galaxy >= kFolderCount) return false;
    // Each part is capped at 49 characters, so 49 + 1 + 49 characters plus the terminator fit in
    // 100.
    std::snprintf(textureSet, sizeof(textureSet), "%.49s/%.49s", kFolders[record.galaxy],
                  record.victoryImage);
    // Keys longer than 31 characters are cut to fit the 32-byte texture buffer.
    std::snprintf(texture, sizeof(texture), "%s", record.victoryImage);
    return true;
}
