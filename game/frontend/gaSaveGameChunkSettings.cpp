/*
 * Reads and writes the player's settings as a fixed sequence of bits, and resets them to defaults.
 * read and write keep the same order; five reserved bits are written as false and skipped on read.
 * read holds both volumes to 0..1 and treats a NaN volume as full. copyTo copies every field but
 * keeps the destination's enabled flag and marks it dirty.
 */
#include "game/frontend/gaSaveGameChunkSettings.h"

#include <cmath>

#include "game/frontend/gaBitStream.h"

namespace {

constexpr int kReservedBits = 5;
// Three bits hold the index, and their all-ones value 7 stands for no index (-1).
constexpr uint32_t kNoIndex = 7;

// A stored volume of 1.5 reads as 1, and -0.2 reads as 0.
float volume(float stored) {
    if (std::isnan(stored)) return 1.0f;
    return stored < 0.0f ? 0.0f : (stored > 1.0f ? 1.0f : stored);
}

}  // namespace

void gaSaveGameChunkSettings::reset() {
    reservedFlag = true;
    reservedIndex = -1;
    musicVolume = 1.0f;
    effectsVolume = 1.0f;
    reservedValue = 2.0f;
    onlineEnabled = true;
    facebookEnabled = false;
    dataWasDeleted = false;
    invertThrust = false;
    dirty = true;
}

void gaSaveGameChunkSettings::read(gaBitStream& stream) {
    reservedFlag = stream.readBool();
    const uint32_t index = stream.readBits(3);
    reservedIndex = index == kNoIndex ? -1 : static_cast<int32_t>(index);
    musicVolume = volume(stream.readFloat());
    effectsVolume = volume(stream.readFloat());
    reservedValue = stream.readFloat();
    onlineEnabled = stream.readBool();
    facebookEnabled = stream.readBool();
    for (int i = 0; i < kReservedBits; ++i) stream.readBool();
    dataWasDeleted = stream.readBool();
    invertThrust = stream.readBool();
}

void gaSaveGameChunkSettings::write(gaBitStream& stream) const {
    stream.writeBool(reservedFlag);
    stream.writeBits(reservedIndex == -1 ? kNoIndex : static_cast<uint8_t>(reservedIndex & 7), 3);
    stream.writeFloat(musicVolume);
    stream.writeFloat(effectsVolume);
    stream.writeFloat(reservedValue);
    stream.writeBool(onlineEnabled);
    stream.writeBool(facebookEnabled);
    for (int i = 0; i < kReservedBits; ++i) stream.writeBool(false);
    stream.writeBool(dataWasDeleted);
    stream.writeBool(invertThrust);
}

void gaSaveGameChunkSettings::copyTo(gaSaveGameChunkSettings& other) const {
    const bool enabled = other.enabled;
    other = *this;
    other.enabled = enabled;
    other.dirty = true;
}
