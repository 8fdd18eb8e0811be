/*
 * Checks how the camera takes its aspect from the renderer's screen shape and how it builds its
 * frustum side planes. Each plane normal points out of the view, so a point p is outside when (p -
 * eye).n is positive for any side. The plane tests set the aspect or the transform by hand, so
 * they must call updateFrustumPlanes before reading sidePlanes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/elCamera.h"

namespace {

void expectNear(const elVec3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

// Outside when (p - eye).n > 0 for one side (radius 0).
bool outside(const elCamera& camera, const elVec3& p) {
    for (const elVec3& n : camera.sidePlanes) {
        if (elVec3::dot(p - camera.position(), n) > 0.0f) return true;
    }
    return false;
}

}  // namespace

TEST(elCamera, AspectFollowsTheMainScreensShape) {
    wsRenderer renderer;
    wsGraphicsDevice device;
    // The camera reads the aspect only when it is built, so each shape change needs a new camera:
    // 1024 / 768 gives 1.3333334, and after -720 the next camera gets 16 / 9.
    renderer.parseCommandLine("");  // 1024 x 768
    EXPECT_FLOAT_EQ(elSSP<elCamera>(new elCamera())->aspect, 1.3333334f);
    renderer.parseCommandLine("-720");
    elSSP<elCamera> camera(new elCamera());
    EXPECT_FLOAT_EQ(camera->aspect, 1.7777778f);
    EXPECT_EQ(camera->nearDistance, 0.1f);
    EXPECT_EQ(camera->farDistance, 800.0f);
    EXPECT_EQ(camera->fov, 60.0f);
}

TEST(elCamera, SidePlanesOfTheWorkedExample) {
    elSSP<elCamera> camera(new elCamera());
    camera->aspect = 1.7777778f;
    camera->updateFrustumPlanes();
    // A 60 degree fov gives tan 30 = 0.57735, and the aspect widens it to 1.0264. So the right
    // normal (1, 0, -1.0264) normalises to (0.6978, 0, -0.7163), and the top normal (0, 1,
    // -0.57735) normalises to (0, 0.866, -0.5).
    EXPECT_NEAR(camera->tanHalfFov, 0.57735f, 1e-5f);
    expectNear(camera->sidePlanes[elCamera::kRight], 0.6978f, 0.0f, -0.7163f);
    expectNear(camera->sidePlanes[elCamera::kLeft], -0.6978f, 0.0f, -0.7163f);
    expectNear(camera->sidePlanes[elCamera::kTop], 0.0f, 0.8660f, -0.5f);
    expectNear(camera->sidePlanes[elCamera::kBottom], 0.0f, -0.8660f, -0.5f);
    // With the eye at the origin, (0, 0, 10) gives -7.163 on the left and right planes and -5 on
    // the top and bottom ones, so it is inside. (100, 0, 1) gives 69.78 - 0.72 > 0 on the right
    // plane, so it is outside.
    EXPECT_FALSE(outside(*camera, elVec3(0, 0, 10)));
    EXPECT_TRUE(outside(*camera, elVec3(100, 0, 1)));

    // The planes turn with the eye: looking along +x, a point ahead is inside.
    camera->transform = elMatrix34::fromRotationY(1.5707964f);
    camera->transform.translation() = elVec3(5, 0, 0);
    camera->updateFrustumPlanes();
    const elVec3 ahead = camera->position() + camera->transform.rows[2] * 10.0f;
    // Row 2 is the view direction, as +z was above.
    EXPECT_FALSE(outside(*camera, ahead));
    EXPECT_TRUE(outside(*camera, camera->position() - camera->transform.rows[2] * 10.0f +
                                     camera->transform.rows[0] * 50.0f));
}

TEST(elCamera, OrthographicNormalsAreTheAxisRows) {
    elSSP<elCamera> camera(new elCamera());
    camera->orthographic = 1;
    camera->transform = elMatrix34::fromRotationZ(0.5f);
    camera->updateFrustumPlanes();
    EXPECT_EQ(camera->sidePlanes[elCamera::kRight], camera->transform.rows[0]);
    EXPECT_EQ(camera->sidePlanes[elCamera::kLeft], -camera->transform.rows[0]);
    EXPECT_EQ(camera->sidePlanes[elCamera::kTop], camera->transform.rows[1]);
    EXPECT_EQ(camera->sidePlanes[elCamera::kBottom], -camera->transform.rows[1]);
}

TEST(elCamera, FieldOfViewStoresTheHalfAngle) {
    elSSP<elCamera> camera(new elCamera());
    // fov keeps the full angle, while the sine and cosine are of half of it: 45 degrees gives
    // sqrt(0.5) for both.
    camera->setFov(90.0f);
    EXPECT_EQ(camera->fov, 90.0f);
    EXPECT_NEAR(camera->sinHalfFov, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(camera->cosHalfFov, std::sqrt(0.5f), 1e-6f);
}
