/*
 * Out-of-line vector maths for elVec3: lengths, normalising with a (0, 0, 1) fallback for
 * near-zero vectors, cross products, reflection and orthonormalising, with the safe forms built on
 * isZero and normalise.
 */
#include "engine/core/elVec3.h"

#include <cmath>

#include "engine/core/elMath.h"

float elVec3::length() const { return std::sqrt(lengthSquared()); }

bool elVec3::isZero() const { return elMath::isZero(x) && elMath::isZero(y) && elMath::isZero(z); }

float elVec3::normalise() {
    float s = 1.0f / length();
    *this *= s;
    return s;
}

void elVec3::normaliseSafe() {
    if (isZero()) {
        *this = elVec3(0.0f, 0.0f, 1.0f);
    } else {
        normalise();
    }
}

elVec3 elVec3::normalisedSafe() const {
    elVec3 v = *this;
    v.normaliseSafe();
    return v;
}

void elVec3::cross(const elVec3& a, const elVec3& b) {
    // Building into a temporary lets a or b be this vector, since crossTo reads a and b again
    // after it has written out.x.
    elVec3 r;
    crossTo(a, b, r);
    *this = r;
}

float elVec3::distance(const elVec3& a, const elVec3& b) { return (b - a).length(); }

float elVec3::distanceSquared(const elVec3& a, const elVec3& b) { return (b - a).lengthSquared(); }

bool elVec3::equals(const elVec3& a, const elVec3& b) { return (a - b).isZero(); }

void elVec3::crossTo(const elVec3& a, const elVec3& b, elVec3& out) {
    out.x = a.y * b.z - a.z * b.y;
    out.y = a.z * b.x - a.x * b.z;
    out.z = a.x * b.y - a.y * b.x;
}

elVec3 elVec3::lerp(const elVec3& a, const elVec3& b, float t) { return a + (b - a) * t; }

// For v = (1, -1, 0) and n = (0, 1, 0) the dot product is -1, so v becomes (1, -1, 0) + (0, 2, 0)
// = (1, 1, 0).
void elVec3::reflect(elVec3& v, const elVec3& n) { v -= n * (2.0f * dot(v, n)); }

void elVec3::orthonormalise(const elVec3& axis, elVec3& v) {
    elVec3 n = axis.normalisedSafe();
    v -= n * dot(v, n);
    v.normaliseSafe();
}
