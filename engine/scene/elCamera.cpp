/*
 * Sets a camera's aspect from the main screen, keeps the half-angle sine and cosine in step with
 * the field of view, and rebuilds the side-plane normals from fov, aspect and transform.
 */
#include "engine/scene/elCamera.h"

#include <cmath>

#include "engine/core/elMath.h"
#include "engine/graphics/elGraphicsDevice.h"

namespace {

using elMath::kDegreesToRadians;
constexpr float kNarrowAspect = 1.3333334f;
constexpr float kWideAspect = 1.7777778f;

}  // namespace

elCamera::elCamera() {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    aspect = device && device->isNarrowScreen(0) ? kNarrowAspect : kWideAspect;
}

void elCamera::setFov(float degrees) {
    fov = degrees;
    // This is half the angle in radians: 60 degrees gives 0.5236, with sine 0.5 and cosine 0.866,
    // matching the defaults.
    const float half = degrees / 360.0f * elMath::kTwoPi * 0.5f;
    sinHalfFov = std::sin(half);
    cosHalfFov = std::cos(half);
}

void elCamera::updateFrustumPlanes() {
    const float v = fov * 0.5f * kDegreesToRadians;
    const float t = std::tan(v);
    tanHalfFov = t;
    elVec3 local[4];
    if (orthographic) {
        local[kRight] = elVec3(1.0f, 0.0f, 0.0f);
        local[kLeft] = elVec3(-1.0f, 0.0f, 0.0f);
        local[kTop] = elVec3(0.0f, 1.0f, 0.0f);
        local[kBottom] = elVec3(0.0f, -1.0f, 0.0f);
    } else {
        // h is half the horizontal angle; fov 90 at 16/9 gives atan(1.778), about 60.6 degrees.
        const float h = std::atan2(t * aspect, 1.0f);
        local[kRight] = elVec3(std::cos(h), 0.0f, -std::sin(h));
        local[kLeft] = elVec3(-std::cos(h), 0.0f, -std::sin(h));
        local[kTop] = elVec3(0.0f, std::cos(v), -std::sin(v));
        local[kBottom] = elVec3(0.0f, -std::cos(v), -std::sin(v));
    }
    for (int i = 0; i < 4; ++i) {
        sidePlanes[i] = local[i];
        // Only the rotation is applied, so the planes stay through the eye.
        elMatrix34::rotateVector(sidePlanes[i], transform);
    }
}
