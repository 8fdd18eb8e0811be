#pragma once

#include "game/world/gaLevelObject.h"

// A target a tutorial level places for the ship: while the ship touches it the level script
// hears "targetReached" with the marker's name. A marker may stand elsewhere while the player
// steers with inverted thrust, so that one target suits both steering senses.
class gaObjectTutorialMarker : public gaLevelObject {
public:
    // Bad values are reported through the reader.
    gaObjectTutorialMarker(const elScriptValue& entry, gaLevelReader& reader, int32_t type,
                           int32_t worldIndex);

    void update() override;

    elVec3 invertedPosition;
    // The marker's model shows: it is active and no pad is in use.
    bool modelShown = true;
};
