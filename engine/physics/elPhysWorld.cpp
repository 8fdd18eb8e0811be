/*
 * Owns the Bullet soft/rigid dynamics world and every part it is built from: the constructor
 * creates and configures them, and the destructor empties the world before freeing them. Each step
 * advances Bullet by the published scaled step. After every internal substep Bullet calls
 * tickCallback, which finds the published world and hands manifold contacts to bodies that asked
 * for reports. Ray and pair queries go through static callbacks shared by every call, so their
 * results live in the world's records or in the caller's list. Bodies enter the dynamics world
 * through addBody and are looked up by name in a registry that does not own them.
 */
#include "engine/physics/elPhysWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <cmath>

#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysCollisionDispatcher.h"
#include "engine/physics/elPhysDebugDraw.h"
#include "engine/physics/elPhysQueryCallbacks.h"
#include "engine/physics/elPhysTransform.h"
#include "engine/physics/elStableSort.h"

namespace {

// Bullet's pools of persistent manifolds and collision algorithms.
constexpr int kManifoldPoolSize = 512;
constexpr int kAlgorithmPoolSize = 512;

// Solver settings: error reduction 0.15 (Bullet's default 0.2) and 6 iterations (default 10).
// Contacts against bodies of zero inverse mass (static ones) are meant to get a stronger error
// reduction, 0.35. Bullet 3.24 has no such parameter, so they use 0.15 like every other contact;
// the game simulates no body, so nothing it shows depends on the difference. Level authors are
// told in data/README.md.
constexpr float kErrorReduction = 0.15f;
constexpr int kSolverIterations = 6;

// Lifetime of the soft-body distance field's cells, in steps.
constexpr int kDistanceFieldLifetime = 256;

// The substeps per step are chosen so that two game frames of time fit: 1/30 s gives 2.
constexpr float kSubstepSpan = 0.0666666701f;

// One ray test and one pair test at a time share these.
elPhysRaytestCallback s_rayCallback;
elPhysPairTestCallback s_pairCallback;

}  // namespace

// The substep limit rounds span over step to the nearest integer: a step of 1/30 gives 0.0667 /
// 0.0333 + 0.5 = 2.5, floored to 2, and 1/60 gives 4. A step above twice the span gives 0, which
// Bullet treats as one variable-length step.
elPhysWorld::elPhysWorld(float fixedStep)
    : fixedStep_(fixedStep),
      maxSubsteps_(static_cast<int32_t>(std::floor(kSubstepSpan / fixedStep + 0.5f))) {
    // A Bullet persistent manifold holds at most four points, so the later resize in
    // reportContacts never has to grow this buffer.
    contactReport_.points.reserve(4);

    btDefaultCollisionConstructionInfo info;
    // With null pools, the configuration allocates its own manifold and algorithm pools at the
    // sizes given below.
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = 1;
    configuration_ = new btSoftBodyRigidBodyCollisionConfiguration(info);
    dispatcher_ = new elPhysCollisionDispatcher(configuration_);
    broadphase_ = new btDbvtBroadphase();
    solver_ = new btSequentialImpulseConstraintSolver();
    debugDraw_ = new elPhysDebugDraw(0, elVec3(0.0f, 0.0f, 0.0f), 0.0f);
    dynamicsWorld_ =
        new btSoftRigidDynamicsWorld(dispatcher_, broadphase_, solver_, configuration_);
    // Only active objects get their bounding boxes refreshed each step; sleeping and static ones
    // keep theirs.
    dynamicsWorld_->setForceUpdateAllAabbs(false);

    btSoftBodyWorldInfo& worldInfo = dynamicsWorld_->getWorldInfo();
    worldInfo.air_density = 1.2f;
    worldInfo.water_density = 0.0f;
    worldInfo.water_offset = 0.0f;
    worldInfo.water_normal = btVector3(0.0f, 0.0f, 0.0f);
    // Soft bodies look up the broadphase and dispatcher through the world info, so it must name
    // the same ones the world uses.
    worldInfo.m_broadphase = broadphase_;
    worldInfo.m_dispatcher = dispatcher_;
    // The sparse distance field must be initialized before any soft-body collision uses it; step
    // and the destructor garbage-collect it.
    worldInfo.m_sparsesdf.Initialize();

    btContactSolverInfo& solverInfo = dynamicsWorld_->getSolverInfo();
    solverInfo.m_erp = kErrorReduction;
    solverInfo.m_numIterations = kSolverIterations;
    solverInfo.m_solverMode =
        SOLVER_USE_WARMSTARTING | SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_SIMD;

    btDispatcherInfo& dispatchInfo = dynamicsWorld_->getDispatchInfo();
    dispatchInfo.m_enableSPU = true;
    dispatchInfo.m_debugDraw = debugDraw_;
    dynamicsWorld_->setDebugDrawer(debugDraw_);

    // The last argument false makes this a post-tick callback, so contacts are reported after each
    // substep has been solved.
    dynamicsWorld_->setInternalTickCallback(&elPhysWorld::tickCallback, nullptr, false);
    // The contact-added hook is a single Bullet global, so the most recently constructed world's
    // handler is the one in effect.
    gContactAddedCallback = &elPhysWorld::contactAddedCallback;
}

