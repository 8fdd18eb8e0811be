#pragma once

#include <cstdint>

#include "game/frontend/gaSaveGameChunk.h"

// The player's campaign results, one slot per level of the campaign (by its index there), and
// what has been unlocked.
class gaSaveGameChunkProgression : public gaSaveGameChunk {
public:
    static constexpr int32_t kLevelSlots = 288;
    static constexpr int32_t kGalaxySlots = 6;

    gaSaveGameChunkProgression() { reset(); }

    void reset() override;
    // A best result that is not a number reads as never completed. A best score is stored as
    // the nearest float of its value; one that is not a whole unsigned 32-bit number reads as
    // 0 when below, the largest such number when above.
    void read(gaBitStream& stream) override;
    void write(gaBitStream& stream) const override;
    int32_t getSaveWeight() const override { return 200; }
    int32_t getMaxBytes() const override { return 2324; }
    const char* getDebugName() const override { return "Event Progression"; }

    // Sum of the best scores, wrapping as 32-bit.
    uint32_t getTotalScore() const;

    // The best value of the level's tracked statistic, lower being better; -1: never completed.
    float bestResult[kLevelSlots];
    uint32_t bestScore[kLevelSlots];
    bool galaxyUnlocked[kGalaxySlots];
    // As read from the file: check it against the campaign before using it as an index.
    int32_t lastUnlockedLevel;
};
