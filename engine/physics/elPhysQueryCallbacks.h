#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include "engine/physics/elPhysRecords.h"

// Collects every hit of one ray into the caller's list, not only the nearest: each hit answers
// 1.0, so Bullet keeps reporting. The world keeps one instance; one ray test at a time.
class elPhysRaytestCallback : public btCollisionWorld::RayResultCallback {
public:
    elPhysRaytestCallback();

    // Consulted only by Bullet's broadphase ray test: the filter bits, objects without contact
    // response and the ignored object are left out.
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override;

    btVector3 from;
    btVector3 to;
    elPhysRayHitList* hits = nullptr;
    const btCollisionObject* ignored = nullptr;
};

// Copies the bodies and points of each reported contact, where the shapes meet, into a pair
// result; with several points the last one reported stays.
class elPhysPairTestCallback : public btCollisionWorld::ContactResultCallback {
public:
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* object0,
                             int part0, int index0, const btCollisionObjectWrapper* object1,
                             int part1, int index1) override;

    elPhysPairResult* result = nullptr;
};
