#pragma once

#include "engine/core/elVec3.h"

// The plane a x + b y + c z + d = 0, with normal n = (a, b, c).
struct elPlane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    constexpr elPlane() = default;
    constexpr elPlane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}

    elVec3 normal() const { return {a, b, c}; }

    // The plane through p with normal n.
    static elPlane fromNormalAndPoint(const elVec3& n, const elVec3& p);

    // Parameter t of the hit origin + t dir, with no side or range test (t may be negative).
    // False, with t = 0, only when dir is exactly parallel to the plane.
    static bool intersectRay(const elVec3& origin, const elVec3& dir, const elPlane& plane,
                             float& t);
    // As intersectRay; on success writes the hit point.
    static bool intersectRayPoint(const elVec3& origin, const elVec3& dir, const elPlane& plane,
                                  elVec3& point);
    // True, writing the hit point, only when the segment reaches the plane (ends included).
    static bool intersectSegment(const elVec3& start, const elVec3& end, const elPlane& plane,
                                 elVec3& point);
};
