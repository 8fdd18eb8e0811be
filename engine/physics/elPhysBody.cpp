/*
 * Builds and drives an engine physics object on top of Bullet. Each creator frees the old shape,
 * builds a sphere, capsule or file shape, and hands it to setShape, which makes or reuses the one
 * rigid body and fills in mass, inertia and bounds. Bullet reads and writes the engine transform
 * through this object as its motion state; the movement and force calls act on the rigid body when
 * there is one. Shapes read from a file belong to that file's importer, which is kept until the
 * next file or the destructor, and the ownership flags tell releaseShape which shapes it must
 * free.
 */
#include "engine/physics/elPhysBody.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <BulletWorldImporter/btBulletWorldImporter.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/elFormat.h"
#include "engine/core/vectorfast.h"
#include "engine/physics/elPhysFileCheck.h"
#include "engine/physics/elPhysTransform.h"
#include "engine/physics/elPhysWorld.h"
#include "engine/physics/elReadWholeFile.h"

namespace {

// Offsets up to this length use the shape itself.
constexpr float kOffsetEpsilon = 1e-6f;
// Given to a rigid body only when setShape first builds it; later shapes keep the body's friction.
constexpr float kFriction = 0.1f;
// Physics files are modelled at 100 units per unit of the caller's size.
constexpr float kFileScale = 0.01f;
// Bullet's gravity, which every world keeps.
const btVector3 kDefaultGravity(0.0f, -10.0f, 0.0f);
// Zero bytes behind a physics file's copy: Bullet's reader looks a few bytes past positions it
// scans.
constexpr size_t kReadPadding = 16;

// A level model whose physics file is refused (a triangle-mesh or GImpact shape, or damaged
// data) silently gets no body, which is easy to miss while making a level: say so, once a file.
void reportRefusedFile(const char* path) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    // The set is shared by every call; insert answers false for a path already printed, so
    // repeated refusals of one path print once.
    if (!reported.insert(path).second) return;
    std::fprintf(stderr,
                 "physics: %s gives no body: it holds no shape the engine reads (box, sphere, "
                 "capsule, cylinder, convex hull, multi-sphere, plane, or a compound of these)\n",
                 path);
}

btDynamicsWorld* currentDynamicsWorld() {
    elPhysWorld* world = elPhysWorld::getInstance();
    return world ? world->dynamicsWorld() : nullptr;
}

}  // namespace

// For the name "crate" the path is graphics/crate.bullet.
std::string bulletFilePath(const char* name) {
    char path[256];
    formatString(path, sizeof(path), "graphics/%s.bullet", name);
    return path;
}

elPhysBody::elPhysBody(const elPhysName& name) : name_(name) {
    if (elPhysWorld* world = elPhysWorld::getInstance()) world->registerBody(this);
}

elPhysBody::~elPhysBody() {
    if (elPhysWorld* world = elPhysWorld::getInstance()) {
        // The rigid body leaves the dynamics world before it is deleted below, so the world keeps
        // no pointer to freed memory.
        world->removeBody(this);
        world->unregisterBody(this);
    }
    // Owned shapes are freed first; a file's shapes stay for deleteImporter, whose deleteAllData
    // frees them after the rigid body is gone.
    releaseShape();
    delete rigidBody_;
    deleteImporter();
}

void elPhysBody::getWorldTransform(btTransform& transform) const {
    transform = toBtTransform(transform_);
}

void elPhysBody::setWorldTransform(const btTransform& transform) {
    // Bullet's writes go through the virtual setTransform, so a subclass that overrides it sees
    // every transform the simulation reports.
    setTransform(fromBtTransform(transform));
}

void elPhysBody::sleep() {
    if (rigidBody_) rigidBody_->setActivationState(ISLAND_SLEEPING);
}

void elPhysBody::setTransform(const elMatrix34& transform) { transform_ = transform; }

void elPhysBody::activate() {
    if (rigidBody_) rigidBody_->activate();
}

bool elPhysBody::inWorld() const {
    return rigidBody_ != nullptr && rigidBody_->getBroadphaseHandle() != nullptr;
}

