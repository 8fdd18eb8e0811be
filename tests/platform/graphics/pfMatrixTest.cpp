/*
 * Tests the matrix helpers by where known points land after pfVec3Transform, covering look-at
 * views, perspective and orthographic projections, products and inverses. The float-to-half
 * conversion is checked against exact bit patterns and by round trips through pfHalfToFloat.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/pfHalf.h"
#include "platform/graphics/pfMatrix.h"

namespace {

// Wraps pfVec3Transform so a test can transform a point given as three floats and read the
// four-component result.
pfVector4 transform(float x, float y, float z, const pfMatrix& m) {
    pfVector3 v{x, y, z};
    pfVector4 out;
    pfVec3Transform(&out, &v, &m);
    return out;
}

TEST(pfMatrix, LookAtPutsTheTargetDownNegativeZ) {
    // The target lies ten units along world -z from the eye, with y up.
    pfVector3 eye{1, 2, 3}, at{1, 2, -7}, up{0, 1, 0};
    pfMatrix view;
    pfMatrixLookAtRH(&view, &eye, &at, &up);
    pfVector4 p = transform(1, 2, -7, view);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    // The eye becomes the origin and the target sits ten units down -z.
    EXPECT_NEAR(p.z, -10.0f, 1e-5f);
    p = transform(2, 2, 3, view);  // one to the right of the eye
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
}

TEST(pfMatrix, ProjectionsMapNearToZeroAndFarToOne) {
    pfMatrix perspective, ortho;
    pfMatrixPerspectiveFovRH(&perspective, 3.14159265f / 2, 2.0f, 1.0f, 100.0f);
    pfVector4 nearPoint = transform(0, 0, -1, perspective);
    pfVector4 farPoint = transform(0, 0, -100, perspective);
    // z/w is the depth after the divide: 0 at the near distance of 1, 1 at the far distance of
    // 100.
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
    // At distance 1 a 90-degree field spans y from -1 to 1, and aspect 2 widens x to -2..2, so (2,
    // 1) maps to (1, 1).
    pfVector4 edge = transform(2, 1, -1, perspective);  // 90 degrees, aspect 2
    EXPECT_NEAR(edge.x / edge.w, 1.0f, 1e-5f);
    EXPECT_NEAR(edge.y / edge.w, 1.0f, 1e-5f);

    pfMatrixOrthoRH(&ortho, 4.0f, 2.0f, 0.1f, 1000.0f);
    // Width 4 and height 2 put x = 2 and y = -1 on the edges, and z = -1000 is the far plane.
    pfVector4 corner = transform(2, -1, -1000, ortho);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
    EXPECT_NEAR(corner.z, 1.0f, 1e-5f);
    EXPECT_NEAR(transform(0, 0, -0.1f, ortho).z, 0.0f, 1e-6f);
}

TEST(pfMatrix, InverseUndoesAProductAndRefusesSingularMatrices) {
    pfVector3 eye{3, -1, 5}, at{0, 0, 0}, up{0, 1, 0};
    pfMatrix view, projection, both, inverse, identity;
    pfMatrixLookAtRH(&view, &eye, &at, &up);
    pfMatrixPerspectiveFovRH(&projection, 1.0f, 1.5f, 0.5f, 50.0f);
    pfMatrixMultiply(&both, &view, &projection);
    float determinant = 0.0f;
    ASSERT_NE(pfMatrixInverse(&inverse, &determinant, &both), nullptr);
    EXPECT_NE(determinant, 0.0f);
    pfMatrixMultiply(&identity, &both, &inverse);
    // The product times its inverse must be the identity within 1e-5.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(identity.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    }
    pfMatrix singular = {};
    // A zero matrix has no inverse, so nullptr comes back; the determinant pointer may be null.
    EXPECT_EQ(pfMatrixInverse(&inverse, nullptr, &singular), nullptr);
}

TEST(pfHalf, ConversionRoundsAndKeepsSpecialValues) {
    struct Case {
        float value;
        uint16_t half;
    } cases[] = {
        {0.0f, 0x0000},        {-0.0f, 0x8000},    {1.0f, 0x3C00}, {-2.0f, 0xC000},
        {0.5f, 0x3800},        {65504.0f, 0x7BFF}, {1e6f, 0x7C00}, {5.96046448e-8f, 0x0001},
        {1.00048828f, 0x3C00},  // halfway between 1 and the next half rounds to even
        {1.00146484f, 0x3C02},
    };
    // 65504 is the largest finite half, 1e6 overflows to infinity (0x7C00) and 5.96046448e-8 is
    // 2^-24, the smallest subnormal; 1.00146484 is 1 + 3 * 2^-11, halfway between 0x3C01 and
    // 0x3C02, so it goes to the even 0x3C02.
    for (const Case& c : cases) EXPECT_EQ(pfFloatToHalf(c.value), c.half) << c.value;
    // Every seventh bit pattern below 0x7C00, zero and subnormals included, must come back
    // unchanged from a trip through float.
    for (uint32_t h = 0; h < 0x7C00; h += 7) {
        EXPECT_EQ(pfFloatToHalf(pfHalfToFloat(uint16_t(h))), h);
    }
    // Only NaN-ness is checked, not the payload.
    EXPECT_TRUE(std::isnan(pfHalfToFloat(pfFloatToHalf(std::nanf("")))));
}

}  // namespace
