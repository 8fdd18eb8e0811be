#pragma once

#include <cstdint>

// What one attempt at a level came to: the values the level's end sequence measured, and the
// rules that turn them into the level's best result, its best score, its stars and the way on
// from the results screen. The end sequence fills the values before the back end switches to
// the end-of-level screens, which read them. Game thread only.
class gaLevelResult {
public:
    // What "Next" on the results screen leads to.
    enum class Next { quit, credits, level };
    struct Score {
        uint32_t previousBest;  // the level's best score before this attempt
        bool newHighScore;      // the attempt's points beat it
        uint32_t totalBest;     // the best scores of every level, after this attempt
    };

    // The shared record.
    static gaLevelResult& instance();

    // Every value back to 0.
    void clear();

    // The goal kind of a level (its levelType); the kind without a goal for an index outside
    // the campaign.
    static int32_t getGoalKind(int32_t level);
    // The value a best result keeps for the kind: the level time, the ship's tracked fuel use,
    // the shield damage taken, 0 for a scripted level; -1 (nothing to keep) for other kinds.
    float getStoredValue(int32_t kind) const;
    // The value the screen shows and rates: the level time, the fuel used, the damage taken;
    // 0 for other kinds.
    float getGoalValue(int32_t kind) const;
    // Three stars, one fewer above the first target and one fewer again above the second; a
    // negative target is absent and a negative value keeps three. Equal keeps the better; a
    // value that is no number earns one.
    static int32_t computeStars(float value, float target0, float target1);
    // The stars of this attempt at the level (targets 0 outside the campaign).
    int32_t getStars(int32_t level) const;

    // A won attempt's value becomes the level's best result when there was none or it is lower
    // (equal stores nothing); the chunk is flagged dirty and the campaign's unlocks and stars
    // are brought up to date. True when it stored.
    bool storeBestResult(int32_t finishReason, int32_t level) const;
    // A won attempt whose points beat the level's best score keeps them (flagging the chunk
    // dirty). Outside the campaign nothing is read or kept and the previous best counts as 0.
    Score settleBestScore(int32_t finishReason, int32_t level) const;

    // The way on from a level: the credits after the campaign's final level, else the next
    // unlocked level (secret playlists only from inside one), into nextLevel. Outside the
    // campaign, and when no later level is unlocked, Next acts as Quit.
    static Next findNext(int32_t level, int32_t& nextLevel);
    // The position among the first four secret playlists of the one a result opened: the first
    // flag set after that was not set before; -1 for none.
    static int32_t findBonusPlaylist(const bool (&before)[5], const bool (&after)[5]);

    float levelTime = 0.0f;
    float fuelUsed = 0.0f;
    float trackedFuelUsed = 0.0f;  // the fuel use a fuel level's best result keeps
    float damageTaken = 0.0f;
    float shield = 0.0f;
    float fuel = 0.0f;
    float positionX = 0.0f;
    float positionY = 0.0f;
    uint32_t points = 0;
};
