#pragma once

#include <cstdint>
#include <map>

#include "engine/core/elSingleton.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/physics/elPhysRecords.h"

class btBroadphaseInterface;
class btDynamicsWorld;
class btManifoldPoint;
class btSequentialImpulseConstraintSolver;
class btSoftBodyRigidBodyCollisionConfiguration;
class btSoftRigidDynamicsWorld;
struct btCollisionObjectWrapper;
class elPhysBody;
class elPhysCollisionDispatcher;
class elPhysDebugDraw;

// The one physics world: a Bullet soft/rigid dynamics world with the engine's dispatcher, debug
// drawer, solver settings and callbacks, and the records through which ray hits, pair contacts
// and per-substep contacts reach bodies. Published through the singleton pointer while it
// exists. Game thread only; the callbacks and records are shared, so one query at a time.
class elPhysWorld : public elSingleton<elPhysWorld> {
public:
    // fixedStep: Bullet's internal substep in seconds (the game passes 1/30).
    explicit elPhysWorld(float fixedStep);
    // Rigid bodies still in the dynamics world leave it; the bodies stay their owners'.
    ~elPhysWorld() override;
    elPhysWorld(const elPhysWorld&) = delete;
    elPhysWorld& operator=(const elPhysWorld&) = delete;

    // Advances the simulation by the published scaled step.
    void step();

    // The pair result when the two bodies touch, else null. The result stays valid until the
    // next pair test. A body without a shape touches nothing.
    elPhysPairResult* contactPairTest(elPhysBody* a, elPhysBody* b);

    // Tests the segment from..to against that one body only, appends its hits and sorts the whole
    // list by fraction (stable). True when the list grew; a ray whose ends are equal tests
    // nothing.
    bool rayTestBody(elPhysBody* body, const elVec3& from, const elVec3& to, elPhysRayHitList& hits,
                     int16_t group, int16_t mask);

    // Registration by name (bodies with the empty name are not registered; a later body of the
    // same name replaces an earlier one). unregisterBody removes the entry when it still names
    // that body.
    void registerBody(elPhysBody* body);
    void unregisterBody(elPhysBody* body);

    // Puts the body's rigid body into the dynamics world; the body keeps its own gravity.
    void addBody(elPhysBody* body, int16_t group, int16_t mask);
    // Takes the body's rigid body out of the dynamics world when it is in it.
    void removeBody(elPhysBody* body);

    btSoftRigidDynamicsWorld* dynamicsWorld() const { return dynamicsWorld_; }
    elPhysDebugDraw* debugDrawer() const { return debugDraw_; }
    int32_t maxSubsteps() const { return maxSubsteps_; }
    float fixedStep() const { return fixedStep_; }
    elVec3 gravity() const;
    size_t registeredCount() const { return registry_.size(); }
    elPhysBody* registeredBody(const char* name) const;

    // Runs the contact reports of the substep that just ended (Bullet's internal tick callback).
    static void tickCallback(btDynamicsWorld* world, float timeStep);
    // Bullet's contact-added callback: internal-edge smoothing, then velocity caching.
    static bool contactAddedCallback(btManifoldPoint& point,
                                     const btCollisionObjectWrapper* object0, int part0, int index0,
                                     const btCollisionObjectWrapper* object1, int part1,
                                     int index1);

    // Internal simulation substeps run so far, in every world.
    static inline int32_t stepCounter = 0;
    // The elapsed time of the current game substep times the game's time scale, in seconds; the
    // game publishes it before each substep.
    static inline float scaledStep = 0.0f;

private:
    void reportContacts();

    elPhysPairResult pairResult_;
    elPhysContactReport contactReport_;
    std::map<int32_t, elPhysBody*> registry_;  // by name token id; not owning
    btSoftRigidDynamicsWorld* dynamicsWorld_ = nullptr;
    btBroadphaseInterface* broadphase_ = nullptr;
    elPhysCollisionDispatcher* dispatcher_ = nullptr;
    btSequentialImpulseConstraintSolver* solver_ = nullptr;
    btSoftBodyRigidBodyCollisionConfiguration* configuration_ = nullptr;
    elPhysDebugDraw* debugDraw_ = nullptr;
    float fixedStep_;
    int32_t maxSubsteps_;
};
