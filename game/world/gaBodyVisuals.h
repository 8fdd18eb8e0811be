#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual3d.h"

class gaLevelWorld;
class gaLevelObject;
class gaObjectSun;

// What the level's bodies show round them in the main view: the gravity ring at a planet's,
// mine's or large sun's reach with the soft gravity glow, a planet's rays turned toward its
// nearest sun, the shadow it casts away from each of the first four suns, and the glows that
// plasma close to a planet or mine lights on its surface. Bodies are found again by their index
// in the world's list. Game thread only.
class gaBodyVisuals {
public:
    static constexpr int32_t kSunSlots = 4;
    static constexpr int32_t kGlows = 10;
    // Plasma lights a glow closer than this.
    static constexpr float kGlowReach = 5.0f;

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
    // How the other suns wash a shadow out: each adds (facing + 1) x (1 - distance / reach),
    // facing being the cosine between the shadow's direction and the way to that sun; the sum
    // takes gain x 255 / 6 off the opacity per unit. Level bodies use kBodyWash; the ship's own
    // shadows are washed out more gently, by suns up to 100 units away.
    struct Wash {
        float reach;
        float gain;
    };
    static constexpr Wash kBodyWash{40.0f, 4.0f};
    // The suns nearest to a point, nearest first (list order on ties), with their distances:
    // at most four, chosen among the world's first 64 suns.
    using SunList = std::vector<std::pair<float, const gaObjectSun*>>;
    static SunList nearestSuns(const gaLevelWorld& world, const elVec3& point);
    // A shadow's own opacity at its sun's distance: dark next to the sun, gone at 50 units.
    static int32_t shadowAlpha(float sunDistance);
    // How much opacity the other suns' wash takes off a shadow, 0 to 255.
    static int32_t shadowWash(float wash, Wash rule = kBodyWash);
    // Places the shadow that something of the size at point throws away from sun i of suns,
    // the others washing it out by the rule, its opacity then scaled by fade; it shows while
    // shown and while its size and opacity are above 0.
    static void placeShadow(elVisual3d& shadow, const elVec3& point, float size,
                            const SunList& suns, size_t i, Wash rule, float fade, bool shown);
    // A plasma glow's opacity at a distance: full up to half the reach, gone at the reach.
    static uint8_t plasmaGlowAlpha(float distance);
    // The glow model of a sun colour; null for a colour without one.
    static const char* glowModel(int32_t colour);

    struct BodyModel {
        int32_t object = -1;
        elSSP<elVisual3d> gravityRing;
        elSSP<elVisual3d> gravity;
        elSSP<elVisual3d> rays;
        std::array<elSSP<elVisual3d>, kSunSlots> shadows;
        std::vector<elSSP<elVisual3d>> glows;
    };
    const std::vector<BodyModel>& bodyModels() const { return bodies_; }

private:
    void updateShadows(const gaLevelWorld& world, const gaLevelObject& body, BodyModel& entry);
    void updateGlows(const gaLevelWorld& world, const gaLevelObject& body, BodyModel& entry);
    std::vector<BodyModel> bodies_;
};
