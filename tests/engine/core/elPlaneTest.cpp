/*
 * Checks elPlane, whose coefficients satisfy a·x + b·y + c·z + d = 0 on the plane, through its
 * construction from a normal and a point, ray intersection and segment intersection. A ray's
 * parameter t is measured in multiples of its unnormalised direction, may be negative, and is set
 * to zero when the ray is parallel. A segment hits only when the crossing lies between its ends,
 * with either end counting and a segment inside the plane counting as a miss.
 */
#include <gtest/gtest.h>

#include "engine/core/elPlane.h"
#include "tests/engine/core/mathExpect.h"

TEST(elPlaneTest, FromNormalAndPointPutsThePointOnThePlane) {
    elPlane p = elPlane::fromNormalAndPoint({0.0f, 0.0f, 1.0f}, {5.0f, -2.0f, 3.0f});
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.b, 0.0f);
    EXPECT_EQ(p.c, 1.0f);
    // d is minus the normal dotted with the point, so the point (5, -2, 3) gives 1·3 + d = 0.
    EXPECT_EQ(p.d, -3.0f);
}

TEST(elPlaneTest, RayHitsOnEitherSideAndMissesOnlyWhenParallel) {
    const elPlane ground = elPlane::fromNormalAndPoint({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    float t = -1.0f;
    EXPECT_TRUE(elPlane::intersectRay({1.0f, 2.0f, 4.0f}, {0.0f, 0.0f, -2.0f}, ground, t));
    // From z = 4 with direction (0, 0, -2), the plane is reached after 4 / 2 = 2 steps of the
    // direction, not after a distance of 4.
    EXPECT_FLOAT_EQ(t, 2.0f);
    // Pointing away: still a hit, behind the origin.
    EXPECT_TRUE(elPlane::intersectRay({1.0f, 2.0f, 4.0f}, {0.0f, 0.0f, 1.0f}, ground, t));
    EXPECT_FLOAT_EQ(t, -4.0f);

    t = 7.0f;
    EXPECT_FALSE(elPlane::intersectRay({1.0f, 2.0f, 4.0f}, {1.0f, 1.0f, 0.0f}, ground, t));
    // A parallel ray misses and overwrites t with 0 instead of leaving it at 7.
    EXPECT_EQ(t, 0.0f);

    elVec3 hit;
    EXPECT_TRUE(elPlane::intersectRayPoint({1.0f, 2.0f, 4.0f}, {1.0f, 0.0f, -1.0f}, ground, hit));
    // Four steps of (1, 0, -1) from (1, 2, 4) land on (5, 2, 0).
    EXPECT_TRUE(vecNear(hit, {5.0f, 2.0f, 0.0f}));
}

TEST(elPlaneTest, SegmentHitsOnlyBetweenItsEnds) {
    const elPlane plane = elPlane::fromNormalAndPoint({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    struct Case {
        elVec3 start, end;
        bool hit;
        elVec3 point;
    };
    const Case cases[] = {
        {{0.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true, {0.0f, 1.0f, 0.0f}},  // ends on it
        {{2.0f, 1.0f, 0.0f}, {2.0f, 5.0f, 0.0f}, true, {2.0f, 1.0f, 0.0f}},  // starts on it
        {{0.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 0.0f}, true, {2.0f, 1.0f, 0.0f}},  // crosses it
        {{0.0f, 3.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, false, {}},                 // stops short
        {{0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, false, {}},                // heads away
        {{0.0f, 2.0f, 0.0f}, {5.0f, 2.0f, 1.0f}, false, {}},                 // parallel
        {{0.0f, 1.0f, 0.0f}, {5.0f, 1.0f, 0.0f}, false, {}},  // parallel, inside the plane
    };
    for (const Case& c : cases) {
        // The output point is preset to an outside value, and it is checked only when a hit is
        // expected.
        elVec3 point(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(elPlane::intersectSegment(c.start, c.end, plane, point), c.hit)
            << c.start << " to " << c.end;
        if (c.hit) {
            EXPECT_TRUE(vecNear(point, c.point));
        }
    }
}
