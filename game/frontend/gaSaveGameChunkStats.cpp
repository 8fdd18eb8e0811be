/*
 * Keeps the statistics chunk's lifetime counters and times, and moves them to and from a bit
 * stream. The two member-pointer tables fix the file order, so reset, read and write walk the same
 * fields in the same sequence. The manager calls read and write and clears the dirty flag itself.
 * Reset, count and addGalaxyAttempt set that flag.
 */
#include "game/frontend/gaSaveGameChunkStats.h"

#include <cmath>

#include "game/frontend/gaBitStream.h"

namespace {

using Stats = gaSaveGameChunkStats;

// The values in file order, so that reading, writing and resetting cannot disagree.
constexpr float Stats::*kFloats[] = {
    &Stats::distance,      &Stats::fuelUsed,        &Stats::fuelRefilled,
    &Stats::shieldDamaged, &Stats::shieldRecharged, &Stats::timePlayed,
    &Stats::timeInLight,   &Stats::timeInShadow,    &Stats::timeInOrbit};
// Adding a counter here changes the stored layout and the bytes the chunk writes, which are
// bounded by getMaxBytes.
constexpr uint32_t Stats::*kCounters[] = {
    &Stats::launches,       &Stats::plasmaCollected,  &Stats::plasmaDelivered,
    &Stats::sunsSaved,      &Stats::sunsLost,         &Stats::flares,
    &Stats::novas,          &Stats::superNovas,       &Stats::sunsExpired,
    &Stats::slingShots,     &Stats::solarSurfs,       &Stats::longestSurfChain,
    &Stats::shipsDestroyed, &Stats::meteorsDestroyed, &Stats::minesDetonated};

}  // namespace

void gaSaveGameChunkStats::reset() {
    for (auto field : kFloats) this->*field = 0.0f;
    for (auto field : kCounters) this->*field = 0;
    for (uint32_t& attempts : galaxyAttempts) attempts = 0;
    achievementsAwarded = 0;
    lowFuelTutorialShown = false;
    lowShieldTutorialShown = false;
    dirty = true;
}

// Counters are taken as stored, and only the floats are checked: a NaN or infinite value becomes
// 0. The dirty flag is left to the caller.
void gaSaveGameChunkStats::read(gaBitStream& stream) {
    for (auto field : kFloats) {
        const float value = stream.readFloat();
        this->*field = std::isfinite(value) ? value : 0.0f;
    }
    for (auto field : kCounters) this->*field = stream.readUInt32();
    for (uint32_t& attempts : galaxyAttempts) attempts = stream.readUInt32();
    achievementsAwarded = stream.readUInt32();
    lowFuelTutorialShown = stream.readBool();
    lowShieldTutorialShown = stream.readBool();
}

void gaSaveGameChunkStats::write(gaBitStream& stream) const {
    for (auto field : kFloats) stream.writeFloat(this->*field);
    for (auto field : kCounters) stream.writeUInt32(this->*field);
    for (uint32_t attempts : galaxyAttempts) stream.writeUInt32(attempts);
    stream.writeUInt32(static_cast<uint32_t>(achievementsAwarded));
    stream.writeBool(lowFuelTutorialShown);
    stream.writeBool(lowShieldTutorialShown);
}

namespace {

// The sum is checked against the room left below UINT32_MAX, so the check itself cannot wrap. For
// example, a counter at 4294967290 plus 10 finds 10 greater than 5 and stops at UINT32_MAX.
void addStoppingAtMax(uint32_t& counter, uint32_t amount) {
    counter = amount > UINT32_MAX - counter ? UINT32_MAX : counter + amount;
}

}  // namespace

void gaSaveGameChunkStats::count(uint32_t gaSaveGameChunkStats::*counter, uint32_t amount) {
    addStoppingAtMax(this->*counter, amount);
    dirty = true;
}

void gaSaveGameChunkStats::addGalaxyAttempt(int32_t galaxy) {
    // An index outside 0..3 changes nothing, not even the dirty flag.
    if (galaxy < 0 || galaxy >= kGalaxyAttemptSlots) return;
    addStoppingAtMax(galaxyAttempts[galaxy], 1);
    dirty = true;
}
