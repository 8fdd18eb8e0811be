#pragma once

#include "engine/core/elVec3.h"

// An affine transform as four rows of three floats: rows 0-2 are the x, y and z axes (rotation
// and scale), row 3 the translation. Points are row vectors: p maps to p R + t, a direction d to
// d R. Rotations are right-handed, angles in radians.
//
// The product a.b applies a first and then b: p (a.b) = (p a) b.
//
// Operations on the matrix alone are members; those taking the transform as an argument
// (the target first where it is changed in place) are static.
class elMatrix34 {
public:
    elVec3 rows[4];

    // The identity.
    elMatrix34() { setIdentity(); }
    elMatrix34(const elVec3& xAxis, const elVec3& yAxis, const elVec3& zAxis,
               const elVec3& translation)
        : rows{xAxis, yAxis, zAxis, translation} {}

    elVec3& translation() { return rows[3]; }
    const elVec3& translation() const { return rows[3]; }

    void setIdentity();

    static elMatrix34 fromRotationX(float angle);
    static elMatrix34 fromRotationY(float angle);
    static elMatrix34 fromRotationZ(float angle);
    // Rotation about the unit axis u by the angle whose sine and cosine are given.
    static elMatrix34 fromAxisAngle(const elVec3& axis, float s, float c);
    static elMatrix34 makeRotation(const elVec3& axis, float angle);
    // Rz(roll).Rx(pitch).Ry(yaw): roll applies first, then pitch, then yaw.
    static elMatrix34 fromEuler(float yaw, float pitch, float roll);

    // m's 3x3 part becomes Rm.R(axis, angle); the translation is kept.
    static void rotateAboutAxis(elMatrix34& m, const elVec3& axis, float angle);
    // m's 3x3 part becomes Rm.Rr; m's translation is kept and r's ignored.
    static void rotateBy(elMatrix34& m, const elMatrix34& r);
    // m becomes m.b.
    static void concatenate(elMatrix34& m, const elMatrix34& b);
    static elMatrix34 multiply(const elMatrix34& a, const elMatrix34& b);

    // p becomes p Rm + tm.
    static void transformPoint(elVec3& p, const elMatrix34& m);
    // d becomes d Rm.
    static void rotateVector(elVec3& d, const elMatrix34& m);

    // Transposes the 3x3 part; the translation is untouched.
    void transposeRotation();
    // Inverse of a rotation plus translation (no scale).
    void invertRigid();
    // Full affine inverse. A transform whose longest axis is shorter than 0.0001, or whose
    // determinant after scaling that axis to unit length is below 0.00001 in magnitude, becomes
    // the identity and false is returned.
    bool invert();

    // Lengths of the three axis rows.
    elVec3 getScale() const;
    void scaleAxes(float sx, float sy, float sz);
    // Axis rows normalised (a zero row becomes (0, 0, 1)), then scaled.
    void setScale(float sx, float sy, float sz);
    // A copy with normalised axis rows (zero rows become (0, 0, 1)) and no translation.
    elMatrix34 rotationPart() const;
    // Makes the axis rows orthonormal again after a blend: z normalised, then x along y x z,
    // then y = z x x (zero vectors becoming (0, 0, 1)); the translation is kept.
    void orthonormalise();

    // Points m's z axis along dir, its x axis along up x dir (both normalised, zero giving
    // (0, 0, 1)) and its y axis along z x x; the translation is kept.
    static void setOrientation(const elVec3& dir, elMatrix34& m, const elVec3& up);
    // Orientation looking from eye toward target (the z row), translation eye.
    static void lookAt(const elVec3& eye, const elVec3& target, const elVec3& up, elMatrix34& m);

    // Interpolates from (t = 0) to to (t = 1) and rebuilds an orthogonal frame that keeps
    // the handedness of the interpolated axes; scaled transforms keep a uniform scale
    // interpolated from the lengths of their x axes. out may be from or to.
    static void blend(const elMatrix34& from, const elMatrix34& to, float t, elMatrix34& out);
};
