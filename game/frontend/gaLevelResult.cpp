/*
 * Turns the values measured in one level attempt into stars, a stored best result, a stored best
 * score and the way on from the results screen. Level type, star targets and unlocks come from the
 * campaign progression. Bests are written into the save game's progression chunk, which is then
 * marked dirty. storeBestResult also refreshes the campaign's level, playlist and galaxy state
 * after it writes.
 */
#include "game/frontend/gaLevelResult.h"

#include <cmath>

#include "game/frontend/gaFinishReason.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"

gaLevelResult& gaLevelResult::instance() {
    static gaLevelResult result;
    return result;
}

// Assigning a default-constructed record resets every field to its in-class initializer.
void gaLevelResult::clear() { *this = gaLevelResult(); }

int32_t gaLevelResult::getGoalKind(int32_t level) {
    const gaProgression* campaign = gaProgression::instance();
    return campaign->isLevel(level) ? campaign->getLevel(level).levelType
                                    : gaProgression::kTypeNone;
}

float gaLevelResult::getStoredValue(int32_t kind) const {
    switch (kind) {
        case gaProgression::kTypeTime: return levelTime;
        case gaProgression::kTypeFuel: return trackedFuelUsed;
        case gaProgression::kTypeDamage: return damageTaken;
        // A scripted level keeps 0, which passes the non-negative test in storeBestResult; the -1
        // of other kinds fails it, so those levels never store a best result.
        case gaProgression::kTypeScripted: return 0.0f;
        default: return -1.0f;
    }
}

float gaLevelResult::getGoalValue(int32_t kind) const {
    switch (kind) {
        case gaProgression::kTypeTime: return levelTime;
        case gaProgression::kTypeFuel: return fuelUsed;
        case gaProgression::kTypeDamage: return damageTaken;
        default: return 0.0f;
    }
}

int32_t gaLevelResult::computeStars(float value, float target0, float target1) {
    // A value that is no number rates as badly as the points give it.
    if (std::isnan(value)) return 1;
    if (value < 0.0f) return 3;
    int32_t stars = 3;
    // The comparisons are strict. Example with targets 60 and 90: a value of 75 gives 2 stars, 95
    // gives 1, and exactly 60 keeps 3. A negative first target with a valid second still drops 3
    // to 2 above the second.
    if (value > target0 && target0 >= 0.0f) stars = 2;
    if (value > target1 && target1 >= 0.0f) --stars;
    return stars;
}

int32_t gaLevelResult::getStars(int32_t level) const {
    const gaProgression* campaign = gaProgression::instance();
    // Outside the campaign both targets stay 0, so any positive value earns one star and a value
    // of 0 keeps three.
    float target0 = 0.0f;
    float target1 = 0.0f;
    if (campaign->isLevel(level)) {
        target0 = campaign->getLevel(level).Targets[0];
        target1 = campaign->getLevel(level).Targets[1];
    }
    return computeStars(getGoalValue(getGoalKind(level)), target0, target1);
}

bool gaLevelResult::storeBestResult(int32_t finishReason, int32_t level) const {
    if (finishReason != gaFinishReason::kWon) return false;
    gaProgression* campaign = gaProgression::instance();
    if (!campaign->isLevel(level)) return false;
    const float value = getStoredValue(getGoalKind(level));
    gaSaveGameChunkProgression& results = gaSaveGameManager::instance()->getProgression();
    const float best = results.bestResult[level];
    // Both tests are negated comparisons, so a NaN value or a NaN best stores nothing. A negative
    // best means there is none yet, so any value of 0 or more is taken. Otherwise only a strictly
    // lower value replaces it: with a best of 42.0, a value of 40.5 stores and 42.0 does not.
    if (!(value >= 0.0f) || !(best < 0.0f || value < best)) return false;
    results.bestResult[level] = value;
    results.dirty = true;
    campaign->updateLevel(level, true);
    campaign->updatePlaylists();
    campaign->updateGalaxies();
    return true;
}

gaLevelResult::Score gaLevelResult::settleBestScore(int32_t finishReason, int32_t level) const {
    Score score{0, false, 0};
    gaSaveGameChunkProgression& results = gaSaveGameManager::instance()->getProgression();
    const bool inCampaign = gaProgression::instance()->isLevel(level);
    if (inCampaign) score.previousBest = results.bestScore[level];
    // newHighScore is set even for an attempt that was not won, though only a win keeps the
    // points. Outside the campaign previousBest stays 0, so any positive points count as new.
    score.newHighScore = points > score.previousBest;
    if (finishReason == gaFinishReason::kWon) {
        if (inCampaign && points > score.previousBest) {
            results.bestScore[level] = points;
            results.dirty = true;
        }
        // totalBest is only filled on a win and stays 0 otherwise. It is read after the store, so
        // it includes this attempt's points.
        score.totalBest = results.getTotalScore();
    }
    return score;
}

gaLevelResult::Next gaLevelResult::findNext(int32_t level, int32_t& nextLevel) {
    nextLevel = -1;
    const gaProgression* campaign = gaProgression::instance();
    if (!campaign->isLevel(level)) return Next::quit;
    if (campaign->isFinalLevel(level)) return Next::credits;
    const int32_t playlist = campaign->getLevel(level).playlist;
    // A playlist with a positive starsRequired counts as secret, and that flag is passed on to the
    // unlock search.
    const bool secret = campaign->getPlaylist(playlist).starsRequired > 0;
    nextLevel = campaign->findNextUnlockedLevel(level, secret);
    // A negative index from the search means no unlocked level follows, so Next falls back to
    // quit.
    return nextLevel < 0 ? Next::quit : Next::level;
}

int32_t gaLevelResult::findBonusPlaylist(const bool (&before)[5], const bool (&after)[5]) {
    // Only indices 0 to 3 are compared; the fifth flag of each array is not read here. Example:
    // before {1,0,0,0} and after {1,0,1,1} gives 2, the lowest newly set index.
    for (int32_t i = 0; i < 4; ++i) {
        if (after[i] && !before[i]) return i;
    }
    return -1;
}
