/*
 * Implements the affine transform declared alongside it. Most operations go through timesRotation,
 * which multiplies a row vector by the 3x3 part, and add row 3 only where a point is mapped: in
 * transformPoint and in the fourth row of multiply. Both inverses replace the 3x3 part first and
 * then rebuild the translation from it. invert falls back to the identity, and the frame builders
 * fall back to the safe normalisations, rather than dividing by a vanishing length.
 */
#include "engine/core/elMatrix34.h"

#include <cmath>
#include <utility>

#include "engine/core/elMath.h"

namespace {

// Threshold below which invert treats the longest axis as vanishing.
constexpr float kInvertMinScale = 0.0001f;
// Threshold below which invert treats the normalised determinant as vanishing.
constexpr float kInvertMinDeterminant = 0.00001f;

// Row vector times the 3x3 part of m.
elVec3 timesRotation(const elVec3& v, const elMatrix34& m) {
    // Sums the axis rows weighted by v's components, so (1, 0, 0) yields row 0, the x axis.
    return m.rows[0] * v.x + m.rows[1] * v.y + m.rows[2] * v.z;
}

}  // namespace

void elMatrix34::setIdentity() {
    rows[0] = {1.0f, 0.0f, 0.0f};
    rows[1] = {0.0f, 1.0f, 0.0f};
    rows[2] = {0.0f, 0.0f, 1.0f};
    // The identity also clears the translation.
    rows[3] = {0.0f, 0.0f, 0.0f};
}

elMatrix34 elMatrix34::fromRotationX(float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    // For angle pi/2, c = 0 and s = 1, so the y axis becomes (0, 0, 1) and the z axis becomes (0,
    // -1, 0).
    return {{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}, {}};
}

elMatrix34 elMatrix34::fromRotationY(float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    return {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {}};
}

elMatrix34 elMatrix34::fromRotationZ(float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    return {{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}, {}};
}

elMatrix34 elMatrix34::fromAxisAngle(const elVec3& u, float s, float c) {
    float k = 1.0f - c;
    // u must already be unit length, since nothing here normalises it. For u = (0, 0, 1) the rows
    // reduce to (c, s, 0), (-s, c, 0), (0, 0, 1), which matches fromRotationZ.
    return {{c + u.x * u.x * k, u.x * u.y * k + u.z * s, u.x * u.z * k - u.y * s},
            {u.x * u.y * k - u.z * s, c + u.y * u.y * k, u.y * u.z * k + u.x * s},
            {u.x * u.z * k + u.y * s, u.y * u.z * k - u.x * s, c + u.z * u.z * k},
            {}};
}

elMatrix34 elMatrix34::makeRotation(const elVec3& axis, float angle) {
    return fromAxisAngle(axis, std::sin(angle), std::cos(angle));
}

elMatrix34 elMatrix34::fromEuler(float yaw, float pitch, float roll) {
    float sy = std::sin(yaw), cy = std::cos(yaw);
    float sp = std::sin(pitch), cp = std::cos(pitch);
    float sr = std::sin(roll), cr = std::cos(roll);
    // All angles zero gives the identity. For pitch = pi/2, cp is 0, so the z row becomes (0, -1,
    // 0).
    return {{cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy},
            {cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy},
            {cp * sy, -sp, cp * cy},
            {}};
}

void elMatrix34::rotateAboutAxis(elMatrix34& m, const elVec3& axis, float angle) {
    rotateBy(m, makeRotation(axis, angle));
}

void elMatrix34::rotateBy(elMatrix34& m, const elMatrix34& r) {
    // Only rows 0-2 are rewritten, and each is read before it is written.
    for (int i = 0; i < 3; ++i) m.rows[i] = timesRotation(m.rows[i], r);
}

// multiply builds the product before the assignment, so b may be m itself.
void elMatrix34::concatenate(elMatrix34& m, const elMatrix34& b) { m = multiply(m, b); }

elMatrix34 elMatrix34::multiply(const elMatrix34& a, const elMatrix34& b) {
    // a's translation goes through b as a point, which gives p (a.b) = (p a) b.
    return {timesRotation(a.rows[0], b), timesRotation(a.rows[1], b), timesRotation(a.rows[2], b),
            timesRotation(a.rows[3], b) + b.rows[3]};
}

void elMatrix34::transformPoint(elVec3& p, const elMatrix34& m) {
    p = timesRotation(p, m) + m.rows[3];
}

void elMatrix34::rotateVector(elVec3& d, const elMatrix34& m) { d = timesRotation(d, m); }

void elMatrix34::transposeRotation() {
    // Swapping the three off-diagonal pairs transposes the 3x3 part and leaves the diagonal in
    // place.
    std::swap(rows[0].y, rows[1].x);
    std::swap(rows[0].z, rows[2].x);
    std::swap(rows[1].z, rows[2].y);
}

void elMatrix34::invertRigid() {
    transposeRotation();
    rows[3] = -timesRotation(rows[3], *this);
}

