#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

// The world's collision dispatcher. Two static or kinematic objects never need a narrow-phase
// test (plain Bullet only warns about them in debug builds), nor do two objects of which neither
// is active; otherwise an object's own custom check decides.
class elPhysCollisionDispatcher : public btCollisionDispatcher {
public:
    explicit elPhysCollisionDispatcher(btCollisionConfiguration* configuration)
        : btCollisionDispatcher(configuration) {}

    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};
