#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/wsMatrix4.h"

// The right-handed perspective every camera draws and projects with: x and y scaled by the cot
// of half the field of view (x also over the aspect), depth 0 at the near plane and 1 at the far,
// and w the distance in front of the eye.
TEST(wsMatrix4, PerspectiveOfAFieldOfViewInDegrees) {
    const float fov = 60.0f, aspect = 16.0f / 9.0f, nearPlane = 0.5f, farPlane = 200.0f;
    const pfMatrix m = wsPerspectiveRH(fov, aspect, nearPlane, farPlane);
    const float y = 1.0f / std::tan(fov * 0.017453293f / 2.0f);
    const float depth = nearPlane - farPlane;
    const float expected[4][4] = {{y / aspect, 0, 0, 0},
                                  {0, y, 0, 0},
                                  {0, 0, farPlane / depth, -1},
                                  {0, 0, nearPlane * farPlane / depth, 0}};
    // Within a few units in the last place: the optimiser may fold the expected values at build
    // time with other roundings than the matrix gets at run time.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m.m[r][c], expected[r][c]) << r << c;

    const struct {
        float z, depth;
    } planes[] = {{-nearPlane, 0.0f}, {-farPlane, 1.0f}};
    for (const auto& p : planes) {
        const pfVector4 clip = wsTransformPoint(m, elVec3(0.0f, 0.0f, p.z));
        EXPECT_FLOAT_EQ(clip.w, -p.z);
        EXPECT_NEAR(clip.z / clip.w, p.depth, 1e-6f);
    }
    const pfVector4 corner = wsTransformPoint(m, elVec3(1.0f, 2.0f, -3.0f));
    EXPECT_FLOAT_EQ(corner.x, y / aspect);
    EXPECT_FLOAT_EQ(corner.y, 2.0f * y);
}
