/*
 * Implements quaternion product, normalisation, axis-angle construction, conversion to matrix rows
 * and interpolation along the shorter arc. Near-zero lengths and short arcs are handled without
 * dividing by tiny values.
 */
#include "engine/core/elQuat.h"

#include <cmath>

namespace {

// Squared lengths at most this far from 0 or 1 count as 0 or 1.
constexpr float kNormaliseEpsilon = 0.000001f;
// Below this 1 - cos the arc is short enough to blend linearly.
constexpr float kLinearBlendLimit = 0.1f;

}  // namespace

elQuat quatMultiply(const elQuat& a, const elQuat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void quatNormalise(elQuat& q) {
    float s = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A nearly zero quaternion becomes all zeros rather than dividing by a tiny length.
    if (s <= kNormaliseEpsilon) {
        q = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    // A quaternion that is already unit length stays bit-for-bit unchanged.
    if (std::fabs(s - 1.0f) <= kNormaliseEpsilon) return;
    float k = 1.0f / std::sqrt(s);
    q = {q.x * k, q.y * k, q.z * k, q.w * k};
}

void quatFromAxisAngle(elQuat& out, const elVec3& axis, float radians) {
    // For radians = pi about (0, 0, 1), the result is about (0, 0, 1, 0).
    float s = std::sin(radians * 0.5f);
    out = {axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f)};
    // A non-unit axis still yields a unit quaternion after this step.
    quatNormalise(out);
}

void quatToMatrix(const elQuat& q, elMatrix34& out) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    out.rows[0] = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w)};
    out.rows[1] = {2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w)};
    out.rows[2] = {2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)};
}

bool quatSlerp(const elQuat& from, const elQuat& to, elQuat& out, float t) {
    elQuat target = to;
    float c = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    // q and -q are the same rotation, so negating to picks the shorter arc.
    if (c < 0.0f) {
        c = -c;
        target = {-to.x, -to.y, -to.z, -to.w};
    }
    float a, b;
    // At c = 0.95, 1 - c = 0.05, so the blend is linear and avoids a sinTheta near 0.
    if (1.0f - c > kLinearBlendLimit) {
        float theta = std::acos(c);
        float sinTheta = std::sin(theta);
        a = std::sin((1.0f - t) * theta) / sinTheta;
        b = std::sin(t * theta) / sinTheta;
    } else {
        a = 1.0f - t;
        b = t;
    }
    out = {a * from.x + b * target.x, a * from.y + b * target.y, a * from.z + b * target.z,
           a * from.w + b * target.w};
    return true;
}
