#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/elMeshGenerator.h"

namespace {

elVec3 positionOf(const elModelVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
elVec3 normalOf(const elModelVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// Every triangle turns counter-clockwise seen from the side its vertex normals point to, the
// normals have unit length, and the indices stay in range.
void expectWellFormed(const elModelMeshDesc::Part& part, const std::string& what) {
    ASSERT_FALSE(part.indices.empty()) << what;
    ASSERT_EQ(part.indices.size() % 3, 0u) << what;
    for (size_t t = 0; t < part.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_LT(part.indices[t + k], part.vertices.size()) << what;
        const elModelVertex& a = part.vertices[part.indices[t]];
        const elModelVertex& b = part.vertices[part.indices[t + 1]];
        const elModelVertex& c = part.vertices[part.indices[t + 2]];
        elVec3 face;
        face.cross(positionOf(b) - positionOf(a), positionOf(c) - positionOf(a));
        const elVec3 normal = normalOf(a) + normalOf(b) + normalOf(c);
        EXPECT_GT(elVec3::dot(face, normal), 0.0f) << what << " triangle " << t / 3;
    }
    for (const elModelVertex& v : part.vertices)
        EXPECT_NEAR(normalOf(v).length(), 1.0f, 1e-4f) << what;
}

}  // namespace

TEST(elMeshGenerator, EveryShapeIsClosedOutwardAndNormalised) {
    struct Case {
        std::string what;
        elModelMeshDesc::Part part;
    };
    const Case cases[] = {
        {"sphere", elSphereMesh(2, 16, 8)},
        {"ring", elRingMesh(1, 1.5f, 24)},
        {"ship", elShipMesh(1)},
        {"station", elStationMesh(3)},
        {"asteroid", elAsteroidMesh(1, 3, 2)},
        {"tiny sphere", elSphereMesh(1, 1, 1)},
        {"flat box", elBoxMesh(2.0f, 0.2f, 0.05f)},
        {"plane", elPlaneMesh(2.4f, 0.8f, 1.0f, 2)},
        {"one-sided plane", elPlaneMesh(4.0f, 2.0f, 3.0f, 1)},
    };
    for (const Case& c : cases) expectWellFormed(c.part, c.what);
}

TEST(elMeshGenerator, TheSphereHasItsRadiusNormalsAndTextureCoordinates) {
    const elModelMeshDesc::Part sphere = elSphereMesh(2, 16, 8);
    EXPECT_EQ(sphere.vertices.size(), 17u * 9u);
    EXPECT_EQ(sphere.indices.size(), 3u * (2 * 16 * 8 - 2 * 16)) << "one triangle per pole quad";
    for (const elModelVertex& v : sphere.vertices) {
        EXPECT_NEAR(positionOf(v).length(), 2.0f, 1e-5f);
        EXPECT_TRUE(elVec3::equals(normalOf(v) * 2.0f, positionOf(v)) ||
                    (normalOf(v) * 2.0f - positionOf(v)).length() < 1e-5f);
        EXPECT_GE(v.uv[0][0], 0.0f);
        EXPECT_LE(v.uv[0][0], 1.0f);
    }
    EXPECT_EQ(sphere.vertices.front().uv[0][1], 0.0f) << "v starts at the north pole";
    EXPECT_EQ(sphere.vertices.front().position[2], 2.0f);
    EXPECT_EQ(sphere.vertices.back().uv[0][1], 1.0f);
}

// A picture on the plane lies upright, its right-hand edge toward +x, on both faces.
TEST(elMeshGenerator, ThePlaneCarriesItsPictureUprightAlongX) {
    const elModelMeshDesc::Part plane = elPlaneMesh(2.4f, 0.8f, 1.0f, 2);
    ASSERT_EQ(plane.vertices.size(), 8u);
    EXPECT_EQ(plane.indices.size(), 12u) << "two triangles a face";
    for (const elModelVertex& v : plane.vertices) {
        SCOPED_TRACE(positionOf(v).x);
        EXPECT_EQ(v.position[2], 0.0f);
        EXPECT_NEAR(std::fabs(v.position[0]), 1.2f, 1e-6f);
        EXPECT_NEAR(std::fabs(v.position[1]), 0.4f, 1e-6f);
        EXPECT_EQ(v.uv[0][0], v.position[0] > 0.0f ? 1.0f : 0.0f) << "u runs along +x";
        EXPECT_EQ(v.uv[0][1], v.position[1] > 0.0f ? 0.0f : 1.0f) << "the picture's top at +y";
    }
}

TEST(elMeshGenerator, AsteroidsDependOnTheirSeedAndStayNearTheirRadius) {
    const auto a = elAsteroidMesh(2, 5, 1), b = elAsteroidMesh(2, 5, 1),
               c = elAsteroidMesh(2, 6, 1);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    bool differs = false;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_EQ(positionOf(a.vertices[i]), positionOf(b.vertices[i]));
        differs |= !(positionOf(a.vertices[i]) == positionOf(c.vertices[i]));
        const float distance = positionOf(a.vertices[i]).length();
        EXPECT_GE(distance, 1.5f - 1e-4f);
        EXPECT_LE(distance, 2.0f + 1e-4f);
    }
    EXPECT_TRUE(differs);
}

// A backdrop sheet: one rectangle of the given sides in the z = 0 plane, seen from +z, whose
// texture repeats the asked number of times along each side.
TEST(elMeshGenerator, ThePlaneSpansItsSidesAndRepeatsItsTexture) {
    const elModelMeshDesc::Part plane = elPlaneMesh(-8.0f, 6.0f, 4.0f, 1);
    ASSERT_EQ(plane.vertices.size(), 4u);
    ASSERT_EQ(plane.indices.size(), 6u);
    float lowU = 1e9f, highU = -1e9f, lowV = 1e9f, highV = -1e9f;
    for (const elModelVertex& v : plane.vertices) {
        EXPECT_EQ(std::fabs(v.position[0]), 4.0f) << "a negative side still spans its length";
        EXPECT_EQ(std::fabs(v.position[1]), 3.0f);
        EXPECT_EQ(v.position[2], 0.0f);
        EXPECT_EQ(normalOf(v), elVec3(0.0f, 0.0f, 1.0f));
        lowU = std::min(lowU, v.uv[0][0]);
        highU = std::max(highU, v.uv[0][0]);
        lowV = std::min(lowV, v.uv[0][1]);
        highV = std::max(highV, v.uv[0][1]);
    }
    EXPECT_EQ(highU - lowU, 4.0f);
    EXPECT_EQ(highV - lowV, 4.0f);
}

// Tangents run the way u grows, across the normal; their handedness says whether the normal
// crossed with the tangent runs the way v grows. On a plane facing +z with u along +x and v
// down -y, that way is +y: the frame is left-handed (-1).
TEST(elMeshGenerator, TangentsFollowTheTextureCoordinates) {
    elModelMeshDesc::Part plane = elPlaneMesh(2.0f, 1.0f, 1.0f, 1);
    elComputeTangents(plane);
    for (const elModelVertex& v : plane.vertices) {
        EXPECT_NEAR(v.tangent[0], 1.0f, 1e-5f);
        EXPECT_NEAR(v.tangent[1], 0.0f, 1e-5f);
        EXPECT_EQ(v.tangent[3], -1.0f);
    }
    elModelMeshDesc::Part sphere = elSphereMesh(1, 16, 8);
    elComputeTangents(sphere);
    for (const elModelVertex& v : sphere.vertices) {
        const elVec3 t(v.tangent[0], v.tangent[1], v.tangent[2]);
        EXPECT_NEAR(t.length(), 1.0f, 1e-4f);
        EXPECT_NEAR(elVec3::dot(t, normalOf(v)), 0.0f, 1e-4f);
    }
    // On the equator u runs round the z axis: the tangent lies in the xy plane.
    const elModelVertex& equator = sphere.vertices[4 * 17 + 3];
    EXPECT_NEAR(equator.tangent[2], 0.0f, 1e-4f);
}
