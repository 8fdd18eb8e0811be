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
// It is drawn in two parts: the inner part keeps one orientation all level, the outer part turns
// with the facing and plays its model's animation in a loop. Its gravity ring shows how far it
// reaches, and it throws a shadow away from each of the four nearest suns.
class gaObjectStation : public gaLevelObject {
public:
    static constexpr const char* kInnerModel = "be/spacestation/spacestationinr";
    static constexpr const char* kOuterModel = "be/spacestation/spacestation";
    static constexpr const char* kRingModel = "be/gravity/gravity_station";
    static constexpr const char* kShadowModel = "be/planetshadow/planetshadow";
    static constexpr const char* kLaunchGuideModel = "be/launchguide/launchguide";
    static constexpr int32_t kShadows = 4;
    // The shadow is a little wider than the station.
    static constexpr float kShadowScale = 1.25f;
    // The guide's origin lies this many station radii out along the facing; the model reaches
    // forward from there along its own x axis.
    static constexpr float kLaunchGuideDistance = 1.7f;

    static gaLevelObject* make(const elScriptValue& entry, gaLevelReader& reader, float itemAngle,
                               int32_t itemNumber, int32_t worldIndex);

    gaObjectStation();
    ~gaObjectStation() override;

    // The two parts, the gravity ring, the shadows and the launch guide (hidden until the
    // ship's station control shows it).
    void createVisuals() override;
    void releaseVisuals() override;
    void update() override;
    void reset() override;
    // The parts, the ring and the shadows show only while the station is active.
    void setActive(bool on) override;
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
    // Time into the outer part's animation and its length, in seconds.
    float loopTime = 0.0f;
    float loopLength = 0.0f;
    elSSP<elVisual3d> innerVisual;
    elSSP<elVisual3d> outerVisual;
    elSSP<elVisual3d> ringVisual;
    elSSP<elVisual3d> shadowVisuals[kShadows];
    elSSP<elVisual3d> launchGuideVisual;

private:
    // The parts, ring and shadows follow the station; the parts are lit by the nearest suns.
    void placeVisuals();
};
