#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/scene/elVisual3d.h"
#include "game/player/gaObjectNodeCallback.h"
#include "game/world/gaBodyVisuals.h"

class gaLevelWorld;

// What the ship shows besides its hull in the main view: its lights, drawn late among the
// transparent things and never culled, their light nodes lifted toward the camera by the node
// hook and their beacon turning with the model's animation; and the four shadows the ship
// throws away from its nearest suns, faded in and out with the ship's exposure to their heat.
// Game thread only.
class gaShipVisuals {
public:
    static constexpr const char* kLightsModel = "be/ship/shiplights";
    static constexpr const char* kShadowModel = "be/planetshadow/planetshadow";
    static constexpr int32_t kShadows = gaBodyVisuals::kSunSlots;
    static constexpr int32_t kLightsDrawOrder = 253;
    static constexpr uint8_t kLightsAlpha = 254;
    // Other suns wash the ship's shadows out less than a body's, and from further away.
    static constexpr gaBodyVisuals::Wash kShadowWash{100.0f, 2.0f};

    gaShipVisuals() = default;
    ~gaShipVisuals() { release(); }
    gaShipVisuals(const gaShipVisuals&) = delete;
    gaShipVisuals& operator=(const gaShipVisuals&) = delete;

    // The lights and the four shadows (hidden until placed), sized for a ship of that radius.
    void build(float shipRadius);
    void release();
    // The lights take the hull's pose and scale; both show only while the ship does.
    void follow(const elMatrix34& pose, float scale, bool shown);
    // Shadow slot i placed at the ship's position away from sun i of suns, at the fade; the
    // slots beyond the suns are hidden with hide.
    void placeShadow(size_t i, const elVec3& position, const gaBodyVisuals::SunList& suns,
                     float fade, bool shown);
    void hideShadow(size_t i);

    const elSSP<elVisual3d>& lights() const { return lights_; }
    const std::array<elSSP<elVisual3d>, kShadows>& shadows() const { return shadows_; }
    const gaObjectNodeCallback* lightsHook() const { return hook_.get(); }

private:
    elSSP<elVisual3d> lights_;
    std::unique_ptr<gaObjectNodeCallback> hook_;
    std::array<elSSP<elVisual3d>, kShadows> shadows_;
    float shadowSize_ = 0.0f;
};