void elPhysBody::teleport(const elMatrix34& transform) {
    if (rigidBody_) {
        const btVector3 zero(0.0f, 0.0f, 0.0f);
        activate();
        rigidBody_->setLinearVelocity(zero);
        activate();
        rigidBody_->setAngularVelocity(zero);
        rigidBody_->clearForces();
        rigidBody_->setCenterOfMassTransform(toBtTransform(transform));
    }
    linearVelocity_.setZero();
    angularVelocity_.setZero();
    setTransform(transform);
    // Refreshes the broadphase bounds at once, so queries made before the next step find the body
    // at its new place.
    if (inWorld()) currentDynamicsWorld()->updateSingleAabb(rigidBody_);
}

void elPhysBody::setRigidBodyTransform(const elMatrix34& transform) {
    if (rigidBody_) rigidBody_->setCenterOfMassTransform(toBtTransform(transform));
    setTransform(transform);
    if (inWorld()) currentDynamicsWorld()->updateSingleAabb(rigidBody_);
}

void elPhysBody::placeRigidBody(const elMatrix34& transform) { setRigidBodyTransform(transform); }

void elPhysBody::applyForce(const elVec3& force, const elVec3& relativePosition) {
    if (!rigidBody_) return;
    // A sleeping body is woken first so that the force acts in the next step.
    activate();
    rigidBody_->applyForce(toBtVector(force), toBtVector(relativePosition));
}

void elPhysBody::applyTorque(const elVec3& torque) {
    if (rigidBody_) rigidBody_->applyTorque(toBtVector(torque));
}

void elPhysBody::applyImpulse(const elVec3& impulse, const elVec3& relativePosition) {
    if (!rigidBody_) return;
    activate();
    rigidBody_->applyImpulse(toBtVector(impulse), toBtVector(relativePosition));
}

void elPhysBody::applyTorqueImpulse(const elVec3& torqueImpulse) {
    if (rigidBody_) rigidBody_->applyTorqueImpulse(toBtVector(torqueImpulse));
}

void elPhysBody::debugDraw(const elVec3& colour) {
    btDynamicsWorld* world = currentDynamicsWorld();
    if (!hasShape() || world == nullptr) return;
    world->debugDrawObject(toBtTransform(transform_), shape_, toBtVector(colour));
}

bool elPhysBody::cacheVelocities(elPhysBody* /*other*/) {
    // Only the first call in a physics step copies the velocities: with stepCounter at 42, the
    // first contact stores them and stamps 42, and later calls in that step return at once. The
    // answer is false in every case.
    if (!rigidBody_ || velocityStamp_ == elPhysWorld::stepCounter) return false;
    linearVelocity_ = fromBtVector(rigidBody_->getLinearVelocity());
    angularVelocity_ = fromBtVector(rigidBody_->getAngularVelocity());
    velocityStamp_ = elPhysWorld::stepCounter;
    return false;
}

void elPhysBody::setSimulationEnabled(bool enable) {
    if (!rigidBody_) return;
    const int state = rigidBody_->getActivationState();
    if (enable) {
        // setActivationState ignores a body in DISABLE_SIMULATION, so only forceActivationState
        // brings it back, here as sleeping.
        if (state == DISABLE_SIMULATION) rigidBody_->forceActivationState(ISLAND_SLEEPING);
    } else if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION) {
        rigidBody_->setActivationState(DISABLE_SIMULATION);
    }
}

bool elPhysBody::rayTest(const elVec3& from, const elVec3& to, elPhysRayHitList& hits,
                         int16_t group, int16_t mask) {
    elPhysWorld* world = elPhysWorld::getInstance();
    return world != nullptr && world->rayTestBody(this, from, to, hits, group, mask);
}

void elPhysBody::reAddToWorld() {
    elPhysWorld* world = elPhysWorld::getInstance();
    if (world == nullptr) return;
    int16_t group = 0;
    int16_t mask = 0;
    // The filter bits are read from the broadphase handle before the body leaves the world; a body
    // that is not in the world is added with group and mask 0.
    if (inWorld()) {
        const btBroadphaseProxy* handle = rigidBody_->getBroadphaseHandle();
        group = static_cast<int16_t>(handle->m_collisionFilterGroup);
        mask = static_cast<int16_t>(handle->m_collisionFilterMask);
        world->removeBody(this);
    }
    world->addBody(this, group, mask);
}

