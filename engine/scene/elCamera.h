#pragma once

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"

// The view of one viewport: the eye (its transform's translation row, looking along the z row
// with the y row up), field of view, aspect, near and far distances, and the four side planes of
// the view volume that 3D models are culled against. Game code writes the values; once a frame
// the graphics device recomputes the planes and copies the camera into the frame packet, from
// which the renderer builds its matrices. Game thread only.
class elCamera : public elSSPBase {
public:
    // Side planes, in sidePlanes order.
    enum Side { kRight, kLeft, kTop, kBottom };

    // Aspect 4/3 when the graphics device reports a narrow main screen, else 16/9.
    elCamera();
    ~elCamera() override = default;

    // Degrees; also the sine and cosine of half the angle.
    void setFov(float degrees);
    // The outward normals of the four side planes in world space (all through the eye), and the
    // tangent of half the vertical field of view. An orthographic camera's normals are its x and
    // y axis rows and their negatives.
    void updateFrustumPlanes();

    const elVec3& position() const { return transform.rows[3]; }

    float aspect;
    float nearDistance = 0.1f;
    float farDistance = 800.0f;
    elVec3 sidePlanes[4];
    float tanHalfFov = 0.0f;
    elMatrix34 transform;
    // A second eye handed to the renderer with the camera; nothing changes it.
    elMatrix34 secondaryTransform;
    float fov = 60.0f;
    float sinHalfFov = 0.5f;
    float cosHalfFov = 0.8660254f;
    float secondaryFov = 60.0f;
    // Smallest projected radius, in pixels, at which a culled 3D model is still drawn.
    float minScreenSize = 1.0f;
    // 3D models are never culled against an orthographic camera.
    uint8_t orthographic = 0;
    // Its half width is this times the aspect.
    float orthoHalfHeight = 1.0f;
};