elPhysWorld::~elPhysWorld() {
    // Clears the ghost-pair callback before the broadphase and the objects that own it go away.
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
    btSparseSdf<3>& field = dynamicsWorld_->getWorldInfo().m_sparsesdf;
    // Reset followed by a collection with lifetime 0 empties the field before the world that holds
    // it is deleted.
    field.Reset();
    field.GarbageCollect(0);
    // Rigid bodies still in the world would keep handles into the broadphase freed below.
    btCollisionObjectArray& objects = dynamicsWorld_->getCollisionObjectArray();
    // Removes objects from the end of the array, so each removal leaves the earlier indices in
    // place. Rigid bodies go through removeRigidBody, which also drops them from the world's
    // rigid-body list.
    while (objects.size() > 0) {
        btCollisionObject* object = objects[objects.size() - 1];
        if (btRigidBody* rigid = btRigidBody::upcast(object)) {
            dynamicsWorld_->removeRigidBody(rigid);
        } else {
            dynamicsWorld_->removeCollisionObject(object);
        }
    }
    delete debugDraw_;
    // The world is deleted before the solver, broadphase, dispatcher and configuration it was
    // built on.
    delete dynamicsWorld_;
    delete solver_;
    delete broadphase_;
    delete dispatcher_;
    delete configuration_;
}

void elPhysWorld::step() {
    // Bullet adds scaledStep to its time accumulator and runs at most maxSubsteps_ substeps of
    // fixedStep_ each, so scaledStep must be published before each call.
    dynamicsWorld_->stepSimulation(scaledStep, maxSubsteps_, fixedStep_);
    // Called once per step, which is why the field's lifetime is counted in steps: cells left
    // unused for longer than that are dropped.
    dynamicsWorld_->getWorldInfo().m_sparsesdf.GarbageCollect(kDistanceFieldLifetime);
}

elVec3 elPhysWorld::gravity() const { return fromBtVector(dynamicsWorld_->getGravity()); }

elPhysPairResult* elPhysWorld::contactPairTest(elPhysBody* a, elPhysBody* b) {
    if (!a->hasShape() || !b->hasShape()) return nullptr;
    // The callback is static and shared, so it is pointed at this world's record on every call.
    s_pairCallback.result = &pairResult_;
    // The callback sets bodyB only when it reports a contact, so clearing it first turns a
    // leftover result into "no contact".
    pairResult_.bodyB = nullptr;
    dynamicsWorld_->contactPairTest(a->rigidBody(), b->rigidBody(), s_pairCallback);
    // The returned pointer is the world's own record; the next pair test overwrites it.
    return pairResult_.bodyB != nullptr ? &pairResult_ : nullptr;
}

bool elPhysWorld::rayTestBody(elPhysBody* body, const elVec3& from, const elVec3& to,
                              elPhysRayHitList& hits, int16_t group, int16_t mask) {
    // A zero-length segment would give Bullet a degenerate ray, so it counts as no hit.
    if (from == to) return false;
    if (!body->hasShape()) return false;
    // The caller's list may already hold hits, so growth is measured from this size.
    const size_t before = hits.size();
    s_rayCallback.m_collisionFilterGroup = group;
    s_rayCallback.m_collisionFilterMask = mask;
    s_rayCallback.from = toBtVector(from);
    s_rayCallback.to = toBtVector(to);
    s_rayCallback.hits = &hits;
    // The callback is shared with earlier ray tests, so a leftover ignored body from one of them
    // is cleared here.
    s_rayCallback.ignored = nullptr;

    btTransform fromTransform = btTransform::getIdentity();
    fromTransform.setOrigin(s_rayCallback.from);
    btTransform toTransform = btTransform::getIdentity();
    toTransform.setOrigin(s_rayCallback.to);
    // Tests only this body's own shape at its current engine transform, converted to Bullet's
    // layout, without going through the broadphase.
    btSoftRigidDynamicsWorld::rayTestSingle(fromTransform, toTransform, body->rigidBody(),
                                            body->shape(), toBtTransform(body->transform()),
                                            s_rayCallback);
    // Detaches the caller's list so the shared callback keeps no pointer into it after the call.
    s_rayCallback.hits = nullptr;

    // Sorts the whole list, older entries included, so hits from several bodies can be gathered
    // into one list in near-to-far order.
    stableSortByKey(hits.begin(), hits.end(), [](const elPhysRayHit& hit) { return hit.fraction; });
    return hits.size() > before;
}

void elPhysWorld::registerBody(elPhysBody* body) {
    // Bodies without a valid name are never registered; a valid name that is already present is
    // overwritten.
    if (!body->name().isValid()) return;
    registry_[body->name().getId()] = body;
}

void elPhysWorld::unregisterBody(elPhysBody* body) {
    auto found = registry_.find(body->name().getId());
    // Compares the pointer as well as the name, so removing a body that an equally named one
    // replaced leaves the newer entry in place.
    if (found != registry_.end() && found->second == body) registry_.erase(found);
}

