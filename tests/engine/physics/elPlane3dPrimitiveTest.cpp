/*
 * Tests wsPlane3dPrimitive through the elCollisionPrimitive3d interface held in elSSP pointers. It
 * covers where an unnormalised plane lies, which rays hit it and what a hit reports. It also
 * checks how setTransform handles identity, singular and linked cases.
 */
#include <gtest/gtest.h>

#include "engine/physics/elCollisionHit.h"
#include "engine/physics/wsPlane3dPrimitive.h"

namespace {

// Builds a ray from an origin, a direction and a length, in that order.
elCollisionRay ray(const elVec3& origin, const elVec3& direction, float length) {
    return {origin, direction, length};
}

}  // namespace

TEST(PlanePrimitive, UnnormalisedNormalPlacesThePlaneAndHitsReportDistanceAlongTheRay) {
    // The normal (0,2,0) with 4 places the plane where 2y = 4, at y = 2. The ray from y = 10
    // reaches it after 8, and the hit keeps the normal unnormalised.
    elSSP<elCollisionPrimitive3d> plane = new wsPlane3dPrimitive(elVec3(0, 2, 0), 4.0f, 1, 9);
    EXPECT_EQ(plane->type(), elCollisionType::plane);
    elCollisionHit hit;
    ASSERT_TRUE(plane->rayTest(ray(elVec3(0, 10, 0), elVec3(0, -1, 0), 20.0f), &hit));
    EXPECT_EQ(hit.point, elVec3(0, 2, 0));
    EXPECT_FLOAT_EQ(hit.distance, 8.0f);
    EXPECT_EQ(hit.normal, elVec3(0, 2, 0));
    EXPECT_EQ(hit.surfaceId, 9);
    EXPECT_EQ(hit.primitive, nullptr);
}

TEST(PlanePrimitive, OnlyRaysRunningAgainstTheNormalThatReachThePlaneHit) {
    elSSP<elCollisionPrimitive3d> plane = new wsPlane3dPrimitive(elVec3(0, 1, 0), 0.0f, 1, 0);
    struct Case {
        elVec3 origin;
        elVec3 direction;
        float length;
        bool hits;
    };
    // The direction (0.6, -0.8) from y = 5 reaches y = 0 after 5 / 0.8 = 6.25, within 7. A ray
    // that ends exactly on the plane also counts.
    const Case cases[] = {
        {{0, 5, 0}, {0, -1, 0}, 5.0f, true},    // ends exactly on the plane
        {{0, 5, 0}, {0, -1, 0}, 4.9f, false},   // stops short
        {{0, -5, 0}, {0, 1, 0}, 10.0f, false},  // runs along the normal, from below
        {{0, 5, 0}, {0, 1, 0}, 10.0f, false},   // runs along the normal, away
        {{0, 0, 0}, {1, 0, 0}, 10.0f, false},   // parallel, in the plane
        {{0, 1, 0}, {1, 0, 0}, 10.0f, false},   // parallel, above
        {{0, 5, 0}, {0.6f, -0.8f, 0}, 7.0f, true},
    };
    // Each case runs with and without a hit record, and both runs must give the same answer.
    for (const Case& c : cases) {
        const elCollisionRay r = ray(c.origin, c.direction, c.length);
        elCollisionHit hit;
        EXPECT_EQ(plane->rayTest(r, &hit), c.hits) << c.origin.y << " " << c.direction.y;
        EXPECT_EQ(plane->rayTest(r, nullptr), c.hits) << c.origin.y << " " << c.direction.y;
    }
}

TEST(PlanePrimitive, TransformsClearTheIdentityFlagAndPassDownTheLink) {
    elSSP<elCollisionPrimitive3d> plane = new wsPlane3dPrimitive(elVec3(0, 1, 0), 0.0f, 1, 0);
    elSSP<elCollisionPrimitive3d> linked = new wsPlane3dPrimitive(elVec3(1, 0, 0), 0.0f, 1, 0);
    EXPECT_TRUE(plane->isIdentity());
    // Even an identity matrix clears the identity flag and returns true.
    EXPECT_TRUE(plane->setTransform(elMatrix34()));
    EXPECT_FALSE(plane->isIdentity());

    elMatrix34 singular;
    singular.rows[1] = elVec3(0, 0, 0);
    singular.translation() = elVec3(1, 2, 3);
    // A matrix with a zeroed row cannot be inverted. setTransform returns false and leaves the
    // inverse translation at 0, yet still keeps the new transform.
    EXPECT_FALSE(plane->setTransform(singular));
    EXPECT_EQ(plane->inverseTransform().translation(), elVec3(0, 0, 0));
    EXPECT_EQ(plane->transform().translation(), elVec3(1, 2, 3));

    // Once a link is set, each later transform is passed on to the linked plane.
    plane->setLinked(linked.get());
    elMatrix34 moved;
    moved.translation() = elVec3(0, 5, 0);
    EXPECT_TRUE(plane->setTransform(moved));
    EXPECT_EQ(linked->transform().translation(), elVec3(0, 5, 0));
    // The inverse of a move by (0,5,0) translates by (0,-5,0).
    EXPECT_EQ(plane->inverseTransform().translation(), elVec3(0, -5, 0));
    // The plane itself stays where it was made.
    EXPECT_TRUE(plane->rayTest(ray(elVec3(0, 1, 0), elVec3(0, -1, 0), 1.0f), nullptr));
}
