#pragma once

#include <cstdint>

#include "game/frontend/gaSaveGameChunk.h"

// The player's lifetime statistics and awarded achievements.
class gaSaveGameChunkStats : public gaSaveGameChunk {
public:
    static constexpr int32_t kGalaxyAttemptSlots = 4;

    gaSaveGameChunkStats() { reset(); }

    void reset() override;
    // A float that is not finite reads as 0; the high half of the achievement mask as 0.
    void read(gaBitStream& stream) override;
    // Only the low 32 bits of the achievement mask are stored.
    void write(gaBitStream& stream) const override;
    int32_t getSaveWeight() const override { return 150; }
    int32_t getMaxBytes() const override { return 136; }
    const char* getDebugName() const override { return "Stats"; }

    // Adds to one of the counters and flags the chunk dirty. A counter stops at its largest
    // value instead of wrapping round to 0.
    void count(uint32_t gaSaveGameChunkStats::*counter, uint32_t amount = 1);
    // Counts an attempt at a level of the galaxy, as count does. Only the first four galaxies
    // have a counter; attempts elsewhere are not counted.
    void addGalaxyAttempt(int32_t galaxy);

    float distance;
    float fuelUsed;
    float fuelRefilled;
    float shieldDamaged;
    float shieldRecharged;
    float timePlayed;  // seconds, as the three below
    float timeInLight;
    float timeInShadow;
    float timeInOrbit;

    uint32_t launches;
    uint32_t plasmaCollected;
    uint32_t plasmaDelivered;
    uint32_t sunsSaved;
    uint32_t sunsLost;
    uint32_t flares;  // sun waves that were neither nova nor super nova
    uint32_t novas;
    uint32_t superNovas;
    uint32_t sunsExpired;
    uint32_t slingShots;
    uint32_t solarSurfs;
    uint32_t longestSurfChain;  // a maximum
    uint32_t shipsDestroyed;
    uint32_t meteorsDestroyed;
    uint32_t minesDetonated;
    uint32_t galaxyAttempts[kGalaxyAttemptSlots];

    // Bit n: achievement n awarded.
    uint64_t achievementsAwarded;
    bool lowFuelTutorialShown;
    bool lowShieldTutorialShown;
};
