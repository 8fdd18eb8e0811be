/*
 * Implements plane helpers. intersectRay solves dot(origin + t dir, n) + d = 0 for t, and the
 * point and segment variants reuse it.
 */
#include "engine/core/elPlane.h"

elPlane elPlane::fromNormalAndPoint(const elVec3& n, const elVec3& p) {
    // For n = (0, 1, 0) and p = (0, 5, 0), d = -5.
    return {n.x, n.y, n.z, -elVec3::dot(n, p)};
}

bool elPlane::intersectRay(const elVec3& origin, const elVec3& dir, const elPlane& plane,
                           float& t) {
    elVec3 n = plane.normal();
    float q = -elVec3::dot(dir, n);
    // Only exactly parallel directions fail; nearly parallel ones give a very large t.
    if (q == 0.0f) {
        t = 0.0f;
        return false;
    }
    // For the plane with d = -5, origin (0, 0, 0) and dir (0, 1, 0): q = -1, so t = (0 - 5) / -1 =
    // 5.
    t = (elVec3::dot(origin, n) + plane.d) / q;
    return true;
}

bool elPlane::intersectRayPoint(const elVec3& origin, const elVec3& dir, const elPlane& plane,
                                elVec3& point) {
    float t;
    if (!intersectRay(origin, dir, plane, t)) return false;
    point = origin + dir * t;
    return true;
}

bool elPlane::intersectSegment(const elVec3& start, const elVec3& end, const elPlane& plane,
                               elVec3& point) {
    elVec3 dir = end - start;
    float t;
    // Because dir is end - start, t in [0, 1] spans the segment.
    if (!intersectRay(start, dir, plane, t) || t < 0.0f || t > 1.0f) return false;
    point = start + dir * t;
    return true;
}
