#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"
#include "engine/scene/elVisual.h"

// A deferred light (visual type 8), added to the scene by post-processing as a light volume
// where the level renders depth and normals: a sphere for a point light, a half-sphere for a
// spot light. Game thread only.
class elVisualLight : public elVisual {
public:
    static constexpr int32_t kPoint = 0;
    static constexpr int32_t kSpot = 1;

    elVisualLight() { type = kVisualLight; }

    int32_t kind = kPoint;
    elVec3 position;
    elVec3 direction{0.0f, -1.0f, 0.0f};
    // Spot extents along the light's three axes.
    elVec3 spotExtents{1.0f, 1.0f, 1.0f};
    // The two cone-angle pairs of a spot light.
    float coneAngles[2][2] = {};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float radius = 1.0f;
};
