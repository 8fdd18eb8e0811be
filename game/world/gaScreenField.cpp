/*
 * Finds a single-screen level's half width and half height by posing the main view's camera as the
 * level script's globals describe, then casting the screen's top-left corner onto the plane z = 0.
 * readNumber supplies each setting from the script, keeping the default when a global is absent or
 * not a number. gaFitFieldToScreen builds the camera transform, unprojects the corner, checks the
 * hit and takes its absolute x and y. It overwrites the main camera's transform as it goes.
 */
#include "game/world/gaScreenField.h"

#include <cmath>

#include "engine/core/elMath.h"
#include "engine/core/elMatrix34.h"
#include "engine/core/elPlane.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"

namespace {

constexpr float kDegrees = elMath::kDegreesToRadians;

// The global when it is a number, as the level's camera reads it; anything else keeps value.
void readNumber(elScriptContext& context, const char* name, float& value) {
    const elScriptValue global = context.getGlobal(name);
    if (global.getType() == elScriptValue::typeNumber) value = global.toNumber();
}

}  // namespace

bool gaFitFieldToScreen(elScriptContext& context, elVec3& extent) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    elViewport* const view = gaMainView();
    if (device == nullptr || !view || !view->camera) return false;
    float distance = 15.0f;
    float pitch = 0.0f;
    readNumber(context, "MinZoomDist", distance);
    // This is read after MinZoomDist, so a numeric MinZoomDist_PC wins; with neither global set
    // the distance stays 15.
    readNumber(context, "MinZoomDist_PC", distance);
    readNumber(context, "CamPitch", pitch);

    elCamera& camera = *view->camera;
    // The camera is first turned half a turn about y, then the pitch in degrees is joined to that
    // basis.
    camera.transform = elMatrix34::fromRotationY(elMath::kPi);
    elMatrix34::concatenate(camera.transform, elMatrix34::fromRotationX(pitch * kDegrees));
    // The camera stands distance units from the origin, opposite its third basis row.
    camera.transform.translation() = elVec3() - camera.transform.rows[2] * distance;
    elVec3 nearPoint, farPoint;
    device->unprojectFromScreen(camera, 0.0f, 0.0f, nearPoint, farPoint, *view);
    const elVec3 direction = farPoint - nearPoint;
    elVec3 hit;
    if (!elPlane::intersectRayPoint(nearPoint, direction, elPlane(0.0f, 0.0f, 1.0f, 0.0f), hit))
        return false;
    // A corner ray that meets the plane behind the camera (a steep pitch) frames no field.
    if (elVec3::dot(hit - nearPoint, direction) < 0.0f) return false;
    if (!std::isfinite(hit.x) || !std::isfinite(hit.y)) return false;
    // The absolute values make the answer the same whichever way the axes point at that corner.
    extent = elVec3(std::fabs(hit.x), std::fabs(hit.y), 0.0f);
    return true;
}
