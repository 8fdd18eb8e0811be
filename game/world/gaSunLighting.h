#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/elVec3.h"

class elVisualShader;
class gaLevelObject;
class gaLevelWorld;
class gaObjectSun;

// How the suns light a body: its four point-light slots filled from the nearest suns that reach
// it, and the slots left over lit from behind by the first suns' fill light, so a body shows a
// lit face toward each sun and a faint rim on its far side. Game thread only.
class gaSunLighting {
public:
    static constexpr int32_t kSlots = 4;
    // A sun's light stands this high above the level's plane.
    static constexpr float kLightLift = 7.0f;
    // The fill light stands this far beyond the body, lowered this much for plain bodies.
    static constexpr float kFillDistance = 10.0f;
    static constexpr float kFillDrop = 5.0f;

    // The four suns nearest to the point, nearest first (list order on ties), each with its
    // distance, chosen among the world's first 64 suns.
    using SunList = std::vector<std::pair<float, const gaObjectSun*>>;
    static SunList nearestSuns(const gaLevelWorld& world, const elVec3& point);
    // Fills the block's lit flag and light slots for the body.
    static void apply(const gaLevelWorld& world, const gaLevelObject& body, elVisualShader& block);
};
