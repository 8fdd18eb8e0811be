#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"

// Decides which achievements the player has earned. Ids 0 to 47 have a condition; only 0 to 31
// are ever awarded, as bits of the Stats chunk's achievement mask, so awards live in the save
// file. Ids 1 to 6 rest on gameplay events the level reports while it runs; the others on the
// statistics and the campaign's stars. Game thread only.
class gaAchievements : public elSingleton<gaAchievements> {
public:
    static constexpr int32_t kIdCount = 48;
    static constexpr int32_t kAwardableCount = 32;
    // The id that may be earned while a scripted level (or no level) is current.
    static constexpr int32_t kTutorialPlaylistId = 9;

    // The tracker, made on first use.
    static gaAchievements* instance();

    // Sets event n's bit (n modulo 32), except while the current level is a tutorial mission
    // or no level of the campaign is current.
    void recordEvent(int32_t n);
    bool isEventRecorded(int32_t n) const;
    // The id's condition; false for every id but 9 while no level of the campaign, or a
    // scripted one, is current. A playlist or galaxy the campaign does not have, or a galaxy
    // without levels, is never perfect.
    bool isConditionMet(int32_t id) const;
    // Awards the lowest id from 0 to 31 that is met and not yet awarded, flagging the Stats
    // chunk dirty; -1 when there is none. One id per call.
    int32_t awardNext();
    int32_t countAwarded() const;
    // Title and description texts; for ids about a playlist or galaxy the key's text is a format
    // given that playlist's or galaxy's name.
    void getTitleText(int32_t id, char16_t (&text)[256]) const;
    void getInfoText(int32_t id, char16_t (&text)[256]) const;
    // Takes over the awards the online game service reports, when there is one.
    void syncFromOnline();

    // Bit n: gameplay event n happened since the start (or since the game data was deleted).
    uint32_t eventBits = 0;

private:
    // True while awards other than id 9 are held back.
    bool isGated() const;
};
