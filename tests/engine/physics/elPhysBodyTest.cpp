/*
 * Tests elPhysBody on its own and inside an elPhysWorld. It covers building shapes from .bullet
 * files served from memory or from the create calls, how failed or refused loads leave the body,
 * and how the rigid body's mass, flags, transforms, cached velocities and activation state are
 * set. Shapes may be replaced while the body is in the world, and the tests step the world in
 * between to show that the rigid body and the broadphase follow the new shape. scaledStep is
 * static and shared, so tests that step the world set it back to 0 when done.
 */
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysWorld.h"
#include "physicsFixtures.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elBulletFileWriter.h"

namespace {

// kUnit goes in as the fourth create argument and as an impulse; kZero serves as the offset,
// meaning no offset.
const elVec3 kUnit(1.0f, 1.0f, 1.0f);
const elVec3 kZero(0.0f, 0.0f, 0.0f);

// Files added to this in-memory file manager are the ones createFromBulletFile finds by path.
class PhysBody : public testing::Test {
protected:
    elPhysWorld world{1.0f / 30.0f};
    MemoryFileManager files;
};

// Compares each component within an absolute tolerance, 1e-4 unless one is given.
void expectVec(const elVec3& actual, const elVec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(PhysBodyPath, BulletFilePathIsCutTo255Characters) {
    EXPECT_EQ(bulletFilePath("planets/earth"), "graphics/planets/earth.bullet");
    // The path is graphics/, the name and .bullet, so 9 + 300 + 7 = 316 characters, cut to 255
    // with the prefix kept.
    const std::string longName(300, 'a');
    const std::string path = bulletFilePath(longName.c_str());
    EXPECT_EQ(path.size(), 255u);
    EXPECT_EQ(path.substr(0, 9), "graphics/");
}

TEST_F(PhysBody, FileShapeIsScaledByTheCallersSizeAndCompoundBoundsFollow) {
    files.add("graphics/ball.bullet", asString(sphereFile(2.0f)));
    files.add("graphics/pair.bullet", asString(twoSphereCompoundFile(2.0f, 10.0f)));
    elPhysBody ball{elPhysName("")};
    // The result is false here although a shape is made, so it does not signal success.
    EXPECT_FALSE(ball.createFromBulletFile(elPhysResource(bulletFilePath("ball").c_str()), 50.0f,
                                           translation(1, 2, 3), 10.0f));
    ASSERT_TRUE(ball.hasShape());
    expectVec(ball.localBoundsSize(), elVec3(2.0f, 2.0f, 2.0f));
    expectVec(ball.transform().translation(), elVec3(1, 2, 3));
    EXPECT_FLOAT_EQ(ball.mass(), 10.0f);

    elPhysBody pair{elPhysName("")};
    pair.createFromBulletFile(elPhysResource(bulletFilePath("pair").c_str()), 50.0f, elMatrix34(),
                              10.0f);
    ASSERT_TRUE(pair.hasShape());
    EXPECT_EQ(pair.shape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    // The two spheres' bounds join into one box centred on the origin; along x it is 12, which is
    // 10 more than one sphere's 2.
    expectVec(pair.localBoundsSize(), elVec3(12.0f, 2.0f, 2.0f));
    expectVec(pair.localBoundsCentre(), kZero);
}

TEST_F(PhysBody, PhysicsFilesThatDoNotLoadLeaveNoShape) {
    std::vector<uint8_t> truncated = boxFile(elVec3(1, 1, 1));
    // Halving the bytes gives a file that starts validly but ends early.
    truncated.resize(truncated.size() / 2);
    files.add("graphics/empty.bullet", "");
    files.add("graphics/garbage.bullet", std::string(500, 'Z'));
    files.add("graphics/truncated.bullet", asString(truncated));
    files.addShort("graphics/short.bullet", asString(boxFile(elVec3(1, 1, 1))), 100000);
    // The missing, empty, noise, half and short files each fail without making a shape or a rigid
    // body.
    for (const char* name : {"missing", "empty", "garbage", "truncated", "short"}) {
        SCOPED_TRACE(name);
        elPhysBody body{elPhysName("")};
        EXPECT_FALSE(body.createFromBulletFile(elPhysResource(bulletFilePath(name).c_str()), 50.0f,
                                               elMatrix34(), 10.0f));
        EXPECT_FALSE(body.hasShape());
        EXPECT_FALSE(body.hasRigidBody());
        // The level code still moves and tests such bodies.
        body.teleport(translation(4, 5, 6));
        body.applyImpulse(kUnit, kZero);
        body.sleep();
        expectVec(body.transform().translation(), elVec3(4, 5, 6));
    }
}

// A level model whose physics file holds a triangle mesh gets no body; the game says so on
// stderr, naming the file, once however often the file is loaded.
TEST_F(PhysBody, ARefusedPhysicsFileIsReportedOnceByName) {
    // This triangle mesh shape is written into a .bullet file, a kind of file the body refuses.
    btTriangleMesh triangles;
    triangles.addTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 0, 1));
    btBvhTriangleMeshShape mesh(&triangles, true);
    // Reported once per process: a fresh name for each run of this test.
    static int run = 0;
    const std::string name = "graphics/mesh" + std::to_string(++run) + ".bullet";
    files.add(name, asString(writeBulletShapeFile(mesh)));
    files.add("graphics/ball.bullet", asString(sphereFile(2.0f)));
    // The captured stderr must name the mesh file once across two loads and say nothing of the
    // ball, which loads.
    testing::internal::CaptureStderr();
    for (const std::string& path : {name, name, std::string("graphics/ball.bullet")}) {
        elPhysBody body{elPhysName("")};
        body.createFromBulletFile(elPhysResource(path.c_str()), 50.0f, elMatrix34(), 10.0f);
        // Only the ball gets a shape.
        EXPECT_EQ(body.hasShape(), path != name) << path;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const size_t first = said.find(name);
    ASSERT_NE(first, std::string::npos) << said;
    // A search past the first hit finds no second mention of the name.
    EXPECT_EQ(said.find(name, first + 1), std::string::npos) << said;
    EXPECT_EQ(said.find("ball.bullet"), std::string::npos) << said;
}

TEST_F(PhysBody, ReloadingReplacesTheShapeAndAFailedReloadDetachesIt) {
    files.add("graphics/box.bullet", asString(boxFile(elVec3(100, 100, 100))));
    files.add("graphics/ball.bullet", asString(sphereFile(100.0f)));
    elPhysBody body{elPhysName("")};
    body.createFromBulletFile(elPhysResource("graphics/box.bullet"), 100.0f, elMatrix34(), 10.0f);
    // The body is added to the world before reloading, so the reload swaps the shape of a body
    // already in the world.
    world.addBody(&body, 1, -1);
    body.createFromBulletFile(elPhysResource("graphics/ball.bullet"), 100.0f, elMatrix34(), 10.0f);
    ASSERT_TRUE(body.hasShape());
    EXPECT_EQ(body.shape()->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
    // The rigid body now points at the new shape.
    EXPECT_EQ(body.rigidBody()->getCollisionShape(), body.shape());

    body.createFromBulletFile(elPhysResource("graphics/missing.bullet"), 100.0f, elMatrix34(),
                              10.0f);
    // A failed reload keeps the rigid body but leaves it with no shape and no broadphase handle. A
    // contact test against another body then finds nothing, and the world can still step.
    EXPECT_TRUE(body.hasRigidBody());
    EXPECT_FALSE(body.hasShape());
    EXPECT_EQ(body.rigidBody()->getCollisionShape(), nullptr);
    EXPECT_EQ(body.rigidBody()->getBroadphaseHandle(), nullptr);
    elPhysBody other{elPhysName("")};
    other.createSphere(1.0f, elMatrix34(), 1.0f, kUnit, kZero);
    EXPECT_EQ(world.contactPairTest(&body, &other), nullptr);
    // scaledStep is static, so it is set only for this step and put back to 0 so that other tests
    // do not inherit it.
    elPhysWorld::scaledStep = 1.0f / 30.0f;
    world.step();
    elPhysWorld::scaledStep = 0.0f;
}

TEST_F(PhysBody, OffsetsBeyondAMillionthWrapTheShapeInACompound) {
    elPhysBody plain{elPhysName("")};
    // An offset of 1e-6 is not beyond a millionth, so the sphere stays plain and the call returns
    // false.
    EXPECT_FALSE(plain.createSphere(1.0f, elMatrix34(), 1.0f, kUnit, elVec3(1e-6f, 0, 0)));
    EXPECT_EQ(plain.shape()->getShapeType(), SPHERE_SHAPE_PROXYTYPE);

    elPhysBody shifted{elPhysName("")};
    // An offset of 0.5 wraps the capsule in a compound and returns true, and the bounds centre
    // moves with the offset.
    EXPECT_TRUE(shifted.createCapsule(1.0f, 2.0f, elMatrix34(), 1.0f, kUnit, elVec3(0, 0.5f, 0)));
    EXPECT_EQ(shifted.shape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    expectVec(shifted.localBoundsCentre(), elVec3(0, 0.5f, 0));
    // A capsule along Y: 2 between the caps' centres plus two radii.
    expectVec(shifted.localBoundsSize(), elVec3(2.0f, 4.0f, 2.0f));
    // Replacing the shape keeps the rigid body.
    btRigidBody* rigid = shifted.rigidBody();
    // A zero offset gives a plain sphere again, so the result is false.
    EXPECT_FALSE(shifted.createSphere(2.0f, elMatrix34(), 1.0f, kUnit, kZero));
    EXPECT_EQ(shifted.rigidBody(), rigid);
    EXPECT_EQ(rigid->getCollisionShape(), shifted.shape());
}

TEST_F(PhysBody, MassZeroGivesNoInertiaAndEveryBodyAsksForContactCallbacks) {
    elPhysBody fixed{elPhysName("")};
    fixed.createSphere(1.0f, elMatrix34(), 0.0f, kUnit, kZero);
    // Mass 0 leaves the inverse mass at 0 and the inertia at zero, which Bullet treats as a fixed
    // body.
    EXPECT_FLOAT_EQ(fixed.rigidBody()->getInvMass(), 0.0f);
    EXPECT_EQ(fixed.rigidBody()->getLocalInertia(), btVector3(0, 0, 0));
    elPhysBody heavy{elPhysName("")};
    // With 2, 1, 1 as the fourth argument, the sphere's x inertia comes out twice its y.
    heavy.createSphere(1.0f, elMatrix34(), 10.0f, elVec3(2, 1, 1), kZero);
    EXPECT_FLOAT_EQ(heavy.rigidBody()->getLocalInertia().x(),
                    2.0f * heavy.rigidBody()->getLocalInertia().y());
    // The body gets the custom material callback flag, friction 0.1, gravity of 10 downward along
    // y and a user pointer back to the elPhysBody.
    EXPECT_NE(
        heavy.rigidBody()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK, 0);
    EXPECT_FLOAT_EQ(heavy.rigidBody()->getFriction(), 0.1f);
    EXPECT_EQ(heavy.rigidBody()->getGravity(), btVector3(0, -10, 0));
    EXPECT_EQ(heavy.rigidBody()->getUserPointer(), &heavy);
}

TEST_F(PhysBody, TeleportStopsTheBodyWhileTheTransformSettersKeepItsMotion) {
    elPhysBody body{elPhysName("")};
    body.createSphere(1.0f, elMatrix34(), 1.0f, kUnit, kZero);
    btRigidBody* rigid = body.rigidBody();
    // Gives the rigid body velocities and a force, then caches the velocities, so the teleport
    // checks start from a moving body.
    auto setMoving = [&] {
        rigid->setLinearVelocity(btVector3(1, 2, 3));
        rigid->setAngularVelocity(btVector3(4, 5, 6));
        rigid->applyCentralForce(btVector3(7, 8, 9));
        body.cacheVelocities(nullptr);
    };
    setMoving();
    // setRigidBodyTransform moves the centre of mass but keeps the velocity and the force.
    body.setRigidBodyTransform(translation(1, 0, 0));
    EXPECT_EQ(rigid->getLinearVelocity(), btVector3(1, 2, 3));
    EXPECT_EQ(rigid->getTotalForce(), btVector3(7, 8, 9));
    EXPECT_FLOAT_EQ(rigid->getCenterOfMassPosition().x(), 1.0f);

    // teleport clears linear and angular velocity, force and torque on the rigid body, and the
    // cached velocities too.
    body.teleport(translation(0, 3, 0));
    EXPECT_EQ(rigid->getLinearVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid->getAngularVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid->getTotalForce(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid->getTotalTorque(), btVector3(0, 0, 0));
    expectVec(body.linearVelocity(), kZero);
    expectVec(body.angularVelocity(), kZero);
    EXPECT_FLOAT_EQ(rigid->getCenterOfMassPosition().y(), 3.0f);
    expectVec(body.transform().translation(), elVec3(0, 3, 0));
}

TEST_F(PhysBody, VelocitiesAreCachedOncePerSubstep) {
    elPhysBody body{elPhysName("")};
    body.createSphere(1.0f, elMatrix34(), 1.0f, kUnit, kZero);
    // Advancing the static counter opens a new substep. The first cacheVelocities in it stores 1,
    // and a second call in the same substep keeps 1 although the velocity is now 2.
    ++elPhysWorld::stepCounter;
    body.rigidBody()->setLinearVelocity(btVector3(1, 0, 0));
    EXPECT_FALSE(body.cacheVelocities(nullptr));
    body.rigidBody()->setLinearVelocity(btVector3(2, 0, 0));
    body.cacheVelocities(nullptr);
    EXPECT_FLOAT_EQ(body.linearVelocity().x, 1.0f);
    // The cache is stamped with the counter value it was taken at, and the next increment lets it
    // take 2.
    EXPECT_EQ(body.velocityStamp(), elPhysWorld::stepCounter);
    ++elPhysWorld::stepCounter;
    body.cacheVelocities(nullptr);
    EXPECT_FLOAT_EQ(body.linearVelocity().x, 2.0f);
}

TEST_F(PhysBody, SimulationSwitchMovesBetweenSleepingAndDisabled) {
    elPhysBody body{elPhysName("")};
    body.createSphere(1.0f, elMatrix34(), 1.0f, kUnit, kZero);
    btRigidBody* rigid = body.rigidBody();
    struct Case {
        int before;
        bool enable;
        int after;
    };
    // Disabling turns active or sleeping bodies into DISABLE_SIMULATION, and enabling brings
    // DISABLE_SIMULATION back as ISLAND_SLEEPING, not active. DISABLE_DEACTIVATION is kept either
    // way, and an active body stays active when enabled.
    const Case cases[] = {
        {ACTIVE_TAG, false, DISABLE_SIMULATION},
        {ISLAND_SLEEPING, false, DISABLE_SIMULATION},
        {DISABLE_DEACTIVATION, false, DISABLE_DEACTIVATION},
        {DISABLE_SIMULATION, true, ISLAND_SLEEPING},
        {ACTIVE_TAG, true, ACTIVE_TAG},
        {DISABLE_DEACTIVATION, true, DISABLE_DEACTIVATION},
    };
    for (const Case& c : cases) {
        rigid->forceActivationState(c.before);
        body.setSimulationEnabled(c.enable);
        EXPECT_EQ(rigid->getActivationState(), c.after) << c.before << " " << c.enable;
    }
    rigid->forceActivationState(ACTIVE_TAG);
    // sleep puts an active body straight into ISLAND_SLEEPING.
    body.sleep();
    EXPECT_EQ(rigid->getActivationState(), ISLAND_SLEEPING);
}

// The world's pairs of a body keep collision algorithms made for its shape: replacing the shape
// of a body in the world must not leave them reading the new shape as the old kind.
TEST_F(PhysBody, ShapesOfABodyInTheWorldCanBeReplacedBetweenSteps) {
    files.add("graphics/pair.bullet", asString(twoSphereCompoundFile(100.0f, 100.0f)));
    files.add("graphics/ball.bullet", asString(sphereFile(100.0f)));
    elPhysBody ground{elPhysName("")};
    // This fixed sphere of radius 10 centred at y = -10.5 has its top at y = -0.5, close to the
    // body at the origin, so the world can pair the two.
    ground.createSphere(10.0f, translation(0, -10.5f, 0), 0.0f, kUnit, kZero);
    elPhysBody body{elPhysName("")};
    body.createFromBulletFile(elPhysResource("graphics/pair.bullet"), 100.0f, elMatrix34(), 10.0f);
    world.addBody(&ground, 1, -1);
    world.addBody(&body, 1, -1);
    // Each step runs the world with the shape just set: the compound, the plain sphere, the
    // compound again, then a sphere from createSphere.
    elPhysWorld::scaledStep = 1.0f / 30.0f;
    world.step();
    body.createFromBulletFile(elPhysResource("graphics/ball.bullet"), 100.0f, elMatrix34(), 10.0f);
    world.step();
    body.createFromBulletFile(elPhysResource("graphics/pair.bullet"), 100.0f, elMatrix34(), 10.0f);
    world.step();
    // Passing the body's own transform keeps it where the steps left it.
    body.createSphere(3.0f, body.transform(), 10.0f, kUnit, kZero);
    world.step();
    elPhysWorld::scaledStep = 0.0f;
    // The broadphase holds the bounds of the shape the body has now.
    const btBroadphaseProxy* proxy = body.rigidBody()->getBroadphaseHandle();
    ASSERT_NE(proxy, nullptr);
    // A sphere of radius 3 spans 6 along x, and the 0.2 tolerance leaves room for padding the
    // broadphase may add around the bounds.
    EXPECT_NEAR(proxy->m_aabbMax.x() - proxy->m_aabbMin.x(), 6.0f, 0.2f);
}
