#pragma once

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"

// A rotation quaternion (x, y, z, w); the default is the identity.
struct elQuat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr elQuat() = default;
    constexpr elQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const elQuat& b) const = default;
};

// Hamilton product a b. Through quatToMatrix, its matrix is the product of a's matrix and
// b's in that order (a applied first).
elQuat quatMultiply(const elQuat& a, const elQuat& b);

// Scales q to unit length. A squared length of at most 1e-6 gives all zeros; a squared length
// within 1e-6 of 1 is left exactly as it is.
void quatNormalise(elQuat& q);

// (axis sin(angle / 2), cos(angle / 2)), normalised.
void quatFromAxisAngle(elQuat& out, const elVec3& axis, float radians);

// Writes the three axis rows of out from q; out's translation is left alone. The rows are
// (1 - 2(y2 + z2), 2(xy - zw), 2(xz + yw)), (2(xy + zw), 1 - 2(x2 + z2), 2(yz - xw)),
// (2(xz - yw), 2(yz + xw), 1 - 2(x2 + y2)). Read with row vectors (p R) this turns by the
// opposite angle to quatFromAxisAngle's (it is the transpose of makeRotation); a quaternion
// built about the negated axis gives the right-handed rotation.
void quatToMatrix(const elQuat& q, elMatrix34& out);

// Interpolates along the shorter arc from `from` (t = 0) to `to` (t = 1): `to` is negated when
// the dot product is negative. Nearly equal rotations (1 - cos <= 0.1) blend linearly. The result
// is not normalised. Returns true.
bool quatSlerp(const elQuat& from, const elQuat& to, elQuat& out, float t);