elPhysBody* elPhysWorld::registeredBody(const char* name) const {
    const elPhysName token(name);
    auto found = registry_.find(token.getId());
    return found != registry_.end() ? found->second : nullptr;
}

void elPhysWorld::addBody(elPhysBody* body, int16_t group, int16_t mask) {
    if (!body->hasShape()) return;
    btRigidBody* rigid = body->rigidBody();
    // Bullet's addRigidBody overwrites a body's gravity with the world's unless that is disabled
    // by a flag, so the body's own value is saved and restored around it.
    const btVector3 ownGravity = rigid->getGravity();
    dynamicsWorld_->addRigidBody(rigid, group, mask);
    rigid->setGravity(ownGravity);
}

void elPhysWorld::removeBody(elPhysBody* body) {
    btRigidBody* rigid = body->rigidBody();
    // A body that is in a world has a broadphase handle, so removing a body that was never added,
    // or already removed, does nothing.
    if (rigid != nullptr && rigid->getBroadphaseHandle() != nullptr) {
        dynamicsWorld_->removeRigidBody(rigid);
    }
}

void elPhysWorld::tickCallback(btDynamicsWorld* /*world*/, float /*timeStep*/) {
    // Counts substeps across every world, because the counter is static.
    ++stepCounter;
    // The static callback is given no user pointer, so the world is found through the singleton;
    // with none published, only the counter moves.
    if (elPhysWorld* world = getInstance()) world->reportContacts();
}

void elPhysWorld::reportContacts() {
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        // Manifolds with no points are skipped before any user pointers are read.
        if (count <= 0) continue;
        auto* first = static_cast<elPhysBody*>(manifold->getBody0()->getUserPointer());
        auto* second = static_cast<elPhysBody*>(manifold->getBody1()->getUserPointer());
        // Only objects whose user pointer is a body can be reported; any other pair is skipped.
        if (first == nullptr || second == nullptr) continue;
        if (!first->wantsContactReports() && !second->wantsContactReports()) continue;

        vectorfast<elPhysContactPoint>& points = contactReport_.points;
        // One buffer serves every report, so a body must copy anything it needs from the report
        // before onContact returns.
        points.resize(static_cast<size_t>(count));
        float impulseSum = 0.0f;
        for (int i = 0; i < count; ++i) {
            points[static_cast<size_t>(i)].impulse = manifold->getContactPoint(i).m_appliedImpulse;
            impulseSum += points[static_cast<size_t>(i)].impulse;
        }
        // Only manifolds that pushed bodies apart are reported; a zero sum, or a NaN, fails this
        // test.
        if (!(impulseSum > 0.0f)) continue;

        if (first->wantsContactReports()) {
            contactReport_.other = second;
            for (int i = 0; i < count; ++i) {
                const btManifoldPoint& contact = manifold->getContactPoint(i);
                elPhysContactPoint& point = points[static_cast<size_t>(i)];
                point.position = fromBtVector(contact.m_positionWorldOnA);
                point.localPoint = fromBtVector(contact.m_localPointA);
                // Bullet's normal on B points from B towards A, so for the first body it points
                // from the other body towards itself.
                point.normal = fromBtVector(contact.m_normalWorldOnB);
            }
            first->onContact(contactReport_);
        }
        if (second->wantsContactReports()) {
            // The impulses stay as filled in for the first body; only position, local point,
            // normal and the other body change.
            contactReport_.other = first;
            for (int i = 0; i < count; ++i) {
                const btManifoldPoint& contact = manifold->getContactPoint(i);
                elPhysContactPoint& point = points[static_cast<size_t>(i)];
                point.position = fromBtVector(contact.m_positionWorldOnB);
                point.localPoint = fromBtVector(contact.m_localPointB);
                // Negated so that the second body's normal also points from the other body towards
                // itself.
                point.normal = fromBtVector(-contact.m_normalWorldOnB);
            }
            second->onContact(contactReport_);
        }
    }
}

bool elPhysWorld::contactAddedCallback(btManifoldPoint& point,
                                       const btCollisionObjectWrapper* object0, int /*part0*/,
                                       int /*index0*/, const btCollisionObjectWrapper* object1,
                                       int part1, int index1) {
    // The argument order tells Bullet's edge utility to treat object1, with its part and triangle
    // index, as the triangle mesh, and object0 as the body touching it.
    btAdjustInternalEdgeContacts(point, object1, object0, part1, index1);
    auto* first = static_cast<elPhysBody*>(object0->getCollisionObject()->getUserPointer());
    auto* second = static_cast<elPhysBody*>(object1->getCollisionObject()->getUserPointer());
    if (first == nullptr || second == nullptr) return false;
    const bool firstAnswer = first->cacheVelocities(second);
    // Both calls are made before the results are combined, so each body caches velocities even
    // when the other answers true.
    const bool secondAnswer = second->cacheVelocities(first);
    return firstAnswer || secondAnswer;
}
