#pragma once

#include <LinearMath/btIDebugDraw.h>

#include "engine/core/elVec3.h"

// Bullet's debug drawer for the physics world: Bullet's lines, spheres, contact points and 3D
// text become engine debug primitives and queued 3D debug text. With a culling distance above 0,
// only what lies within that sphere around the culling centre is drawn; the colour is set
// whether or not a primitive is culled.
class elPhysDebugDraw : public btIDebugDraw {
public:
    elPhysDebugDraw(int debugMode, const elVec3& cullingCentre, float cullingDistanceSquared)
        : debugMode_(debugMode),
          cullingCentre_(cullingCentre),
          cullingDistanceSquared_(cullingDistanceSquared) {}

    using btIDebugDraw::drawLine;
    using btIDebugDraw::drawSphere;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override;
    void drawSphere(btScalar radius, const btTransform& transform,
                    const btVector3& colour) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& colour) override;
    void reportErrorWarning(const char* /*warning*/) override {}
    void draw3dText(const btVector3& location, const char* text) override;
    void setDebugMode(int mode) override { debugMode_ = mode; }
    int getDebugMode() const override { return debugMode_; }

private:
    bool withinCulling(const btVector3& point) const;

    int debugMode_;
    elVec3 cullingCentre_;
    float cullingDistanceSquared_;
};
