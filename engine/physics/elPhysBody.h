#pragma once

#include <LinearMath/btMotionState.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/elMatrix34.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/physics/elPhysRecords.h"

class btBulletWorldImporter;
class btCollisionShape;
class btRigidBody;

// "graphics/<name>.bullet", cut to 255 characters.
std::string bulletFilePath(const char* name);

// The engine's handle on one physics object: an engine-side transform, a Bullet collision shape
// (a sphere, a capsule along Y, or the first shape of a physics file), a Bullet rigid body that
// uses this object as its motion state, and cached velocities and local bounds. The rigid body's
// user pointer is this body. Needs a current physics world for registration; game thread only.
//
// Operations that need a rigid body or a shape do nothing without one (a physics file that held
// no usable shape leaves the body without), apart from the engine-side transform and cached
// velocities, which always follow.
class elPhysBody : public btMotionState {
public:
    explicit elPhysBody(const elPhysName& name);
    // Takes the rigid body out of the dynamics world and the body out of the world's registry.
    ~elPhysBody() override;
    elPhysBody(const elPhysBody&) = delete;
    elPhysBody& operator=(const elPhysBody&) = delete;

    // Bullet's motion state: the engine transform, converted.
    void getWorldTransform(btTransform& transform) const override;
    void setWorldTransform(const btTransform& transform) override;

    virtual void sleep();
    // Copies the matrix into the engine transform; nothing else.
    virtual void setTransform(const elMatrix34& transform);
    // Moves the body there at rest: velocities, forces and torques zeroed.
    virtual void teleport(const elMatrix34& transform);
    // Moves the body there; velocities and forces stay.
    virtual void setRigidBodyTransform(const elMatrix34& transform);
    virtual void placeRigidBody(const elMatrix34& transform);
    virtual void applyForce(const elVec3& force, const elVec3& relativePosition);
    virtual void applyTorque(const elVec3& torque);
    virtual void applyImpulse(const elVec3& impulse, const elVec3& relativePosition);
    virtual void applyTorqueImpulse(const elVec3& torqueImpulse);
    // Draws the shape at the body's transform through the world's debug drawer.
    virtual void debugDraw(const elVec3& colour);
    // Keeps the velocities the body had before its first new contact of a substep.
    virtual bool cacheVelocities(elPhysBody* other);
    virtual void setSimulationEnabled(bool enable);
    virtual bool hasRigidBody() const { return rigidBody_ != nullptr; }
    virtual bool rayTest(const elVec3& from, const elVec3& to, elPhysRayHitList& hits,
                         int16_t group, int16_t mask);
    // Puts the rigid body (back) into the dynamics world with its current filter bits.
    virtual void reAddToWorld();
    // Called with this body's contacts of a substep when it wants contact reports.
    virtual void onContact(const elPhysContactReport& /*report*/) {}

    // The creators answer true when the shape was wrapped in a compound to apply the offset.
    bool createSphere(float radius, const elMatrix34& transform, float mass,
                      const elVec3& inertiaScale, const elVec3& offset);
    bool createCapsule(float radius, float height, const elMatrix34& transform, float mass,
                       const elVec3& inertiaScale, const elVec3& offset);
    // The first collision shape of the physics file named by the token's text, scaled by
    // size x 0.01. A file that does not open, is empty or holds no usable shape leaves the body
    // without a shape. Only the shapes isReadablePhysicsFile allows are usable: a file holding a
    // triangle-mesh or GImpact shape is refused, and said so on stderr once per file.
    bool createFromBulletFile(const elPhysResource& file, float size, const elMatrix34& transform,
                              float mass);
    // The same from a physics file's bytes already in memory. Files that Bullet's reader could
    // not read safely are refused.
    bool createFromBulletData(const void* data, size_t bytes, float size,
                              const elMatrix34& transform, float mass);

    // The rigid body's gravity, or the world's when there is no rigid body.
    elVec3 getGravity() const;

    bool wantsContactReports() const { return wantsContactReports_; }
    void setWantsContactReports(bool wanted) { wantsContactReports_ = wanted; }
    // A rigid body with a collision shape: what every query and the dynamics world need.
    bool hasShape() const { return rigidBody_ != nullptr && shape_ != nullptr; }

    const elMatrix34& transform() const { return transform_; }
    const elVec3& linearVelocity() const { return linearVelocity_; }
    const elVec3& angularVelocity() const { return angularVelocity_; }
    int32_t velocityStamp() const { return velocityStamp_; }
    const elPhysName& name() const { return name_; }
    const elVec3& localBoundsSize() const { return localBoundsSize_; }
    const elVec3& localBoundsCentre() const { return localBoundsCentre_; }
    btCollisionShape* shape() const { return shape_; }
    btRigidBody* rigidBody() const { return rigidBody_; }
    float mass() const { return mass_; }

private:
    void releaseShape();
    bool setShape(const elVec3& offset, btCollisionShape* shape, const elMatrix34& transform,
                  float mass, const elVec3& inertiaScale);
    // After a failed load: the rigid body leaves the world and forgets the released shape.
    void detachShape();
    void deleteImporter();
    // True when the rigid body is in the current world's dynamics world.
    bool inWorld() const;
    void activate();

    bool wantsContactReports_ = false;
    elMatrix34 transform_;
    elVec3 linearVelocity_;
    elVec3 angularVelocity_;
    int32_t velocityStamp_ = 0;
    elPhysName name_;
    elVec3 localBoundsSize_;
    elVec3 localBoundsCentre_;
    btCollisionShape* shape_ = nullptr;
    btRigidBody* rigidBody_ = nullptr;
    btBulletWorldImporter* importer_ = nullptr;
    bool ownsShape_ = true;
    bool ownsCompoundChildren_ = true;
    float mass_ = 0.0f;
};
