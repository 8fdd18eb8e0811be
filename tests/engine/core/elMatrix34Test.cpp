/*
 * Checks elMatrix34, an affine transform held as three axis rows plus a translation, by comparing
 * its builders, products, inverses, scale handling, look-at and blending with each other and with
 * values worked out by hand. The two helpers return modified copies so cases can be built in one
 * expression, and RandomAffine supplies reproducible rotation-scale-rotation transforms for the
 * inversion round trip. Results are compared with vecNear and matrixNear, with an explicit
 * tolerance where float error builds up or where an exact identity is required.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/elMath.h"
#include "engine/core/elMatrix34.h"
#include "tests/engine/core/mathExpect.h"

namespace {

constexpr float kHalfPi = elMath::kPi / 2.0f;

// Takes m by value, so the caller's matrix is untouched and only the copy gets the new
// translation.
elMatrix34 withTranslation(elMatrix34 m, const elVec3& t) {
    m.translation() = t;
    return m;
}

// transformPoint works in place, so the point is copied first and the copy is returned.
elVec3 transformed(elVec3 p, const elMatrix34& m) {
    elMatrix34::transformPoint(p, m);
    return p;
}

// Random transforms with axis lengths in [0.5, 3] and shear bounded by the two rotations.
class RandomAffine {
public:
    // A non-uniform scale between two rotations gives a transform with shear; since every axis
    // scale is at least 0.5, the determinant is at least 0.125, and the inversion test can assert
    // that invert succeeds.
    elMatrix34 next() {
        elMatrix34 m = elMatrix34::fromEuler(angle(), angle(), angle());
        m.scaleAxes(scale(), scale(), scale());
        elMatrix34::concatenate(m, elMatrix34::fromEuler(angle(), angle(), angle()));
        m.translation() = {offset(), offset(), offset()};
        return m;
    }

private:
    float angle() { return std::uniform_real_distribution<float>(-3.0f, 3.0f)(rng_); }
    float scale() { return std::uniform_real_distribution<float>(0.5f, 3.0f)(rng_); }
    float offset() { return std::uniform_real_distribution<float>(-10.0f, 10.0f)(rng_); }
    // A fixed seed makes all 50 transforms the same on every run, so a failing matrix can be
    // reproduced.
    std::mt19937 rng_{12345};
};

}  // namespace

TEST(elMatrix34Test, BasicRotationsAreRightHanded) {
    const elVec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    // Quarter turns about Z, X and Y carry x to y, y to z and z to x, the cyclic order of a
    // right-handed frame.
    EXPECT_TRUE(vecNear(transformed(x, elMatrix34::fromRotationZ(kHalfPi)), y));
    EXPECT_TRUE(vecNear(transformed(y, elMatrix34::fromRotationX(kHalfPi)), z));
    EXPECT_TRUE(vecNear(transformed(z, elMatrix34::fromRotationY(kHalfPi)), x));

    // The general form agrees with the three basic ones about their axes...
    const float a = 0.7f, s = std::sin(a), c = std::cos(a);
    // fromAxisAngle takes the sine and cosine of the angle rather than the angle itself.
    EXPECT_TRUE(matrixNear(elMatrix34::fromAxisAngle(x, s, c), elMatrix34::fromRotationX(a)));
    EXPECT_TRUE(matrixNear(elMatrix34::fromAxisAngle(y, s, c), elMatrix34::fromRotationY(a)));
    EXPECT_TRUE(matrixNear(elMatrix34::fromAxisAngle(z, s, c), elMatrix34::fromRotationZ(a)));
    // ...and turns x to y to z about the diagonal by a third of a turn.
    const elVec3 diagonal = elVec3(1.0f, 1.0f, 1.0f).normalisedSafe();
    // A turn of 120 degrees about (1,1,1)/√3 permutes the axes cyclically and leaves the diagonal
    // fixed.
    const elMatrix34 third = elMatrix34::makeRotation(diagonal, 2.0f * elMath::kPi / 3.0f);
    EXPECT_TRUE(vecNear(transformed(x, third), y));
    EXPECT_TRUE(vecNear(transformed(y, third), z));
    EXPECT_TRUE(vecNear(transformed(diagonal, third), diagonal));
}

TEST(elMatrix34Test, FromEulerIsRollThenPitchThenYaw) {
    const float angles[][3] = {{0.3f, -0.4f, 1.1f}, {2.5f, 0.9f, -2.0f}, {-1.2f, 1.5f, 0.2f}};
    for (const auto& a : angles) {
        float yaw = a[0], pitch = a[1], roll = a[2];
        // multiply applies its left operand first, so the expected product is roll about Z, then
        // pitch about X, then yaw about Y, even though fromEuler takes its arguments as yaw,
        // pitch, roll.
        elMatrix34 product = elMatrix34::multiply(
            elMatrix34::multiply(elMatrix34::fromRotationZ(roll), elMatrix34::fromRotationX(pitch)),
            elMatrix34::fromRotationY(yaw));
        EXPECT_TRUE(matrixNear(elMatrix34::fromEuler(yaw, pitch, roll), product))
            << yaw << ", " << pitch << ", " << roll;
    }
}

TEST(elMatrix34Test, ProductAppliesTheLeftTransformFirst) {
    const elMatrix34 a = withTranslation(elMatrix34::fromRotationZ(kHalfPi), {1.0f, 0.0f, 0.0f});
    const elMatrix34 b = withTranslation(elMatrix34::fromRotationX(0.4f), {0.0f, 2.0f, -1.0f});
    const elVec3 p(0.5f, -1.5f, 2.0f);
    const elMatrix34 ab = elMatrix34::multiply(a, b);
    // Points are transformed as row vectors: transforming by the product ab gives the same point
    // as transforming by a and then by b.
    EXPECT_TRUE(vecNear(transformed(p, ab), transformed(transformed(p, a), b)));

    elMatrix34 m = a;
    // concatenate is the in-place form of multiply(m, b).
    elMatrix34::concatenate(m, b);
    EXPECT_TRUE(matrixNear(m, ab));

    elVec3 d = p;
    elMatrix34::rotateVector(d, a);
    // A quarter turn about Z maps (x, y, z) to (-y, x, z), so (0.5, -1.5, 2) becomes (1.5, 0.5,
    // 2); the translation (1, 0, 0) of a is not added.
    EXPECT_TRUE(vecNear(d, {1.5f, 0.5f, 2.0f}));  // no translation for directions
}

TEST(elMatrix34Test, InPlaceRotationsApplyAfterAndKeepTheTranslation) {
    const elMatrix34 start = withTranslation(elMatrix34::fromRotationX(0.3f), {4.0f, 5.0f, 6.0f});
    const elMatrix34 spin = withTranslation(elMatrix34::fromRotationZ(0.8f), {9.0f, 9.0f, 9.0f});
    const elMatrix34 expected = withTranslation(
        elMatrix34::multiply(elMatrix34::fromRotationX(0.3f), elMatrix34::fromRotationZ(0.8f)),
        {4.0f, 5.0f, 6.0f});

    elMatrix34 byMatrix = start;
    // rotateBy appends spin's rotation but ignores its translation (9, 9, 9), so start's
    // translation (4, 5, 6) survives.
    elMatrix34::rotateBy(byMatrix, spin);
    EXPECT_TRUE(matrixNear(byMatrix, expected));

    elMatrix34 byAxis = start;
    elMatrix34::rotateAboutAxis(byAxis, {0.0f, 0.0f, 1.0f}, 0.8f);
    EXPECT_TRUE(matrixNear(byAxis, expected));
}

TEST(elMatrix34Test, InvertRoundTripsWellConditionedTransforms) {
    RandomAffine random;
    for (int i = 0; i < 50; ++i) {
        // Both product orders are checked, with a 1e-4 tolerance for the float error of axes up to
        // 3 long and offsets up to 10.
        const elMatrix34 m = random.next();
        elMatrix34 inv = m;
        ASSERT_TRUE(inv.invert()) << m;
        EXPECT_TRUE(matrixNear(elMatrix34::multiply(m, inv), elMatrix34(), 1e-4f)) << m;
        EXPECT_TRUE(matrixNear(elMatrix34::multiply(inv, m), elMatrix34(), 1e-4f)) << m;
    }
}

TEST(elMatrix34Test, InvertOfUniformScaleHalvesScaleAndTranslation) {
    elMatrix34 m;
    m.scaleAxes(2.0f, 2.0f, 2.0f);
    m.translation() = {2.0f, -4.0f, 6.0f};
    // Inverting scale 2 with translation t gives scale 0.5 with translation -t/2: (2, -4, 6)
    // becomes (-1, 2, -3).
    ASSERT_TRUE(m.invert());
    elMatrix34 expected;
    expected.scaleAxes(0.5f, 0.5f, 0.5f);
    expected.translation() = {-1.0f, 2.0f, -3.0f};
    EXPECT_TRUE(matrixNear(m, expected));
}

TEST(elMatrix34Test, InvertRefusesNearSingularTransformsWithIdentity) {
    struct Case {
        const char* what;
        elVec3 x, y, z;
        bool invertible;
    };
    const Case cases[] = {
        {"zero axis row", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, false},
        {"all axes below 0.0001", {5e-5f, 0, 0}, {0, 5e-5f, 0}, {0, 0, 5e-5f}, false},
        {"nearly parallel axes", {1, 0, 0}, {0, 1, 0}, {1, 1, 1e-6f}, false},
        // The determinant is tested after scaling the longest axis to 1: a flat transform is
        // refused even when its raw determinant is large.
        {"flat but large", {100, 0, 0}, {0, 100, 0}, {0, 0, 5e-4f}, false},
        {"thin but above the limits", {1, 0, 0}, {0, 1, 0}, {0, 0, 2e-5f}, true},
    };
    for (const Case& c : cases) {
        // The translation (3, 4, 5) is not zero, so a refused inversion that left it in place
        // would fail the exact identity check below.
        elMatrix34 m(c.x, c.y, c.z, {3.0f, 4.0f, 5.0f});
        const elMatrix34 original = m;
        EXPECT_EQ(m.invert(), c.invertible) << c.what;
        if (c.invertible) {
            // The thin case uses a looser tolerance because its 2e-5 axis becomes 5e4 in the
            // inverse.
            EXPECT_TRUE(matrixNear(elMatrix34::multiply(original, m), elMatrix34(), 1e-3f))
                << c.what;
        } else {
            // A tolerance of zero demands that a refused inversion leave exactly the identity,
            // translation included.
            EXPECT_TRUE(matrixNear(m, elMatrix34(), 0.0f)) << c.what;
        }
    }
}

TEST(elMatrix34Test, RigidInverseAndTranspose) {
    const elMatrix34 rigid =
        withTranslation(elMatrix34::fromEuler(0.4f, -1.1f, 2.2f), {3.0f, -2.0f, 7.0f});
    elMatrix34 fast = rigid;
    // invertRigid relies on the rotation being orthonormal; for a rigid transform it must agree
    // with the general inverse.
    fast.invertRigid();
    elMatrix34 full = rigid;
    ASSERT_TRUE(full.invert());
    EXPECT_TRUE(matrixNear(fast, full));

    elMatrix34 t = rigid;
    // transposeRotation swaps rows and columns of the 3x3 part only; rows 0 and 2 are checked
    // against the original columns.
    t.transposeRotation();
    EXPECT_EQ(t.rows[0], elVec3(rigid.rows[0].x, rigid.rows[1].x, rigid.rows[2].x));
    EXPECT_EQ(t.rows[2], elVec3(rigid.rows[0].z, rigid.rows[1].z, rigid.rows[2].z));
    EXPECT_EQ(t.translation(), rigid.translation());
}

TEST(elMatrix34Test, ScaleOperationsWorkOnAxisRows) {
    const elMatrix34 rotation = elMatrix34::fromEuler(0.5f, 0.2f, -0.9f);
    elMatrix34 m = withTranslation(rotation, {1.0f, 2.0f, 3.0f});
    // scaleAxes multiplies each axis row by its factor, so getScale reads the row lengths back,
    // and rotationPart divides them out again to recover the rotation.
    m.scaleAxes(2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(vecNear(m.getScale(), {2.0f, 3.0f, 4.0f}));
    EXPECT_TRUE(matrixNear(m.rotationPart(), rotation));

    // setScale sets the axis lengths instead of multiplying them, and leaves the translation
    // alone.
    m.setScale(0.5f, 1.0f, 1.0f);
    EXPECT_TRUE(vecNear(m.getScale(), {0.5f, 1.0f, 1.0f}));
    EXPECT_TRUE(vecNear(m.translation(), {1.0f, 2.0f, 3.0f}));

    elMatrix34 flat({1, 0, 0}, {0, 0, 0}, {0, 0, 2}, {});
    flat.setScale(1.0f, 3.0f, 1.0f);  // a zero axis becomes (0, 0, 1) first
    // The zero row is replaced by (0, 0, 1) and then scaled to length 3.
    EXPECT_EQ(flat.rows[1], elVec3(0.0f, 0.0f, 3.0f));
}

TEST(elMatrix34Test, LookAtPointsZFromEyeToTarget) {
    struct Case {
        elVec3 eye, target, up;
        elMatrix34 expected;
    };
    // The expected rows are the x, y and z axes, then the translation, which is the eye. In the
    // second case, z is the unit direction (0, 0, -1), x = up × z = (-1, 0, 0) and y = z × x = (0,
    // 1, 0).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, elMatrix34()},
        {{1, 2, 3}, {1, 2, -7}, {0, 1, 0}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 2, 3}}},
        {{0, 0, 0}, {5, 0, 0}, {0, 0, 1}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {}}},
        // Target on the eye: the direction falls back to +z.
        {{4, 4, 4}, {4, 4, 4}, {0, 1, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 4, 4}}},
        // Up along the direction: the x axis falls back to (0, 0, 1) too.
        {{0, 0, 0}, {0, 3, 0}, {0, 1, 0}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {}}},
    };
    for (const Case& c : cases) {
        elMatrix34 m;
        elMatrix34::lookAt(c.eye, c.target, c.up, m);
        EXPECT_TRUE(matrixNear(m, c.expected)) << "eye " << c.eye << " target " << c.target;
    }

    // setOrientation keeps the translation it finds.
    elMatrix34 kept = withTranslation(elMatrix34(), {7.0f, 8.0f, 9.0f});
    // The direction (0, 0, -2) is normalised to (0, 0, -1) for the z row.
    elMatrix34::setOrientation({0.0f, 0.0f, -2.0f}, kept, {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(vecNear(kept.translation(), {7.0f, 8.0f, 9.0f}));
    EXPECT_TRUE(vecNear(kept.rows[2], {0.0f, 0.0f, -1.0f}));
}

TEST(elMatrix34Test, BlendEndpointsAreTheInputsRebuilt) {
    const elMatrix34 a = withTranslation(elMatrix34::fromEuler(0.3f, 0.2f, 0.1f), {1, 2, 3});
    const elMatrix34 b = withTranslation(elMatrix34::fromEuler(-1.0f, 0.6f, 0.9f), {-4, 0, 8});
    elMatrix34 a2 = a;
    a2.scaleAxes(2.0f, 2.0f, 2.0f);
    elMatrix34 stretched = a;
    stretched.scaleAxes(2.0f, 3.0f, 4.0f);
    elMatrix34 stretchedRebuilt = a;
    stretchedRebuilt.scaleAxes(2.0f, 2.0f, 2.0f);  // every axis takes the x axis's length

    struct Case {
        const char* what;
        elMatrix34 from, to;
        float t;
        elMatrix34 expected;
    };
    // blend keeps a single uniform scale, so at t = 0 the non-uniform input comes back with every
    // axis at its x length of 2.
    const Case cases[] = {
        {"rigid, t = 0", a, b, 0.0f, a},
        {"rigid, t = 1", a, b, 1.0f, b},
        {"scaled, t = 0", a2, b, 0.0f, a2},
        {"scaled, t = 1", a2, b, 1.0f, b},
        {"non-uniform, t = 0", stretched, b, 0.0f, stretchedRebuilt},
    };
    for (const Case& c : cases) {
        elMatrix34 out;
        elMatrix34::blend(c.from, c.to, c.t, out);
        EXPECT_TRUE(matrixNear(out, c.expected)) << c.what;
    }
}

TEST(elMatrix34Test, BlendBetweenRotationsStaysOrthonormalAndInterpolatesScale) {
    elMatrix34 from = withTranslation(elMatrix34(), {0, 0, 0});
    elMatrix34 to = withTranslation(elMatrix34::fromRotationZ(kHalfPi), {2, 4, 6});
    elMatrix34 out;
    // Halfway between the identity and a quarter turn about Z is an eighth turn, and the
    // translation is the midpoint (1, 2, 3).
    elMatrix34::blend(from, to, 0.5f, out);
    EXPECT_TRUE(
        matrixNear(out, withTranslation(elMatrix34::fromRotationZ(kHalfPi / 2.0f), {1, 2, 3})));

    from.scaleAxes(3.0f, 3.0f, 3.0f);
    elMatrix34::blend(from, to, 0.5f, from);  // out may alias an input
    // Scales 3 and 1 average to 2 on every axis.
    EXPECT_TRUE(vecNear(from.getScale(), {2.0f, 2.0f, 2.0f}));
}

TEST(elMatrix34Test, BlendKeepsAMirroredTransformMirrored) {
    // The negated x axis makes this a reflection; blending it with itself at any t must give it
    // back, and not a proper rotation.
    elMatrix34 mirror({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {});
    elMatrix34::rotateBy(mirror, elMatrix34::fromEuler(0.4f, 0.3f, -0.2f));
    for (float t : {0.0f, 0.37f, 1.0f}) {
        elMatrix34 out;
        elMatrix34::blend(mirror, mirror, t, out);
        EXPECT_TRUE(matrixNear(out, mirror)) << t;
    }
}
