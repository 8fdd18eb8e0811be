// The campaign's texts, from the string table.
#include "engine/core/elWideFormat.h"
#include "engine/core/elWideText.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaText.h"

// Galaxy names are string-table keys that gaKeyText turns into display text; an index outside the
// campaign gives an empty string.
const char16_t* gaProgression::getGalaxyNameText(int32_t galaxy) const {
    return isGalaxy(galaxy) ? gaKeyText(galaxies_[galaxy].name) : u"";
}

const char16_t* gaProgression::getPlaylistNameText(int32_t playlist) const {
    return isPlaylist(playlist) ? gaKeyText(playlists_[playlist].name) : u"";
}

// Positions are counted from one, so the third level of the first playlist gives "1-3 " followed
// by the level's name text. A level outside the campaign gets the free play title.
void gaProgression::getLevelTitle(int32_t level, char16_t* buffer, uint32_t capacityBytes) const {
    if (!isLevel(level)) {
        wideCopy(kFreePlayTitle, buffer, capacityBytes);
        return;
    }
    wideFormat(buffer, capacityBytes, u"%i-%i %s", getPlaylistPosition(levels_[level].playlist) + 1,
               getLevelPosition(level) + 1, gaKeyText(levels_[level].name));
}

void gaProgression::getMissionNumberText(int32_t level, char16_t (&buffer)[64]) const {
    const int32_t playlist = isLevel(level) ? levels_[level].playlist : -1;
    wideFormat(buffer, sizeof buffer, gaKeyText("MissionNumberString"),
               getPlaylistPosition(playlist) + 1, getLevelPosition(level) + 1);
}

bool gaProgression::getGalaxyWelcomeText(int32_t level, char16_t (&buffer)[256]) const {
    buffer[0] = 0;
    // Only the first level of the first playlist of a galaxy after the first gets a welcome;
    // otherwise the buffer is left empty.
    if (!isLevel(level) || levels_[level].galaxy == 0) return false;
    const gaProgressionGalaxy& galaxy = galaxies_[levels_[level].galaxy];
    if (playlists_[galaxy.playlists[0]].levels[0] != level) return false;
    wideFormat(buffer, sizeof buffer, gaKeyText("GalaxyWelcome"),
               getGalaxyNameText(levels_[level].galaxy));
    return true;
}