bool elMatrix34::invert() {
    float longest = rows[0].lengthSquared();
    if (rows[1].lengthSquared() > longest) longest = rows[1].lengthSquared();
    if (rows[2].lengthSquared() > longest) longest = rows[2].lengthSquared();
    // s is the length of the longest axis row; for a rotation uniformly scaled by 2, s = 2.
    float s = std::sqrt(longest);
    if (s < kInvertMinScale) {
        setIdentity();
        return false;
    }

    // Work on the axes scaled so the longest has unit length, so the determinant test does not
    // depend on the overall scale of the transform.
    float inv = 1.0f / s;
    elVec3 r0 = rows[0] * inv, r1 = rows[1] * inv, r2 = rows[2] * inv;
    elVec3 c0, c1, c2;
    elVec3::crossTo(r1, r2, c0);
    elVec3::crossTo(r2, r0, c1);
    elVec3::crossTo(r0, r1, c2);
    // det is r0 . (r1 x r2), the determinant of the scaled rows. For rows (1, 0, 0), (0, 1, 0),
    // (0, 0, 0), s is 1 and det is 0, so the matrix becomes the identity.
    float det = elVec3::dot(r0, c0);
    if (std::fabs(det) < kInvertMinDeterminant) {
        setIdentity();
        return false;
    }

    // The inverse of the scaled part has the cofactor vectors as columns, divided by det; the
    // extra 1/s undoes the scaling.
    float k = 1.0f / (s * det);
    rows[0] = elVec3(c0.x, c1.x, c2.x) * k;
    rows[1] = elVec3(c0.y, c1.y, c2.y) * k;
    rows[2] = elVec3(c0.z, c1.z, c2.z) * k;
    // The translation is rebuilt after the new 3x3 part is in place, as in invertRigid.
    rows[3] = -timesRotation(rows[3], *this);
    return true;
}

elVec3 elMatrix34::getScale() const {
    // Lengths carry no sign, so a mirrored axis reports a positive scale.
    return {rows[0].length(), rows[1].length(), rows[2].length()};
}

void elMatrix34::scaleAxes(float sx, float sy, float sz) {
    rows[0] *= sx;
    rows[1] *= sy;
    rows[2] *= sz;
}

void elMatrix34::setScale(float sx, float sy, float sz) {
    // Normalising first makes the resulting lengths |sx|, |sy| and |sz| whatever the old scale
    // was; a negative factor flips that axis.
    for (int i = 0; i < 3; ++i) rows[i].normaliseSafe();
    scaleAxes(sx, sy, sz);
}

void elMatrix34::orthonormalise() {
    rows[2].normaliseSafe();
    // The old x row is discarded; only the directions of y and z steer the new frame.
    rows[0].cross(rows[1], rows[2]);
    rows[0].normaliseSafe();
    rows[1].cross(rows[2], rows[0]);
}

elMatrix34 elMatrix34::rotationPart() const {
    return {rows[0].normalisedSafe(), rows[1].normalisedSafe(), rows[2].normalisedSafe(), {}};
}

void elMatrix34::setOrientation(const elVec3& dir, elMatrix34& m, const elVec3& up) {
    m.rows[2] = dir.normalisedSafe();
    // When up is parallel to dir, the cross product is zero and normaliseSafe turns x into (0, 0,
    // 1).
    m.rows[0].cross(up, m.rows[2]);
    m.rows[0].normaliseSafe();
    m.rows[1].cross(m.rows[2], m.rows[0]);
}

void elMatrix34::lookAt(const elVec3& eye, const elVec3& target, const elVec3& up, elMatrix34& m) {
    setOrientation(target - eye, m, up);
    // When eye equals target, the direction is zero and z becomes (0, 0, 1).
    m.rows[3] = eye;
}

void elMatrix34::blend(const elMatrix34& from, const elMatrix34& to, float t, elMatrix34& out) {
    // Transforms count as scaled unless both x axes have unit length.
    bool scaled = std::fabs(from.rows[0].lengthSquared() - 1.0f) > elMath::kZeroEpsilon ||
                  std::fabs(to.rows[0].lengthSquared() - 1.0f) > elMath::kZeroEpsilon;

    elMatrix34 r;
    // Interpolating into the separate matrix r lets out alias from or to.
    for (int i = 0; i < 4; ++i) r.rows[i] = elVec3::lerp(from.rows[i], to.rows[i], t);

    // z is normalised before elVec3::orthonormalise adjusts y against it.
    elVec3 z = r.rows[2].normalisedSafe();
    elVec3 y = r.rows[1];
    elVec3::orthonormalise(z, y);
    elVec3 x;
    x.cross(y, z);
    // y x z is always a right-handed frame; a mirrored transform has its x axis the other way.
    if (elVec3::dot(x, r.rows[0]) < 0.0f) x = -x;

    if (scaled) {
        // The scale is uniform, taken from the x lengths alone. For from length 1, to length 3 and
        // t = 0.5, len = 2.
        float len = from.rows[0].length() + (to.rows[0].length() - from.rows[0].length()) * t;
        x *= len;
        y *= len;
        z *= len;
    }
    // out is written only here, after every read of from and to.
    out = {x, y, z, r.rows[3]};
}
