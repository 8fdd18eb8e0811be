#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionPrimitive3d.h"
#include "engine/physics/elCollisionRay.h"

// One ray hit. Copying a hit adds a reference to its primitive.
struct elCollisionHit {
    float distance = -1.0f;  // along the ray from its origin
    elVec3 point;
    elVec3 normal;
    int32_t surfaceId = -1;
    elSSP<elCollisionPrimitive3d> primitive;  // set by triangle meshes; planes leave it null
    elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
};

using elCollisionHitList = vectorfast<elCollisionHit>;

// A ray waiting for the collision device's batch, with the caller's hit list (may be null) and
// a flag that the queue keeps for the caller.
struct elCollisionQueuedRay {
    elCollisionRay ray;
    elCollisionHitList* hits = nullptr;
    uint8_t flag = 0;
};

// Stable sort by ascending distance: equal distances keep their order.
void sortHitsByDistance(elCollisionHitList& hits);