bool elPhysBody::createSphere(float radius, const elMatrix34& transform, float mass,
                              const elVec3& inertiaScale, const elVec3& offset) {
    // setShape refuses while shape_ is set, so the old shape is freed first.
    releaseShape();
    return setShape(offset, new btSphereShape(radius), transform, mass, inertiaScale);
}

bool elPhysBody::createCapsule(float radius, float height, const elMatrix34& transform, float mass,
                               const elVec3& inertiaScale, const elVec3& offset) {
    releaseShape();
    return setShape(offset, new btCapsuleShape(radius, height), transform, mass, inertiaScale);
}

bool elPhysBody::createFromBulletFile(const elPhysResource& file, float size,
                                      const elMatrix34& transform, float mass) {
    releaseShape();
    vectorfast<uint8_t> bytes;
    // An unreadable file detaches the old shape and gets no stderr report.
    if (!readWholeFile(file.getString(), bytes)) {
        detachShape();
        return false;
    }
    // createFromBulletData answers false on every path, since file shapes get no offset; hasShape
    // is what tells success and picks the report.
    const bool result = createFromBulletData(bytes.data(), bytes.size(), size, transform, mass);
    if (!hasShape()) reportRefusedFile(file.getString());
    return result;
}

bool elPhysBody::createFromBulletData(const void* data, size_t bytes, float size,
                                      const elMatrix34& transform, float mass) {
    // With a file's shapes, releaseShape frees nothing and only resets the ownership flags.
    releaseShape();
    // A new file replaces the shapes of the last one, which its importer owns.
    deleteImporter();
    if (!isReadablePhysicsFile(static_cast<const uint8_t*>(data), bytes)) {
        detachShape();
        return false;
    }
    // Bullet's reader writes into the buffer it reads.
    vectorfast<char> buffer(bytes + kReadPadding, '\0');
    // Only the file's bytes are copied; the padding stays zero, and the reader is given the
    // unpadded length.
    std::memcpy(buffer.data(), data, bytes);
    // The importer owns the file's shape and its compound children, so releaseShape must not free
    // them.
    ownsShape_ = false;
    ownsCompoundChildren_ = false;

    // With no dynamics world given, the importer only builds the file's objects.
    importer_ = new btBulletWorldImporter(nullptr);
    if (!importer_->loadFileFromMemory(buffer.data(), static_cast<int>(bytes)) ||
        importer_->getNumCollisionShapes() == 0) {
        deleteImporter();
        detachShape();
        return false;
    }
    btCollisionShape* shape = importer_->getCollisionShapeByIndex(0);
    // With size 2 the scale is 0.02, so a shape 100 units wide in the file comes out 2 units wide.
    const float scale = size * kFileScale;
    shape->setLocalScaling(btVector3(scale, scale, scale));
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* compound = static_cast<btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            // Setting each child's transform again refreshes the compound's child bounds after the
            // scaling.
            compound->updateChildTransform(i, compound->getChildTransform(i));
        }
    }
    const elVec3 noOffset(0.0f, 0.0f, 0.0f);
    const elVec3 unitInertia(1.0f, 1.0f, 1.0f);
    return setShape(noOffset, shape, transform, mass, unitInertia);
}

elVec3 elPhysBody::getGravity() const {
    if (rigidBody_) return fromBtVector(rigidBody_->getGravity());
    elPhysWorld* world = elPhysWorld::getInstance();
    return world ? world->gravity() : fromBtVector(kDefaultGravity);
}

