#pragma once

#include "engine/core/elVec3.h"

// A collision query's ray: the segment from origin to origin + direction x length. The direction
// is expected to have unit length; distances along the ray are in its units.
struct elCollisionRay {
    elVec3 origin;
    elVec3 direction;
    float length = 0.0f;

    elVec3 end() const { return origin + direction * length; }
};
