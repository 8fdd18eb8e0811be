/*
 * Holds the per-level best results and scores and the galaxy unlock flags. read and write walk the
 * same order: each level's best result and then its score, both as floats, then the galaxy flags,
 * then the last unlocked level as 32 bits. reset unlocks only galaxy 0.
 */
#include "game/frontend/gaSaveGameChunkProgression.h"

#include <cmath>

#include "game/frontend/gaBitStream.h"

namespace {

constexpr float kTwoTo32 = 4294967296.0f;

// NaN, zero and negative values give 0, values from 2^32 up give UINT32_MAX, and the rest are cut
// toward zero, so 12345.7 gives 12345.
uint32_t wholeScore(float stored) {
    if (!(stored > 0.0f)) return 0;  // NaN too
    if (stored >= kTwoTo32) return UINT32_MAX;
    return static_cast<uint32_t>(stored);
}

}  // namespace

void gaSaveGameChunkProgression::reset() {
    for (int32_t i = 0; i < kLevelSlots; ++i) {
        bestResult[i] = -1.0f;
        bestScore[i] = 0;
    }
    for (int32_t g = 0; g < kGalaxySlots; ++g) galaxyUnlocked[g] = g == 0;
    lastUnlockedLevel = 0;
    dirty = true;
}

void gaSaveGameChunkProgression::read(gaBitStream& stream) {
    for (int32_t i = 0; i < kLevelSlots; ++i) {
        const float best = stream.readFloat();
        bestResult[i] = std::isnan(best) ? -1.0f : best;
        bestScore[i] = wholeScore(stream.readFloat());
    }
    for (bool& unlocked : galaxyUnlocked) unlocked = stream.readBool();
    lastUnlockedLevel = static_cast<int32_t>(stream.readUInt32());
}

void gaSaveGameChunkProgression::write(gaBitStream& stream) const {
    for (int32_t i = 0; i < kLevelSlots; ++i) {
        stream.writeFloat(bestResult[i]);
        // Scores above 2^24 lose precision as floats: 16777217 is written as 16777216.
        stream.writeFloat(static_cast<float>(bestScore[i]));
    }
    for (bool unlocked : galaxyUnlocked) stream.writeBool(unlocked);
    stream.writeUInt32(static_cast<uint32_t>(lastUnlockedLevel));
}

uint32_t gaSaveGameChunkProgression::getTotalScore() const {
    uint32_t total = 0;
    for (uint32_t score : bestScore) total += score;
    return total;
}