void elPhysBody::releaseShape() {
    // Only compounds built here own their children: the offset wrapper of a sphere or capsule
    // frees its wrapped shape this way, while a file's compound is left to its importer.
    if (shape_ && shape_->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && ownsCompoundChildren_) {
        auto* compound = static_cast<btCompoundShape*>(shape_);
        while (compound->getNumChildShapes() > 0) {
            btCollisionShape* child = compound->getChildShape(0);
            // Each child is taken out of the compound before it is freed, always from index 0
            // until none remain.
            compound->removeChildShapeByIndex(0);
            delete child;
        }
    }
    if (ownsShape_) delete shape_;
    // The flags go back to owning, which spheres and capsules need; createFromBulletData clears
    // them again for file shapes.
    ownsShape_ = true;
    ownsCompoundChildren_ = true;
    shape_ = nullptr;
}

void elPhysBody::detachShape() {
    if (!rigidBody_) return;
    // The body leaves the world before losing its shape, so the world does not keep a body with no
    // shape.
    if (elPhysWorld* world = elPhysWorld::getInstance()) world->removeBody(this);
    rigidBody_->setCollisionShape(nullptr);
}

void elPhysBody::deleteImporter() {
    if (!importer_) return;
    // deleteAllData frees every shape the importer built, so callers release shape_ first.
    importer_->deleteAllData();
    delete importer_;
    importer_ = nullptr;
}

bool elPhysBody::setShape(const elVec3& offset, btCollisionShape* shape,
                          const elMatrix34& transform, float mass, const elVec3& inertiaScale) {
    // Refuses while a shape is set; every caller runs releaseShape first.
    if (shape_) return false;
    bool wrapped = false;
    // With an offset of (0, 0.5, 0), the shape becomes a compound child half a unit above the
    // body's origin, and true is returned.
    if (offset.length() > kOffsetEpsilon) {
        auto* compound = new btCompoundShape();
        btTransform local = btTransform::getIdentity();
        local.setOrigin(toBtVector(offset));
        compound->addChildShape(local, shape);
        compound->recalculateLocalAabb();
        shape = compound;
        wrapped = true;
    }
    shape_ = shape;
    transform_ = transform;
    mass_ = mass;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Mass 0 leaves zero inertia, which makes a static body. The scale works per axis: (1, 0, 1)
    // zeroes the inertia about local Y, which Bullet turns into no inverse inertia, so the body
    // does not turn about that axis.
    if (mass != 0.0f) {
        shape->calculateLocalInertia(mass, inertia);
        inertia *= toBtVector(inertiaScale);
    }
    if (!rigidBody_) {
        // This is read before rigidBody_ exists, so it is the world's gravity. transform_ was set
        // above because the new body reads its start transform from this motion state.
        const elVec3 worldGravity = getGravity();
        btRigidBody::btRigidBodyConstructionInfo info(mass, this, shape, inertia);
        info.m_friction = kFriction;
        rigidBody_ = new btRigidBody(info);
        rigidBody_->setUserPointer(this);
        rigidBody_->setGravity(toBtVector(worldGravity));
    } else {
        rigidBody_->setCollisionShape(shape);
        if (inWorld()) {
            // The body's pairs in the world keep collision algorithms made for the old shape,
            // which would read the new one as the old kind.
            btDynamicsWorld* world = currentDynamicsWorld();
            world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                rigidBody_->getBroadphaseHandle(), world->getDispatcher());
            world->updateSingleAabb(rigidBody_);
        }
    }
    // Runs for new and reused bodies; updateInertiaTensor then rebuilds the world-space inverse
    // inertia.
    rigidBody_->setMassProps(mass, inertia);
    rigidBody_->updateInertiaTensor();

    btVector3 boundsMin;
    btVector3 boundsMax;
    // Bounds taken at the identity give local size and centre: from -1 to 3 on an axis means size
    // 4 and centre 1.
    shape->getAabb(btTransform::getIdentity(), boundsMin, boundsMax);
    localBoundsSize_ = fromBtVector(boundsMax - boundsMin);
    localBoundsCentre_ = fromBtVector((boundsMax + boundsMin) * 0.5f);
    // With this flag, Bullet calls its contact-added callback for this body's contacts.
    rigidBody_->setCollisionFlags(rigidBody_->getCollisionFlags() |
                                  btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    return wrapped;
}
