/*
 * Records a newly chosen level together with the playlist and galaxy that contain it, as looked up
 * in the campaign progression.
 */
#include "game/frontend/gaLevelSelection.h"

#include "game/frontend/gaProgression.h"

void gaLevelSelection::setLevel(gaLevelSelection& selection, int32_t level) {
    // Selecting the same level again keeps its attempts and change count, but its playlist and
    // galaxy are still looked up afresh.
    if (level != selection.level) {
        ++selection.changeCount;
        selection.attempts = 0;
    }
    const gaProgression* progression = gaProgression::instance();
    selection.playlist = progression->findPlaylistOfLevel(level);
    selection.galaxy =
        selection.playlist == -1 ? -1 : progression->findGalaxyOfPlaylist(selection.playlist);
    selection.level = level;
}
