#include "engine/physics/elPlane3dPrimitive.h"

#include "engine/physics/elCollisionHit.h"

// Finds where the segment from origin to end meets the plane, then accepts the hit only when the
// ray's direction runs against the facing normal or along the plane.
bool elPlane3dPrimitive::rayTest(const elCollisionRay& ray, elCollisionHit* hit) {
    const elVec3 segment = ray.end() - ray.origin;
    const float denominator = -elVec3::dot(segment, normal_);
    if (denominator == 0.0f) return false;
    const float side = elVec3::dot(ray.origin, normal_) + d_;
    // Solving normal . (origin + t * segment) + d = 0 gives t = side / denominator. For example,
    // normal (0,1,0), d 0, origin (0,2,0) and end (0,-2,0) give denominator 4, side 2 and t 0.5.
    const float t = side / denominator;
    // Written as a negated range test, so a NaN t also misses.
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    const float facing = elVec3::dot(ray.direction, facingNormal_);
    // Without a record, this is a yes/no test of the facing check alone.
    if (hit == nullptr) return facing <= 0.0f;
    if (facing > 0.0f) return false;
    hit->normal = facingNormal_;
    hit->point = ray.origin + segment * t;
    hit->surfaceId = surfaceId_;
    // The distance is measured in lengths of the direction: in the example above, a direction of
    // (0,-1,0) gives 2 / 1 = 2.
    hit->distance = side / -elVec3::dot(ray.direction, normal_);
    return true;
}
