/*
 * Decides for each pair of collision objects whether the narrow phase runs: pairs that are both
 * static or kinematic, or both asleep or disabled, are skipped, and otherwise the first object's
 * own check decides.
 */
#include "engine/physics/elPhysCollisionDispatcher.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace {

bool isStaticOrKinematic(const btCollisionObject* object) {
    return (object->getCollisionFlags() &
            (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT)) != 0;
}

bool isInactive(const btCollisionObject* object) {
    const int state = object->getActivationState();
    // Only these two states count as inactive; any other state, such as active or
    // wants-deactivation, lets the pair collide.
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

}  // namespace

bool elPhysCollisionDispatcher::needsCollision(const btCollisionObject* a,
                                               const btCollisionObject* b) {
    // Both objects must match, because a static object must still collide with a dynamic one.
    if (isStaticOrKinematic(a) && isStaticOrKinematic(b)) return false;
    if (isInactive(a) && isInactive(b)) return false;
    // checkCollideWith answers true unless the object asked for its own check.
    return a->checkCollideWith(b);
}
