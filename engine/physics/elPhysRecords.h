#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"

class elPhysBody;

// What the last pair test found: the two bodies of the reported contact and that contact's
// points. A non-null body B means the bodies touch.
struct elPhysPairResult {
    elPhysBody* bodyA = nullptr;
    elPhysBody* bodyB = nullptr;
    elVec3 positionOnA;
    elVec3 localPointA;
    elVec3 localPointB;
};

// One contact point as the receiving body sees it.
struct elPhysContactPoint {
    elVec3 position;    // world
    elVec3 localPoint;  // in the receiving body's frame
    elVec3 normal;      // pointing away from the other body
    float impulse = 0.0f;
};

// The contacts of one body with another during one simulation substep. One report object serves
// every call, so a body copies what it keeps.
struct elPhysContactReport {
    elPhysBody* other = nullptr;
    vectorfast<elPhysContactPoint> points;
};

// One hit of a ray test against a body.
struct elPhysRayHit {
    elVec3 point;
    elVec3 normal;
    float reserved[4] = {};
    elPhysBody* body = nullptr;
    float fraction = 0.0f;  // 0 at the ray's start, 1 at its end
    float rayLength = 0.0f;
    int32_t surfaceId = 0;
};

using elPhysRayHitList = vectorfast<elPhysRayHit>;
