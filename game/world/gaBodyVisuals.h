#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual3d.h"
#include "game/world/gaSunLighting.h"

class gaLevelWorld;
class gaLevelObject;
class gaObjectSun;

// What the level's bodies show round them in the main view: the gravity ring at a planet's,
// mine's or large sun's reach with the soft gravity glow, a planet's rays turned toward its
// nearest sun, the shadow it casts away from each of the first four suns (an asteroid's shaped
// by its outline, with a back shadow on its far side), and the glows that plasma close to a
// planet or mine lights on its surface. Bodies are found again by their index in the world's
// list. Game thread only.
class gaBodyVisuals {
public:
    static constexpr int32_t kSunSlots = 4;
    static constexpr int32_t kGlows = 10;
    // Plasma lights a glow closer than this.
    static constexpr float kGlowReach = 5.0f;
    // The renderer draws a visual's nodes opaque at full opacity and at the visual's own
    // opacity below it: the gravity glow and the rays are faint veils, and no ring or glow quite
    // opaque.
    static constexpr uint8_t kSoftAlpha = 254;

    gaBodyVisuals() = default;
    ~gaBodyVisuals() { release(); }
    gaBodyVisuals(const gaBodyVisuals&) = delete;
    gaBodyVisuals& operator=(const gaBodyVisuals&) = delete;

    void build(const gaLevelWorld& world);
    void update(const gaLevelWorld& world);
    void release();

    // The ring's model for an outer radius: the star ring from 10 units, else the station ring.
    static const char* gravityRingModel(float outerRadius);
    // The ring's opacity: wide rings fade more, the star ring down to 64, the station ring 127.
    static uint8_t gravityRingAlpha(float outerRadius);
    // The station ring's opacity, which a station's own ring keeps at any size.
    static uint8_t stationRingAlpha(float outerRadius);
    // How the other suns wash a shadow out: each adds (facing + 1) x (1 - distance / reach),
    // facing being the cosine between the shadow's direction and the way to that sun; the sum
    // takes gain x 255 / 6 off the opacity per unit. Level bodies use kBodyWash; the ship's own
    // shadows are washed out more gently, by suns up to 100 units away.
    struct Wash {
        float reach;
        float gain;
    };
    static constexpr Wash kBodyWash{40.0f, 4.0f};
    using SunList = gaSunLighting::SunList;
    // A shadow's own opacity at its sun's distance: dark next to the sun, gone at 50 units.
    static int32_t shadowAlpha(float sunDistance);
    // How much opacity the other suns' wash takes off a shadow, 0 to 255.
    static int32_t shadowWash(float wash, Wash rule = kBodyWash);
    // A shadow's opacity from sun i of suns, the others washing it out by the rule.
    static int32_t shadowOpacity(const elVec3& point, const SunList& suns, size_t i, Wash rule);
    // Places the shadow that something of the size at point throws away from sun i of suns,
    // the others washing it out by the rule, its opacity then scaled by fade; it shows while
    // shown and while its size and opacity are above 0.
    static void placeShadow(elVisual3d& shadow, const elVec3& point, float size,
                            const SunList& suns, size_t i, Wash rule, float fade, bool shown);
    // A plasma glow's opacity at a distance: full up to half the reach, gone at the reach.
    static uint8_t plasmaGlowAlpha(float distance);
    // The glow model of a sun colour; null for a colour without one.
    static const char* glowModel(int32_t colour);
    // The points of an asteroid model's outline: the meshes named "...ShadowNode..." of its
    // companion model (the model's name followed by "Nodes"), scaled by the radius.
    static std::vector<elVec3> shadowNodesOf(const std::string& model, float radius);

    struct BodyModel {
        int32_t object = -1;
        elSSP<elVisual3d> gravityRing;
        elSSP<elVisual3d> gravity;
        elSSP<elVisual3d> rays;
        std::array<elSSP<elVisual3d>, kSunSlots> shadows;
        // Asteroids only: the back shadows, and the outline's nodes relative to the rock's
        // centre, already scaled by its radius.
        std::array<elSSP<elVisual3d>, kSunSlots> shadowBacks;
        std::vector<elVec3> shadowNodes;
        std::vector<elSSP<elVisual3d>> glows;
    };
    const std::vector<BodyModel>& bodyModels() const { return bodies_; }

private:
    void updateShadows(const gaLevelWorld& world, const gaLevelObject& body, BodyModel& entry);
    void updateGlows(const gaLevelWorld& world, const gaLevelObject& body, BodyModel& entry);
    std::vector<BodyModel> bodies_;
};
