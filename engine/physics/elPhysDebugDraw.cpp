/*
 * Turns Bullet's debug drawing calls into engine primitives and queued 3D text, each gated by a
 * squared-distance test against the culling sphere. Every drawing call fetches the primitive
 * drawer or graphics device singleton and draws nothing if it is missing.
 */
#include "engine/physics/elPhysDebugDraw.h"

#include "engine/graphics/elDrawPrim.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewportList.h"
#include "engine/physics/elPhysTransform.h"

namespace {

// White on black.
constexpr int32_t kTextColour = 70;

// The length of a drawn contact normal.
constexpr float kContactNormalLength = 2.0f;

void setDrawColour(const btVector3& colour) {
    // No primitive drawer means no colour is set.
    if (elDrawPrim* draw = elDrawPrim::getInstance()) {
        draw->setColour(elVec4(colour.x(), colour.y(), colour.z(), 1.0f));
    }
}

}  // namespace

bool elPhysDebugDraw::withinCulling(const btVector3& point) const {
    // A zero or negative culling distance turns culling off, so every point passes.
    if (cullingDistanceSquared_ <= 0.0f) return true;
    // Squared distances are compared directly: with the centre at the origin and 100 as the limit,
    // (6,8,0) at 100 is drawn, while (6,9,0) at 117 is culled.
    return elVec3::distanceSquared(fromBtVector(point), cullingCentre_) <= cullingDistanceSquared_;
}

void elPhysDebugDraw::drawLine(const btVector3& from, const btVector3& to,
                               const btVector3& colour) {
    setDrawColour(colour);
    // A line is kept if either end is inside the sphere, so a line that crosses the sphere with
    // both ends outside is culled.
    if (!withinCulling(from) && !withinCulling(to)) return;
    if (elDrawPrim* draw = elDrawPrim::getInstance()) {
        draw->drawLine(fromBtVector(from), fromBtVector(to));
    }
}

void elPhysDebugDraw::drawSphere(btScalar radius, const btTransform& transform,
                                 const btVector3& colour) {
    setDrawColour(colour);
    // Only the centre is tested, so a large sphere that reaches into the culling sphere from
    // outside is culled.
    if (!withinCulling(transform.getOrigin())) return;
    if (elDrawPrim* draw = elDrawPrim::getInstance()) {
        draw->drawSphere(fromBtVector(transform.getOrigin()), radius);
    }
}

void elPhysDebugDraw::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB,
                                       btScalar /*distance*/, int /*lifeTime*/,
                                       const btVector3& colour) {
    setDrawColour(colour);
    if (!withinCulling(pointOnB)) return;
    if (elDrawPrim* draw = elDrawPrim::getInstance()) {
        // The normal is drawn scaled by kContactNormalLength: a unit normal (0,1,0) at (1,0,0)
        // gives a line to (1,2,0).
        draw->drawLine(fromBtVector(pointOnB),
                       fromBtVector(pointOnB + normalOnB * kContactNormalLength));
    }
}

void elPhysDebugDraw::draw3dText(const btVector3& location, const char* text) {
    if (!withinCulling(location)) return;
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (!device) return;
    elViewportList* viewports = elViewportList::getInstance();
    // Without a viewport list, a null viewport goes to the device.
    elViewport* viewport = viewports ? viewports->mainViewport() : nullptr;
    // The text goes in as an argument: Bullet's text is not a format.
    device->drawText3d(viewport, fromBtVector(location), kTextColour, "%s", text);
}
