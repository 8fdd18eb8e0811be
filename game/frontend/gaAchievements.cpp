/*
 * Tracks achievement conditions and awards. The running level records gameplay events into
 * eventBits, and isConditionMet checks each id against those bits, the saved statistics and the
 * campaign's star ratings. awardNext marks the first met and unawarded id in the Stats chunk's
 * mask. textsOf maps an id to its text keys and to the playlist or galaxy that names it, and
 * makeText fills a wide buffer from them. syncFromOnline merges the awards the online game service
 * reports into the same mask.
 */
#include "game/frontend/gaAchievements.h"

#include <bit>

#include "engine/core/elFormat.h"
#include "engine/core/elWideFormat.h"
#include "engine/core/elWideText.h"
#include "engine/tools/elGameService.h"
#include "engine/tools/elNetwork.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaText.h"

namespace {

// The getAchievementState result that syncFromOnline counts as achieved.
constexpr int32_t kAchieved = 2;

// How the texts of an id are made: a key for the title and one for the description (null:
// none), and whether they are formats given a playlist's or a galaxy's name.
struct Texts {
    enum Subject { none, playlist, galaxy };
    const char* title;
    const char* info;
    Subject subject = none;
    int32_t index = -1;  // the playlist or galaxy
    bool infoNamed = true;
};

// Ids 0 to 8: title and description keys.
const char* const kPlainKeys[][2] = {
    {"AchievementSaviorTitle", "AchievementSaviorInfo"},
    {"AchievementHopperTitle", "AchievementHopperInfo"},
    {"AchievementSolarSurferTitle", "AchievementSolarSurferInfo"},
    {"AchievementNiceShotTitle", "AchievementNiceShotInfo"},
    {"AchievementConservationistTitle", "AchievementConservationistInfo"},
    {"AchievementVampireTitle", "AchievementVampireInfo"},
    {"AchievementScavengerTitle", "AchievementScavengerInfo"},
    {"AchievementVictoryCompleteTitle", "AchievementVictoryCompleteInfo"},
    {"AchievementSecretsCompleteTitle", "AchievementSecretsCompleteInfo"}};

Texts textsOf(int32_t id) {
    // Brace initialisation leaves subject as none, so these texts are copied without a name.
    if (id >= 0 && id <= 8) return {kPlainKeys[id][0], kPlainKeys[id][1]};
    if (id >= 10 && id <= 26) {
        // Ids 10 to 26 name playlists 1 to 17; playlist 0 belongs to id 9.
        return {"AchievementPlaylistTitle", "AchievementPlaylistInfo", Texts::playlist, id - 9};
    }
    if (id >= 32 && id <= 43) {
        // Ids 32 to 43 carry on with playlists 18 to 29, after the galaxy and universe ids.
        return {"AchievementPlaylistTitle", "AchievementPlaylistInfo", Texts::playlist, id - 14};
    }
    if (id >= 27 && id <= 30) {
        return {"AchievementGalaxyTitle", "AchievementGalaxyInfo", Texts::galaxy, id - 27};
    }
    switch (id) {
        case 9:
            return {"AchievementPlaylistTitle", "AchievementTutorialInfo", Texts::playlist, 0,
                    false};
        case 31: return {"AchievementUniverseTitle", "AchievementUniverseInfo"};
        // No playlist or galaxy gives these a name; they are never awarded.
        case 44:
        case 45: return {"AchievementPlaylistTitle", "AchievementGalaxyInfo", Texts::playlist, -1};
        case 46:
        // Ids 46 and 47 name galaxies 4 and 5 and have no description, so their info text comes
        // out empty.
        case 47: return {"AchievementGalaxyTitle", nullptr, Texts::galaxy, id - 42};
        default: return {nullptr, nullptr};
    }
}

void makeText(const char* key, const Texts& texts, bool named, char16_t (&text)[256]) {
    text[0] = 0;
    if (!key) return;
    // Unnamed texts are copied plain; named ones use the key's text as a format, with the playlist
    // or galaxy name as its argument.
    if (!named || texts.subject == Texts::none) {
        wideCopy(gaKeyText(key), text, sizeof text);
        return;
    }
    const gaProgression& campaign = *gaProgression::instance();
    const char16_t* name = texts.subject == Texts::playlist
                               ? campaign.getPlaylistNameText(texts.index)
                               : campaign.getGalaxyNameText(texts.index);
    wideFormat(text, sizeof text, gaKeyText(key), name);
}

bool isPlaylistPerfect(int32_t playlist) {
    const gaProgression& campaign = *gaProgression::instance();
    return campaign.isPlaylist(playlist) && campaign.getPlaylist(playlist).lowestStars == 3;
}

bool isGalaxyPerfect(int32_t galaxy) {
    const gaProgression& campaign = *gaProgression::instance();
    return campaign.isGalaxy(galaxy) && campaign.getGalaxyLevelCount(galaxy) > 0 &&
           campaign.getGalaxy(galaxy).lowestStars == 3;
}

bool isUniversePerfect() {
    const gaProgression& campaign = *gaProgression::instance();
    // Unlike isGalaxyPerfect, this does not skip galaxies without levels; with no galaxies at all
    // it returns true.
    for (int32_t g = 0; g < campaign.getGalaxyCount(); ++g) {
        if (campaign.getGalaxy(g).lowestStars != 3) return false;
    }
    return true;
}

gaSaveGameChunkStats& stats() { return gaSaveGameManager::instance()->getStats(); }

}  // namespace

