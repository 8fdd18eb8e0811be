#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/scene/elVisual3d.h"
#include "game/world/gaLevelObject.h"

class elScriptValue;
class gaLevelReader;

// The space station the ship launches from and refuels at by orbiting it. The launch station
// keeps the facing the player aims while the ship is docked on its rim; every other station turns
// to face the ship. A station is activated when the ship first comes within its activation
// radius (a launch station starts activated). While the ship sits on its rim the station can
// show a launch guide: chevrons in the level's plane ahead of the ship, pointing the way it will
// launch.
class gaObjectStation : public gaLevelObject {
public:
    static constexpr const char* kLaunchGuideModel = "be/launchguide/launchguide";
    // The guide's origin lies this many station radii out along the facing; the model reaches
    // forward from there along its own x axis.
    static constexpr float kLaunchGuideDistance = 1.7f;

    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float itemAngle,
                               int32_t itemNumber, int32_t worldIndex);

    gaObjectStation();
    ~gaObjectStation() override;

    // The launch guide, hidden until the ship's station control shows it.
    void createVisuals() override;
    void releaseVisuals() override;
    void update() override;
    void reset() override;
    bool isStation() const override { return true; }
    bool isPlanet() const override { return false; }

    // Looks along the direction (up (0, 0, 1)); a zero direction looks along (0, 0, 1). The
    // launch guide turns with it.
    void setFacing(const elVec3& direction);
    const elVec3& getFacing() const { return facing; }
    // Shows or hides the launch guide, then places it.
    void showLaunchGuide(bool show);
    // Puts the guide where the station faces: the station's orientation with the model's x axis
    // turned onto the facing and its z axis out of the level's plane, 1.7 radii out.
    void placeLaunchGuide();
    bool isLaunchGuideShown() const { return launchGuideVisual && launchGuideVisual->visible; }
    // The station's own transform: looking along the facing, up (0, 0, 1), at its position.
    elMatrix34 getTransform() const;

    elVec3 facing{0.0f, 1.0f, 0.0f};
    elVec3 initialFacing{0.0f, 1.0f, 0.0f};
    bool isLaunchStation = false;
    bool activated = false;
    float activationRadius = 0.0f;
    elSSP<elVisual3d> launchGuideVisual;
};
