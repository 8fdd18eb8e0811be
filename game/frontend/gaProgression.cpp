/*
 * Combines the campaign records (levels in playlists in galaxies) with the player's results in the
 * save file's Progression chunk to derive unlocks, stars and completion summaries, and answers the
 * menus' lookups over them. applySaveData rebuilds everything in a fixed order: levels first, then
 * playlist summaries from level flags, then galaxy summaries from playlist summaries, and last the
 * galaxies the chunk records as unlocked. The unlock helpers also write to the chunk, setting its
 * last unlocked level and dirty flag. Index lookups return -1 when nothing matches, and most
 * queries treat an index outside the campaign as empty.
 */
#include "game/frontend/gaProgression.h"

#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaText.h"

// The progression arrays and the chunk's per-level and per-galaxy arrays must have the same size,
// so a level or galaxy index reads the matching saved slot.
static_assert(gaProgression::kMaxLevels == gaSaveGameChunkProgression::kLevelSlots);
static_assert(gaProgression::kMaxGalaxies == gaSaveGameChunkProgression::kGalaxySlots);

namespace {

int32_t lowest(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

gaProgression* gaProgression::instance() {
    if (!getInstance()) new gaProgression();
    return getInstance();
}

gaProgression::gaProgression() { clear(); }

gaSaveGameChunkProgression& gaProgression::chunk() {
    return gaSaveGameManager::instance()->getProgression();
}

void gaProgression::clear() {
    for (gaProgressionLevel& level : levels_) {
        // Resetting each record and marking it kTypeNone leaves no stale data from an earlier
        // read.
        level = gaProgressionLevel{};
        level.levelType = kTypeNone;
    }
    for (gaProgressionPlaylist& playlist : playlists_) playlist = gaProgressionPlaylist{};
    for (gaProgressionGalaxy& galaxy : galaxies_) galaxy = gaProgressionGalaxy{};
    galaxyCount_ = playlistCount_ = levelCount_ = 0;
}

void gaProgression::applySaveData() {
    // The order matters: playlist and galaxy summaries are built from the flags the previous step
    // has just set.
    updateAllLevels();
    updatePlaylists();
    updateGalaxies();
    const gaSaveGameChunkProgression& saved = chunk();
    // Galaxy 0 is skipped; only later galaxies are opened from the saved flags.
    for (int32_t g = 1; g < kMaxGalaxies; ++g) {
        if (saved.galaxyUnlocked[g]) unlockGalaxy(g);
    }
}

void gaProgression::updateLevel(int32_t index, bool notify) {
    if (!isLevel(index)) return;
    gaSaveGameChunkProgression& saved = chunk();
    gaProgressionLevel& level = levels_[index];
    const float best = saved.bestResult[index];
    // A level counts as completed with any positive best score or with any non-negative best
    // result, even when its stars are later computed as 0.
    const bool completed = saved.bestScore[index] > 0 || best >= 0.0f;
    level.stars = 0;
    if (level.levelType == kTypeScripted) {
        if (completed) level.stars = 3;
    } else if (best >= 0.0f) {
        level.stars = 3;
        if (best > level.Targets[0] && level.Targets[0] >= 0.0f) level.stars = 2;
        if (best > level.Targets[1] && level.Targets[1] >= 0.0f) --level.stars;
    }
    int32_t target = -1;
    // An unlockID of 0 or below unlocks nothing; otherwise the first level carrying that ID is the
    // target.
    for (int32_t i = 0; level.unlockID > 0 && i < levelCount_ && target < 0; ++i) {
        if (levels_[i].ID == level.unlockID) target = i;
    }
    if (completed && target >= 0) {
        // The chunk is changed only when notify is set and the target was still locked, so
        // rebuilding from save data leaves it untouched.
        if (!levels_[target].unlocked && notify) {
            saved.lastUnlockedLevel = target;
            saved.dirty = true;
        }
        unlockLevel(target);
    }
    // This runs after every level, using the star counts computed up to that point.
    unlockSecretPlaylists();
}

void gaProgression::updateAllLevels() {
    // Level 0 keeps its unlocked flag, so the campaign always keeps a way in.
    for (int32_t i = 1; i < levelCount_; ++i) levels_[i].unlocked = false;
    for (int32_t i = 0; i < levelCount_; ++i) updateLevel(i, false);
}

void gaProgression::updatePlaylists() {
    for (int32_t p = 0; p < playlistCount_; ++p) {
        gaProgressionPlaylist& playlist = playlists_[p];
        playlist.unlocked = false;
        playlist.completedLevelCount = 0;
        // The minimum starts at 3, so a playlist's lowestStars is the fewest stars among its
        // levels.
        playlist.lowestStars = 3;
        for (int32_t i = 0; i < playlist.levelCount; ++i) {
            const gaProgressionLevel& level = levels_[playlist.levels[i]];
            playlist.unlocked = playlist.unlocked || level.unlocked;
            if (level.stars > 0) ++playlist.completedLevelCount;
            playlist.lowestStars = lowest(playlist.lowestStars, level.stars);
        }
    }
}

void gaProgression::updateGalaxies() {
    for (int32_t g = 0; g < galaxyCount_; ++g) {
        gaProgressionGalaxy& galaxy = galaxies_[g];
        galaxy.unlocked = false;
        galaxy.completedPlaylistCount = 0;
        galaxy.lowestStars = 3;
        for (int32_t i = 0; i < galaxy.playlistCount; ++i) {
            const gaProgressionPlaylist& playlist = playlists_[galaxy.playlists[i]];
            galaxy.unlocked = galaxy.unlocked || playlist.unlocked;
            // A playlist counts as complete only when every one of its levels has at least one
            // star.
            if (playlist.completedLevelCount == playlist.levelCount)
                ++galaxy.completedPlaylistCount;
            galaxy.lowestStars = lowest(galaxy.lowestStars, playlist.lowestStars);
        }
    }
}

void gaProgression::unlockSecretPlaylists() {
    for (int32_t g = 0; g < galaxyCount_; ++g) {
        const gaProgressionGalaxy& galaxy = galaxies_[g];
        for (int32_t i = 0; i < galaxy.playlistCount; ++i) {
            const gaProgressionPlaylist& playlist = playlists_[galaxy.playlists[i]];
            // A secret playlist opens only its first level; the levels after it open through their
            // own unlock chains.
            if (isSecret(galaxy.playlists[i]) && getGalaxyStars(g) >= playlist.starsRequired)
                unlockLevel(playlist.levels[0]);
        }
    }
}

void gaProgression::unlockLevel(int32_t index) {
    if (!isLevel(index)) return;
    gaProgressionLevel& level = levels_[index];
    level.unlocked = true;
    // Setting the playlist and galaxy flags here keeps the summaries in step without a full
    // rebuild.
    playlists_[level.playlist].unlocked = true;
    galaxies_[level.galaxy].unlocked = true;
}

void gaProgression::unlockGalaxy(int32_t g) {
    // A galaxy with no playlists has no level to open and is left as it is.
    if (!isGalaxy(g) || galaxies_[g].playlistCount == 0) return;
    const int32_t first = playlists_[galaxies_[g].playlists[0]].levels[0];
    unlockLevel(first);
    gaSaveGameChunkProgression& saved = chunk();
    saved.galaxyUnlocked[g] = true;
    saved.lastUnlockedLevel = first;
    saved.dirty = true;
}

int32_t gaProgression::getGalaxyCount(bool onlyPlayable) const {
    if (!onlyPlayable) return galaxyCount_;
    int32_t count = 0;
    for (int32_t g = 0; g < galaxyCount_; ++g) {
        // This counts galaxies that have at least one level, whether or not they are unlocked,
        // unlike isGalaxyPlayable.
        if (getGalaxyLevelCount(g) > 0) ++count;
    }
    return count;
}

int32_t gaProgression::findPlaylistOfLevel(int32_t level) const {
    for (int32_t p = 0; p < playlistCount_; ++p) {
        for (int32_t i = 0; i < playlists_[p].levelCount; ++i) {
            if (playlists_[p].levels[i] == level) return p;
        }
    }
    return -1;
}

int32_t gaProgression::findGalaxyOfPlaylist(int32_t playlist) const {
    for (int32_t g = 0; g < galaxyCount_; ++g) {
        for (int32_t i = 0; i < galaxies_[g].playlistCount; ++i) {
            if (galaxies_[g].playlists[i] == playlist) return g;
        }
    }
    return -1;
}

int32_t gaProgression::getPlaylistPosition(int32_t playlist) const {
    const int32_t g = findGalaxyOfPlaylist(playlist);
    for (int32_t i = 0; g >= 0 && i < galaxies_[g].playlistCount; ++i) {
        if (galaxies_[g].playlists[i] == playlist) return i;
    }
    return -1;
}

int32_t gaProgression::getLevelPosition(int32_t level) const {
    const int32_t p = findPlaylistOfLevel(level);
    for (int32_t i = 0; p >= 0 && i < playlists_[p].levelCount; ++i) {
        if (playlists_[p].levels[i] == level) return i;
    }
    return -1;
}

int32_t gaProgression::findLevelByScript(const char* script) const {
    if (!script) return -1;
    // The search follows play order through the galaxies, so a level that no playlist lists is
    // never found.
    for (int32_t g = 0; g < galaxyCount_; ++g) {
        for (int32_t i = 0; i < galaxies_[g].playlistCount; ++i) {
            const gaProgressionPlaylist& playlist = playlists_[galaxies_[g].playlists[i]];
            for (int32_t j = 0; j < playlist.levelCount; ++j) {
                if (gaSameNameIgnoringCase(levels_[playlist.levels[j]].script, script))
                    return playlist.levels[j];
            }
        }
    }
    return -1;
}

int32_t gaProgression::getGalaxyLevelCount(int32_t g, int32_t* playlistCount) const {
    int32_t levels = 0;
    // For an invalid galaxy, both the level count and the playlist count come out as 0.
    const int32_t playlists = isGalaxy(g) ? galaxies_[g].playlistCount : 0;
    for (int32_t i = 0; i < playlists; ++i)
        levels += playlists_[galaxies_[g].playlists[i]].levelCount;
    if (playlistCount) *playlistCount = playlists;
    return levels;
}

bool gaProgression::isGalaxyPlayable(int32_t g) const {
    return isGalaxy(g) && galaxies_[g].unlocked && getGalaxyLevelCount(g) > 0;
}

int32_t gaProgression::getPlaylistStars(int32_t p) const {
    if (!isPlaylist(p)) return 0;
    int32_t stars = 0;
    for (int32_t i = 0; i < playlists_[p].levelCount; ++i) {
        const gaProgressionLevel& level = levels_[playlists_[p].levels[i]];
        if (level.levelType != kTypeScripted) stars += level.stars;
    }
    return stars;
}

int32_t gaProgression::getGalaxyStars(int32_t g) const {
    int32_t stars = 0;
    for (int32_t i = 0; isGalaxy(g) && i < galaxies_[g].playlistCount; ++i) {
        // countsStars leaves out the first playlist of galaxy 0.
        if (countsStars(g, i)) stars += getPlaylistStars(galaxies_[g].playlists[i]);
    }
    return stars;
}

int32_t gaProgression::getMaxGalaxyStars(int32_t g) const {
    int32_t stars = 0;
    for (int32_t i = 0; isGalaxy(g) && i < galaxies_[g].playlistCount; ++i) {
        if (!countsStars(g, i)) continue;
        const gaProgressionPlaylist& playlist = playlists_[galaxies_[g].playlists[i]];
        for (int32_t j = 0; j < playlist.levelCount; ++j) {
            // Each counted level that is not scripted adds 3. For example, a playlist of four
            // levels with one scripted level adds 9.
            if (levels_[playlist.levels[j]].levelType != kTypeScripted) stars += 3;
        }
    }
    return stars;
}

int32_t gaProgression::getCompletedLevelCount() const {
    int32_t count = 0;
    for (int32_t p = 0; p < playlistCount_; ++p) count += playlists_[p].completedLevelCount;
    return count;
}

int32_t gaProgression::getCompletedPlaylistCount() const {
    int32_t count = 0;
    for (int32_t g = 0; g < galaxyCount_; ++g) count += galaxies_[g].completedPlaylistCount;
    return count;
}

float gaProgression::getCompletionPercent() const {
    if (levelCount_ == 0) return 0.0f;
    int32_t stars = 0;
    for (int32_t i = 0; i < levelCount_; ++i) stars += levels_[i].stars;
    // Scripted levels count here too, at 3 stars each. For example, 15 stars over 10 levels gives
    // 50.
    return 100.0f * static_cast<float>(stars) / static_cast<float>(3 * levelCount_);
}

int32_t gaProgression::findNextUnlockedLevel(int32_t level, bool includeSecret) const {
    // A negative index starts the search at level 0. The search runs in index order.
    for (int32_t i = level < 0 ? 0 : level + 1; i < levelCount_; ++i) {
        if (levels_[i].unlocked && (includeSecret || !isSecret(levels_[i].playlist))) return i;
    }
    return -1;
}

bool gaProgression::isFinalLevel(int32_t level) const {
    if (!isLevel(level)) return false;
    // A level in a secret playlist is final only when it is the last level index of the whole
    // campaign.
    if (isSecret(levels_[level].playlist)) return level == levelCount_ - 1;
    // Otherwise, the final level is the last level of the last playlist, by index, that is not
    // secret.
    for (int32_t p = playlistCount_ - 1; p >= 0; --p) {
        if (!isSecret(p)) return level == playlists_[p].levels[playlists_[p].levelCount - 1];
    }
    return false;
}

bool gaProgression::isVictoryComplete() const {
    for (int32_t g = 0; g < galaxyCount_; ++g) {
        const gaProgressionGalaxy& galaxy = galaxies_[g];
        // Completed secret playlists also count towards this total. A campaign with no galaxies
        // counts as complete.
        if (galaxy.completedPlaylistCount < galaxy.playlistCount - galaxy.secretPlaylistCount)
            return false;
    }
    return true;
}

bool gaProgression::areSecretsComplete() const {
    for (int32_t p = 0; p < playlistCount_; ++p) {
        // When there are no secret playlists, this returns true.
        if (isSecret(p) && playlists_[p].completedLevelCount != playlists_[p].levelCount)
            return false;
    }
    return true;
}

void gaProgression::getSecretPlaylistUnlocks(bool (&unlocked)[kSecretUnlockSlots]) const {
    int32_t found = 0;
    for (bool& slot : unlocked) slot = false;
    // Only the first kSecretUnlockSlots secret playlists, in index order, fill the slots; any
    // remaining slots stay false.
    for (int32_t p = 0; p < playlistCount_ && found < kSecretUnlockSlots; ++p) {
        if (isSecret(p)) unlocked[found++] = playlists_[p].unlocked;
    }
}

int32_t gaProgression::getLastUnlockedLevel() const {
    const int32_t level = chunk().lastUnlockedLevel;
    return isLevel(level) ? level : 0;
}
