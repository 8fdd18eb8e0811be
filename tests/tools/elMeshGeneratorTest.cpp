#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/elMeshGenerator.h"
#include "tools/elPicture.h"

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
        {"half sphere", elHalfSphereMesh(2, 16, 4)},
        {"tiny half sphere", elHalfSphereMesh(1, 1, 0)},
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

// The spot lights' volume: a dome over +z on the radius, closed by a disc at z = 0 facing -z, with
// no gap between them: every edge, found by its corners' places, is crossed once each way.
TEST(elMeshGenerator, TheHalfSphereIsADomeAlongZClosedByADisc) {
    const elModelMeshDesc::Part half = elHalfSphereMesh(2, 16, 4);
    int onDisc = 0;
    for (const elModelVertex& v : half.vertices) {
        const elVec3 p = positionOf(v), n = normalOf(v);
        EXPECT_GE(p.z, -1e-6f);
        if (n == elVec3(0.0f, 0.0f, -1.0f)) {
            ++onDisc;
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_LE(p.length(), 2.0f + 1e-5f);
        } else {
            EXPECT_NEAR(p.length(), 2.0f, 1e-5f);
            EXPECT_LT((n * 2.0f - p).length(), 1e-5f);
        }
    }
    EXPECT_EQ(onDisc, 17) << "the disc's middle and its 16 rim points";
    EXPECT_EQ(positionOf(half.vertices.front()), elVec3(0.0f, 0.0f, 2.0f)) << "the pole on +z";
    std::map<std::pair<std::vector<float>, std::vector<float>>, int> edges;
    const auto key = [&](uint32_t index) {
        const elVec3 p = positionOf(half.vertices[index]);
        // Rounded, so that the dome's rim and the disc's rim meet at the same places.
        return std::vector<float>{std::round(p.x * 1e4f), std::round(p.y * 1e4f),
                                  std::round(p.z * 1e4f)};
    };
    for (size_t t = 0; t < half.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const auto from = key(half.indices[t + k]), to = key(half.indices[t + (k + 1) % 3]);
            ++edges[{from, to}];
            --edges[{to, from}];
        }
    }
    for (const auto& [edge, balance] : edges) EXPECT_EQ(balance, 0) << "an open edge";
}

namespace {

// The bilinear sample of the picture, repeated, at a point of texel space (texel centres at
// half coordinates), as a software rasteriser takes it without a mip chain.
bool sampleShows(const elPicture& picture, double u, double v) {
    const auto wrap = [](double at, uint32_t size) {
        const auto whole = static_cast<int64_t>(std::floor(at));
        return static_cast<uint32_t>(((whole % size) + size) % size);
    };
    const double x = u - 0.5, y = v - 0.5;
    const double fx = x - std::floor(x), fy = y - std::floor(y);
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const uint8_t* texel =
                picture.pixel(wrap(x + dx, picture.width), wrap(y + dy, picture.height));
            if (weight > 0 && (texel[0] | texel[1] | texel[2] | texel[3])) return true;
        }
    }
    return false;
}

}  // namespace

// A sparse picture on a plane repeated a fraction of times: the trimmed plane covers every point
// where the whole plane would draw something (lit texels at the picture's edges reach across
// its wrap), covers no point twice, lies on the whole plane with the same mapping, and shades a
// small part of it.
TEST(elMeshGenerator, TheTrimmedPlaneCoversWhatThePlaneShowsOnceAndLittleElse) {
    elPicture picture(16, 8);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {15u, 3u}, {7u, 7u}, {8u, 4u}, {9u, 4u}})
        picture.pixel(x, y)[3] = 1;
    picture.pixel(4, 2)[2] = 90;  // colour without alpha still adds light
    const float x = 6.0f, y = 3.0f, repeat = 1.3f;
    const elModelMeshDesc::Part part = elTrimmedPlaneMesh(x, y, repeat, 1, picture);
    expectWellFormed(part, "trimmed plane");
    ASSERT_EQ(part.vertices.size() % 4, 0u);

    // Each rectangle in texel space, from its corners' texture coordinates; every corner sits
    // where the whole plane's mapping puts those coordinates.
    struct Box {
        double u0, v0, u1, v1;
    };
    std::vector<Box> boxes;
    double area = 0;
    for (size_t q = 0; q < part.vertices.size(); q += 4) {
        const elModelVertex* c = &part.vertices[q];
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(c[k].position[0], -x / 2 + x * c[k].uv[0][0] / repeat, 1e-4f);
            EXPECT_NEAR(c[k].position[1], y / 2 - y * c[k].uv[0][1] / repeat, 1e-4f);
            EXPECT_LE(std::fabs(c[k].position[0]), x / 2 + 1e-5f) << "beyond the plane";
            EXPECT_LE(std::fabs(c[k].position[1]), y / 2 + 1e-5f) << "beyond the plane";
        }
        boxes.push_back(
            {c[0].uv[0][0] * 16.0, c[0].uv[0][1] * 8.0, c[2].uv[0][0] * 16.0, c[2].uv[0][1] * 8.0});
        area += (boxes.back().u1 - boxes.back().u0) * (boxes.back().v1 - boxes.back().v0);
    }
    const double spanU = 16.0 * repeat, spanV = 8.0 * repeat;
    for (double v = 0.05; v < spanV; v += 0.1) {
        for (double u = 0.05; u < spanU; u += 0.1) {
            int inside = 0;
            for (const Box& b : boxes) inside += u > b.u0 && u < b.u1 && v > b.v0 && v < b.v1;
            ASSERT_LE(inside, 1) << "rectangles overlap at " << u << ", " << v;
            if (sampleShows(picture, u, v)) {
                ASSERT_EQ(inside, 1) << "cut away at " << u << ", " << v;
            }
        }
    }
    EXPECT_LT(area, spanU * spanV * 0.6) << "most of the plane is clear";
    EXPECT_TRUE(elTrimmedPlaneMesh(x, y, repeat, 2, elPicture(16, 8)).indices.empty());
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
