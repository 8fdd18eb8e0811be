#pragma once

#include <vector>

#include "engine/core/elVec3.h"

// The shadow an asteroid throws from one sun, shaped by the rock's shadow nodes (points on its
// outline): the two nodes that look furthest apart from the sun make the silhouette, whose width
// across the light sizes the shadow and whose depth along it (or a bulge between the two nodes)
// sizes the back shadow that darkens the rock's far side.
struct gaAsteroidShadow {
    // The shadow's size across the light; 0 shows none.
    float size = 0.0f;
    // The back shadow's length; 0 or less hides it.
    float backWidth = 0.0f;
    // The far node lies left of the light: the back shadow is turned half round.
    bool flip = false;
    // Where the shadow starts: beside the far node, halfway across the silhouette.
    elVec3 position;

    // nodes are in world space, in the model's order; an empty list gives an empty shadow at
    // the sun's position (callers size a rock without nodes by its radius instead).
    static gaAsteroidShadow fromNodes(const std::vector<elVec3>& nodes, const elVec3& sun,
                                      const elVec3& rock);
    // Strictly inside the triangle a, b, c taken clockwise, in the level's plane.
    static bool pointInTriangle2d(const elVec3& x, const elVec3& a, const elVec3& b,
                                  const elVec3& c);
};