gaAchievements* gaAchievements::instance() {
    if (!getInstance()) new gaAchievements();
    return getInstance();
}

void gaAchievements::recordEvent(int32_t n) {
    const gaProgression& campaign = *gaProgression::instance();
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    if (!campaign.isLevel(level) || campaign.getLevel(level).tutorialMission) return;
    // n is masked to 0 to 31, so event 33 sets the same bit as event 1.
    eventBits |= 1u << (static_cast<uint32_t>(n) & 31u);
}

bool gaAchievements::isEventRecorded(int32_t n) const {
    return ((eventBits >> (static_cast<uint32_t>(n) & 31u)) & 1u) != 0;
}

bool gaAchievements::isGated() const {
    const gaProgression& campaign = *gaProgression::instance();
    const int32_t level = gaCurrentLevel::instance()->levelIndex;
    return !campaign.isLevel(level) ||
           campaign.getLevel(level).levelType == gaProgression::kTypeScripted;
}

bool gaAchievements::isConditionMet(int32_t id) const {
    if (id < 0 || id >= kIdCount) return false;
    if (id != kTutorialPlaylistId && isGated()) return false;
    const gaProgression& campaign = *gaProgression::instance();
    if (id >= 1 && id <= 6) return isEventRecorded(id);
    // The ranges are tested before the switch; ids 9 to 26 check playlists 0 to 17, e.g. id 12
    // checks playlist 3.
    if (id >= 9 && id <= 26) return isPlaylistPerfect(id - 9);
    if (id >= 27 && id <= 30) return isGalaxyPerfect(id - 27);
    if (id >= 32 && id <= 43) return isPlaylistPerfect(id - 14);
    // Only ids 46 and 47 reach this line, because of the range check at the top; they check
    // galaxies 4 and 5.
    if (id >= 46) return isGalaxyPerfect(id - 42);
    switch (id) {
        case 0: return stats().sunsSaved >= 1;
        case 7: return campaign.isVictoryComplete();
        case 8: return campaign.areSecretsComplete();
        case 31: return isUniversePerfect();
        default: return false;
    }
}

int32_t gaAchievements::awardNext() {
    gaSaveGameChunkStats& saved = stats();
    // Scanning from id 0 makes lower ids come out first; the caller calls again for each further
    // award.
    for (int32_t id = 0; id < kAwardableCount; ++id) {
        const uint64_t bit = uint64_t{1} << id;
        if ((saved.achievementsAwarded & bit) || !isConditionMet(id)) continue;
        saved.achievementsAwarded |= bit;
        saved.dirty = true;
        return id;
    }
    return -1;
}

int32_t gaAchievements::countAwarded() const {
    // Only the low 32 bits are counted, matching the 32 awardable ids.
    return std::popcount(static_cast<uint32_t>(stats().achievementsAwarded));
}

void gaAchievements::getTitleText(int32_t id, char16_t (&text)[256]) const {
    const Texts texts = textsOf(id);
    makeText(texts.title, texts, true, text);
}

void gaAchievements::getInfoText(int32_t id, char16_t (&text)[256]) const {
    const Texts texts = textsOf(id);
    makeText(texts.info, texts, texts.infoNamed, text);
}

void gaAchievements::syncFromOnline() {
    elNetwork* network = elNetwork::getInstance();
    elGameService* service = network ? network->getGameService() : nullptr;
    // Nothing changes when there is no network or game service, or while the service is not ready.
    if (!service || service->isNotReady()) return;
    gaSaveGameChunkStats& saved = stats();
    for (int32_t id = 0; id < kAwardableCount; ++id) {
        char name[16];
        // Service names are KV_ followed by the decimal id, e.g. KV_12.
        formatString(name, sizeof name, "KV_%d", id);
        const uint64_t bit = uint64_t{1} << id;
        // Awards are only ever added here; an award the service does not report stays in the mask.
        if (service->getAchievementState(name, 0, -1) != kAchieved ||
            (saved.achievementsAwarded & bit))
            continue;
        saved.achievementsAwarded |= bit;
        saved.dirty = true;
    }
}
