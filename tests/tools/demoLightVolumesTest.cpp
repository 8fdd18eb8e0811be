// The demo data's light volumes hold the whole reach of their lights: the renderer scales them by
// a point light's radius or a spot light's extents and lights only the pixels they cover.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/support/tempFolder.h"
#include "tools/elModelRecipe.h"

namespace {

elVec3 cornerOf(const elModelVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// A convex mesh holds a convex body when no face's plane cuts into it: along each face's outward
// normal n, the body reaches no farther (its support, reach(n)) than the face itself.
void expectHolds(const std::string& recipe, const std::function<float(const elVec3&)>& reach) {
    elModelRecipe model;
    std::string error;
    ASSERT_TRUE(elParseModelRecipe(
        readFile(std::string(KESTAVO_DATA_SOURCE) + "/graphics/" + recipe + ".mesh"), "volume",
        model, error))
        << recipe << ": " << error;
    ASSERT_EQ(model.model.meshes.size(), 1u) << recipe;
    const elModelMeshDesc::Part& part = model.model.meshes[0].parts[0];
    ASSERT_FALSE(part.indices.empty()) << recipe;
    for (size_t t = 0; t < part.indices.size(); t += 3) {
        const elVec3 a = cornerOf(part.vertices[part.indices[t]]);
        const elVec3 b = cornerOf(part.vertices[part.indices[t + 1]]);
        const elVec3 c = cornerOf(part.vertices[part.indices[t + 2]]);
        elVec3 n;
        n.cross(b - a, c - a);
        if (n.length() < 1e-9f) continue;
        n.normaliseSafe();
        EXPECT_LE(reach(n), elVec3::dot(n, a) + 1e-5f) << recipe << " triangle " << t / 3;
    }
}

}  // namespace

TEST(DemoLightVolumes, ThePointLightsSphereHoldsTheUnitBall) {
    expectHolds("misc/sphere/sphere", [](const elVec3&) { return 1.0f; });
}

// The spot light's dome reaches along +z, the axis the renderer turns to the light's direction.
TEST(DemoLightVolumes, TheSpotLightsDomeHoldsTheUnitHalfBallAlongZ) {
    expectHolds("misc/halfsphere/halfsphere", [](const elVec3& n) {
        return n.z >= 0.0f ? 1.0f : std::sqrt(n.x * n.x + n.y * n.y);
    });
}
