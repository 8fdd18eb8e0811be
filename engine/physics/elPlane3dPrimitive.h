#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"
#include "engine/physics/elCollisionPrimitive3d.h"

// An infinite, one-sided plane: points p with normal . p + d = 0, d being minus the distance
// given. Rays hit it only when they run against its normal; the normal need not have unit length.
// The plane's transform does not move it.
class elPlane3dPrimitive : public elSingleSurfaceTypePrimitive3d {
public:
    elPlane3dPrimitive(const elVec3& normal, float distance, uint32_t mask, int32_t surfaceId)
        : elSingleSurfaceTypePrimitive3d(elCollisionType::plane, mask),
          normal_(normal),
          d_(-distance),
          facingNormal_(normal),
          surfaceId_(surfaceId) {}

    bool rayTest(const elCollisionRay& ray, elCollisionHit* hit) override;
    bool acceptsRay(const elCollisionRay& /*ray*/) override { return false; }

    const elVec3& normal() const { return normal_; }
    float d() const { return d_; }
    int32_t surfaceId() const { return surfaceId_; }

private:
    elVec3 normal_;
    float d_;
    elVec3 facingNormal_;
    int32_t surfaceId_;
};
