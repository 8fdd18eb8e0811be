/*
 * Pins down the behaviour of the 2-, 3- and 4-component vectors. It covers which operations guard
 * against zero length and the 1e-6 tolerance shared by isZero and equals. It also covers cross
 * writing over one of its own operands, and the exact, tolerance-free difference tests. Results
 * that rounding may disturb are compared with vecNear from mathExpect.h, and exact results with
 * ==.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "tests/engine/core/mathExpect.h"

TEST(elVec3Test, NormaliseSafeFallsBackToUpOnlyForZeroVectors) {
    struct Case {
        elVec3 in, expected;
    };
    // The cases straddle the 1e-6 limit. A length of 5e-7 counts as zero and falls back to +z,
    // while 2e-6 and -2e-6 are normalised, so the fallback never flips a real direction.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.0f, 5e-7f}, {0.0f, 0.0f, 1.0f}},    // zero by the 1e-6 test
        {{0.0f, 0.0f, 2e-6f}, {0.0f, 0.0f, 1.0f}},    // normalised
        {{0.0f, 0.0f, -2e-6f}, {0.0f, 0.0f, -1.0f}},  // normalised, keeps its direction
        {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
        {{-1e-6f, 1e-6f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        elVec3 v = c.in;
        v.normaliseSafe();
        EXPECT_TRUE(vecNear(v, c.expected)) << "from " << c.in;
        // normalisedSafe is checked on the unchanged input, so the in-place form and the copying
        // form must follow the same rule.
        EXPECT_TRUE(vecNear(c.in.normalisedSafe(), c.expected)) << "from " << c.in;
    }
}

TEST(elVec3Test, NormaliseReturnsInverseLengthAndHasNoZeroGuard) {
    elVec3 v(0.0f, 3.0f, 4.0f);
    // (0,3,4) has length 5, so the returned inverse length is 1/5 = 0.2 and the vector becomes
    // (0,0.6,0.8).
    EXPECT_FLOAT_EQ(v.normalise(), 0.2f);
    EXPECT_TRUE(vecNear(v, {0.0f, 0.6f, 0.8f}));

    elVec3 zero;
    zero.normalise();
    // With no guard, dividing by a zero length leaves at least one component NaN or infinite.
    EXPECT_FALSE(std::isfinite(zero.x) && std::isfinite(zero.y) && std::isfinite(zero.z));
}

TEST(elVec3Test, ZeroAndEqualityUseTheSameTolerance) {
    EXPECT_TRUE(elVec3(1e-6f, -1e-6f, 0.0f).isZero());
    EXPECT_FALSE(elVec3(0.0f, 0.0f, 2e-6f).isZero());
    EXPECT_TRUE(elVec3::equals({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0000005f}));
    EXPECT_FALSE(elVec3::equals({1.0f, 2.0f, 3.0f}, {1.0f, 2.00001f, 3.0f}));
}

TEST(elVec3Test, LengthsAndDistances) {
    elVec3 a(1.0f, 2.0f, 2.0f), b(4.0f, 6.0f, 2.0f);
    EXPECT_FLOAT_EQ(a.length(), 3.0f);
    EXPECT_FLOAT_EQ(a.lengthSquared(), 9.0f);
    EXPECT_FLOAT_EQ(elVec3::distance(a, b), 5.0f);
    EXPECT_FLOAT_EQ(elVec3::distanceSquared(a, b), 25.0f);
    a.setZero();
    EXPECT_EQ(a, elVec3());
}

TEST(elVec3Test, CrossMayOverwriteItsOwnOperand) {
    const elVec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    elVec3 a = x;
    // Each operand is also the result in turn, and x cross y must still give +z, which only holds
    // if both inputs are read before any component is written.
    a.cross(a, y);
    EXPECT_EQ(a, elVec3(0.0f, 0.0f, 1.0f));
    elVec3 b = y;
    b.cross(x, b);
    EXPECT_EQ(b, elVec3(0.0f, 0.0f, 1.0f));

    elVec3 out;
    elVec3::crossTo({2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f}, out);
    // The worked product is (3*7-4*6, 4*5-2*7, 2*6-3*5) = (-3, 6, -3).
    EXPECT_EQ(out, elVec3(-3.0f, 6.0f, -3.0f));
}

TEST(elVec3Test, LerpReflectAndOrthonormalise) {
    EXPECT_TRUE(vecNear(elVec3::lerp({0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, -2.0f}, 1.5f),
                        {3.0f, 6.0f, -3.0f}));  // t is not limited

    elVec3 v(1.0f, -1.0f, 0.0f);
    // Reflecting about the normal n gives v - 2(v·n)n; here v·n = -1, so (1,-1,0) becomes (1,1,0).
    elVec3::reflect(v, {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(vecNear(v, {1.0f, 1.0f, 0.0f}));

    elVec3 w(1.0f, 1.0f, 0.0f);
    // The part of w along the y axis is removed, leaving (1,0,0), which is then normalised;
    // scaling the axis by 5 makes no difference.
    elVec3::orthonormalise({0.0f, 5.0f, 0.0f}, w);  // axis need not be unit
    EXPECT_TRUE(vecNear(w, {1.0f, 0.0f, 0.0f}));

    elVec3 along(0.0f, 2.0f, 0.0f);
    elVec3::orthonormalise({0.0f, 1.0f, 0.0f}, along);  // nothing left: the zero rule applies
    EXPECT_TRUE(vecNear(along, {0.0f, 0.0f, 1.0f}));
}

TEST(elVec2Test, NormaliseLeavesZeroAlone) {
    elVec2 zero;
    // Unlike elVec3::normalise, the 2-component form leaves a zero vector at zero instead of
    // producing non-finite values.
    zero.normalise();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    elVec2 v(3.0f, -4.0f);
    v.normalise();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, -0.8f);

    // At t = 0.25, x is 0 + 0.25*4 = 1 and y is 10 + 0.25*10 = 12.5.
    elVec2 mid = elVec2::lerp({0.0f, 10.0f}, {4.0f, 20.0f}, 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 1.0f);
    EXPECT_FLOAT_EQ(mid.y, 12.5f);
}

TEST(elVecTest, ExactDifferenceTestsAndFourComponentLerp) {
    EXPECT_FALSE(vec2Differs({1.0f, 2.0f}, {1.0f, 2.0f}));
    EXPECT_TRUE(vec2Differs({1.0f, 2.0f}, {1.0f, 2.0000002f}));  // no tolerance

    const elVec4 c(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(notEqual4(c, c));
    // Each component in turn is nudged by 1e-7, which is below the elVec3 tolerance, and must
    // still count as different.
    for (int i = 0; i < 4; ++i) {
        elVec4 d = c;
        (i == 0 ? d.x : i == 1 ? d.y : i == 2 ? d.z : d.w) += 1e-7f;
        EXPECT_TRUE(notEqual4(c, d)) << "component " << i;
    }

    // At t = 0.25, z is 2 + 0.25*(0-2) = 1.5 and w is 3 + 0.25*(-6) = 1.5, while y stays 1 because
    // both ends agree.
    elVec4 m = lerp4({0.0f, 1.0f, 2.0f, 3.0f}, {4.0f, 1.0f, 0.0f, -3.0f}, 0.25f);
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    EXPECT_FLOAT_EQ(m.y, 1.0f);
    EXPECT_FLOAT_EQ(m.z, 1.5f);
    EXPECT_FLOAT_EQ(m.w, 1.5f);
}
