#pragma once

#include <cstdint>

#include "game/world/gaLevelObject.h"

// A mine: a static object that arms when the ship comes inside its outer radius, counts down
// its trigger time and explodes with the ship if it is still inside at zero. A ship that leaves
// in time disarms it; the count then runs back up five times as fast.
class gaObjectMine : public gaLevelObject {
public:
    enum State : int32_t { kIdle = 0, kArming = 1, kDisarming = 2, kExploded = 3 };

    // Bad values are reported through the reader.
    gaObjectMine(const elScriptValue& entry, gaLevelReader& reader, float itemAngle,
                 int32_t itemNumber, int32_t worldIndex);

    void reset() override;
    void update() override;
    void updatePaused() override;
    bool isMine() const override { return true; }

    // Time left of the count, 0 (explosion) to 1 (full).
    float countLeft() const;

    float countdown = 3.0f;
    float triggerTime = 3.0f;
    // Speed of the light's blinking: 1 at rest, 5 to 10 while the count runs.
    float blinkRate = 1.0f;
    int32_t state = kIdle;
    // The light model: the high-detail one for a high-detail mine.
    bool highDetailLight = false;
};
