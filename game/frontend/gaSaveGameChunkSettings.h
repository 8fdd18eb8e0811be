#pragma once

#include "game/frontend/gaSaveGameChunk.h"

// The player's settings.
class gaSaveGameChunkSettings : public gaSaveGameChunk {
public:
    gaSaveGameChunkSettings() { reset(); }

    void reset() override;
    // Volumes outside 0..1 are held to it, and a volume that is not a number reads as 1.
    void read(gaBitStream& stream) override;
    void write(gaBitStream& stream) const override;
    void copyTo(gaSaveGameChunkSettings& other) const override;
    int32_t getSaveWeight() const override { return 150; }
    int32_t getMaxBytes() const override { return 340; }
    const char* getDebugName() const override { return "Settings"; }

    // Kept and written back; nothing else reads these three.
    bool reservedFlag;
    int32_t reservedIndex;  // -1..6, stored in 3 bits with 7 for -1
    float reservedValue;

    float musicVolume;    // 0..1
    float effectsVolume;  // 0..1
    bool onlineEnabled;
    bool facebookEnabled;
    bool dataWasDeleted;
    bool invertThrust;
};
