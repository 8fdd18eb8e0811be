#pragma once

#include <cstdint>

#include "game/world/gaLevelObject.h"

class elScriptValue;
class gaLevelReader;

// The space station the ship launches from and refuels at by orbiting it. The launch station
// keeps the facing the player aims while the ship is docked on its rim; every other station turns
// to face the ship. A station is activated when the ship first comes within its activation
// radius (a launch station starts activated).
class gaObjectStation : public gaLevelObject {
public:
    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float itemAngle,
                               int32_t itemNumber, int32_t worldIndex);

    gaObjectStation();

    void update() override;
    void reset() override;
    bool isStation() const override { return true; }
    bool isPlanet() const override { return false; }

    // Looks along the direction (up (0, 0, 1)); a zero direction looks along (0, 0, 1).
    void setFacing(const elVec3& direction);
    const elVec3& getFacing() const { return facing; }
    void showLaunchGuide(bool show) { launchGuideShown = show; }

    elVec3 facing{0.0f, 1.0f, 0.0f};
    elVec3 initialFacing{0.0f, 1.0f, 0.0f};
    bool isLaunchStation = false;
    bool activated = false;
    float activationRadius = 0.0f;
    bool launchGuideShown = false;
};
