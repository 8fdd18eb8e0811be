#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/elMath.h"
#include "engine/core/elQuat.h"
#include "tests/engine/core/mathExpect.h"

namespace {

constexpr float kDegrees = elMath::kPi / 180.0f;
const elVec3 kZ(0.0f, 0.0f, 1.0f);

elQuat aboutAxis(const elVec3& axis, float degrees) {
    elQuat q;
    quatFromAxisAngle(q, axis, degrees * kDegrees);
    return q;
}

elQuat negated(const elQuat& q) { return {-q.x, -q.y, -q.z, -q.w}; }

}  // namespace

TEST(elQuatTest, NormaliseSnapsNearZeroAndNearUnitLengths) {
    struct Case {
        elQuat in, expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 0.0005f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 3.0f, 4.0f}, {0.0f, 0.0f, 0.6f, 0.8f}},
        {{0.0f, 0.0f, 0.0f, 0.002f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        // Within 1e-6 of unit squared length: left exactly as it is.
        {{0.0f, 0.0f, 0.0f, 1.0000004f}, {0.0f, 0.0f, 0.0f, 1.0000004f}},
    };
    for (const Case& c : cases) {
        elQuat q = c.in;
        quatNormalise(q);
        EXPECT_EQ(q, c.expected) << "from " << c.in;
    }
}

TEST(elQuatTest, FromAxisAngleIsHalfAngleAndNormalised) {
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(quatNear(aboutAxis(kZ, 90.0f), {0.0f, 0.0f, h, h}));
    EXPECT_TRUE(
        quatNear(aboutAxis({0.0f, 0.0f, 3.0f}, 90.0f), {0.0f, 0.0f, 0.9486833f, 0.3162278f}));
}

// Sampling moves from the earlier key's rotation toward the later key's by the fraction of the
// key interval that has passed.
TEST(elQuatTest, SlerpRunsFromTheEarlierKeyToTheLaterOne) {
    const elQuat earlier = aboutAxis(kZ, 10.0f);
    const elQuat later = aboutAxis(kZ, 90.0f);
    struct Case {
        float g, degrees;
    };
    for (const Case& c :
         {Case{0.0f, 10.0f}, Case{0.25f, 30.0f}, Case{0.5f, 50.0f}, Case{1.0f, 90.0f}}) {
        elQuat q;
        EXPECT_TRUE(quatSlerp(earlier, later, q, c.g));
        EXPECT_TRUE(quatNear(q, aboutAxis(kZ, c.degrees))) << "g = " << c.g;
    }
}

TEST(elQuatTest, SlerpTakesTheShortArc) {
    // -later is the same rotation as later; the blend must not go the long way round.
    const elQuat earlier = aboutAxis(kZ, 10.0f);
    const elQuat later = negated(aboutAxis(kZ, 90.0f));
    elQuat q;
    quatSlerp(earlier, later, q, 0.25f);
    EXPECT_TRUE(quatNear(q, aboutAxis(kZ, 30.0f)));

    // Opposite signs of one rotation (dot -1): the target is negated onto the start, and every
    // step of the linear branch stays there.
    const elQuat r = aboutAxis({0.6f, 0.0f, 0.8f}, 70.0f);
    for (float g : {0.0f, 0.3f, 1.0f}) {
        quatSlerp(r, negated(r), q, g);
        EXPECT_TRUE(quatNear(q, r)) << "g = " << g;
    }
}

TEST(elQuatTest, SlerpBlendsCloseRotationsLinearlyWithoutNormalising) {
    // 30 degrees apart: 1 - cos(15 degrees) is about 0.034, inside the linear branch.
    const elQuat a = aboutAxis(kZ, 0.0f);
    const elQuat b = aboutAxis(kZ, 30.0f);
    elQuat q;
    quatSlerp(a, b, q, 0.25f);
    const elQuat linear{0.75f * a.x + 0.25f * b.x, 0.75f * a.y + 0.25f * b.y,
                        0.75f * a.z + 0.25f * b.z, 0.75f * a.w + 0.25f * b.w};
    EXPECT_TRUE(quatNear(q, linear, 1e-7f));
    EXPECT_LT(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 0.9999f);
}

// The matrix rows, read with row vectors, turn the opposite way to the quaternion's own axis and
// angle: the rotation of a quaternion about the negated axis is the engine's right-handed one.
TEST(elQuatTest, MatrixRowsAreTheTransposeOfTheRightHandedRotation) {
    elMatrix34 m;
    quatToMatrix(aboutAxis(kZ, 90.0f), m);
    EXPECT_TRUE(matrixNear(m, elMatrix34::fromRotationZ(-90.0f * kDegrees)));
    quatToMatrix(aboutAxis(-kZ, 90.0f), m);
    EXPECT_TRUE(matrixNear(m, elMatrix34::fromRotationZ(90.0f * kDegrees)));

    const elVec3 axes[] = {{1, 0, 0}, {0, 1, 0}, elVec3(1, -2, 2).normalisedSafe()};
    for (const elVec3& u : axes) {
        for (float degrees : {35.0f, -120.0f, 200.0f}) {
            quatToMatrix(aboutAxis(-u, degrees), m);
            EXPECT_TRUE(matrixNear(m, elMatrix34::makeRotation(u, degrees * kDegrees)))
                << u << " by " << degrees;
        }
    }

    // Only the axis rows are written.
    m.translation() = {1.0f, 2.0f, 3.0f};
    quatToMatrix(elQuat(), m);
    EXPECT_TRUE(matrixNear(m, elMatrix34({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}), 0.0f));
}

// With the matrix rows above, the matrix of a b is a's matrix followed by b's.
TEST(elQuatTest, ProductMapsToTheMatrixProductInTheSameOrder) {
    const elQuat a = aboutAxis({1, 0, 0}, 40.0f);
    const elQuat b = aboutAxis(elVec3(0, 1, 1).normalisedSafe(), -75.0f);
    elMatrix34 ma, mb, mab;
    quatToMatrix(a, ma);
    quatToMatrix(b, mb);
    quatToMatrix(quatMultiply(a, b), mab);
    EXPECT_TRUE(matrixNear(mab, elMatrix34::multiply(ma, mb)));

    EXPECT_TRUE(quatNear(quatMultiply(a, elQuat()), a));
    EXPECT_TRUE(
        quatNear(quatMultiply(aboutAxis(kZ, 20.0f), aboutAxis(kZ, 30.0f)), aboutAxis(kZ, 50.0f)));
}
