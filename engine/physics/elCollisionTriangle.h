#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"

// Triangles handed out by a triangle mesh's collections, in model coordinates unless said
// otherwise.
struct elCollisionTriangle {
    elVec3 corners[3];
    int32_t surfaceId = 0;  // 0 when the model has no surface ids
};

struct elCollisionTriangleWithNormal {
    elVec3 corners[3];
    int32_t surfaceId = 0;
    elVec3 normal;  // unit length
    elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
};

// A triangle that receives shadows: corners in world coordinates, and the y of its unit normal
// in model coordinates.
struct wsShadowReceiverTriangle {
    elVec3 corners[3];
    float normalY = 0.0f;
};
