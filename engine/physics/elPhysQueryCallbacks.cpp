/*
 * Bridges Bullet's ray and contact queries to the engine's result records. The ray callback
 * filters broadphase proxies, then appends one hit per reported object into the caller's list. The
 * pair callback copies the bodies and points of each touching contact into the caller's pair
 * result. Both write through pointers the caller must set before the query.
 */
#include "engine/physics/elPhysQueryCallbacks.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "engine/physics/elPhysTransform.h"

elPhysRaytestCallback::elPhysRaytestCallback() {
    // Starting at 1 lets hits anywhere along the whole ray be reported; group 1 with every mask
    // bit set matches any proxy whose mask includes group 1.
    m_closestHitFraction = 1.0f;
    m_collisionFilterGroup = 1;
    m_collisionFilterMask = -1;
}

bool elPhysRaytestCallback::needsCollision(btBroadphaseProxy* proxy) const {
    // Filtering works both ways: a proxy in group 2 is skipped by a mask of 1, and so is a proxy
    // whose mask leaves out this callback's group.
    if ((proxy->m_collisionFilterGroup & m_collisionFilterMask) == 0) return false;
    if ((proxy->m_collisionFilterMask & m_collisionFilterGroup) == 0) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Objects without contact response, such as triggers, are never hit.
    if (object->hasContactResponse() == false) return false;
    // The ignored object is compared by pointer.
    return object != ignored;
}

btScalar elPhysRaytestCallback::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                                bool /*normalInWorldSpace*/) {
    // hits must point at a list before the test; every reported object adds one entry.
    elPhysRayHit& hit = hits->emplace_back();
    const float fraction = result.m_hitFraction;
    // The point is rebuilt from the endpoints: from (0,0,0) to (10,0,0) at fraction 0.25 gives
    // (2.5,0,0).
    hit.point = fromBtVector(from + (to - from) * fraction);
    hit.normal = fromBtVector(result.m_hitNormalLocal);
    for (float& value : hit.reserved) value = 1.0f;
    hit.body = static_cast<elPhysBody*>(result.m_collisionObject->getUserPointer());
    hit.fraction = fraction;
    // The full ray length, so fraction times rayLength is the distance to the hit, 2.5 in the
    // example above.
    hit.rayLength = (to - from).length();
    hit.surfaceId = 0;
    return 1.0f;
}

btScalar elPhysPairTestCallback::addSingleResult(btManifoldPoint& point,
                                                 const btCollisionObjectWrapper* object0,
                                                 int /*part0*/, int /*index0*/,
                                                 const btCollisionObjectWrapper* object1,
                                                 int /*part1*/, int /*index1*/) {
    // Bullet's closest-point query also reports shapes that are still apart, by up to their
    // margins (a sphere's whole radius): only points where the shapes meet are contacts.
    if (point.getDistance() > 0.0f) return 0.0f;
    // result must be set before the test; the bodies come from each collision object's user
    // pointer.
    result->bodyA = static_cast<elPhysBody*>(object0->getCollisionObject()->getUserPointer());
    result->bodyB = static_cast<elPhysBody*>(object1->getCollisionObject()->getUserPointer());
    result->positionOnA = fromBtVector(point.m_positionWorldOnA);
    result->localPointA = fromBtVector(point.m_localPointA);
    result->localPointB = fromBtVector(point.m_localPointB);
    return 0.0f;
}
