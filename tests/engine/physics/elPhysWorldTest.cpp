/*
 * Exercises elPhysWorld and elPhysBody against Bullet. The world publishes itself and counts
 * substeps through the static scaledStep and stepCounter. Pair tests return a result that a miss
 * leaves untouched, and ray tests merge hits into a sorted list. The tests also cover how the
 * dispatcher filters pairs, how a tick delivers contact reports, how the registry keeps one body
 * per name, and how bodies leave the dynamics world when either side is destroyed.
 */
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysCollisionDispatcher.h"
#include "engine/physics/elPhysWorld.h"
#include "physicsFixtures.h"

namespace {

const elVec3 kUnitSize(1.0f, 1.0f, 1.0f);
const elVec3 kOrigin(0.0f, 0.0f, 0.0f);
constexpr float kStep = 1.0f / 30.0f;

// A body that keeps the contact reports it receives.
class ReportingBody : public elPhysBody {
public:
    using elPhysBody::elPhysBody;
    // Appends the other body from every report but keeps only the latest report's points, so
    // points describe the last contact.
    void onContact(const elPhysContactReport& report) override {
        others.push_back(report.other);
        points.assign(report.points.begin(), report.points.end());
    }
    std::vector<elPhysBody*> others;
    std::vector<elPhysContactPoint> points;
};

// A sphere centred at (x, 0, 0), with mass 10 unless given.
std::unique_ptr<elPhysBody> sphereAt(float radius, float x, float mass = 10.0f) {
    auto body = std::make_unique<elPhysBody>(elPhysName(""));
    body->createSphere(radius, translation(x, 0.0f, 0.0f), mass, kUnitSize, kOrigin);
    return body;
}

class PhysWorld : public testing::Test {
protected:
    // scaledStep is static, so it is reset to 0 after each test; this keeps a step set by one test
    // from running substeps in the next.
    void TearDown() override { elPhysWorld::scaledStep = 0.0f; }
    elPhysWorld world{kStep};
};

}  // namespace

TEST_F(PhysWorld, PublishesItselfAndDerivesSubstepsFromTheFixedStep) {
    EXPECT_EQ(elPhysWorld::getInstance(), &world);
    // A 1/30 step allows 2 substeps and a 1/60 step allows 4, so halving the step doubles the
    // count.
    EXPECT_EQ(world.maxSubsteps(), 2);
    EXPECT_EQ(elPhysWorld(1.0f / 60.0f).maxSubsteps(), 4);
    EXPECT_FLOAT_EQ(world.gravity().y, -10.0f);
}

TEST_F(PhysWorld, ZeroStepRunsNoSubstepAndOneFixedStepRunsOne) {
    // stepCounter is static and counts the substeps run, so the test compares against its value on
    // entry.
    const int32_t before = elPhysWorld::stepCounter;
    elPhysWorld::scaledStep = 0.0f;
    world.step();
    EXPECT_EQ(elPhysWorld::stepCounter, before);
    elPhysWorld::scaledStep = kStep;
    world.step();
    EXPECT_EQ(elPhysWorld::stepCounter, before + 1);
}

TEST_F(PhysWorld, PairTestReportsTouchingBodiesAndLeavesTheResultAloneOtherwise) {
    auto a = sphereAt(1.0f, 0.0f);
    // The radius 1 spheres at 0 and 1.5 overlap by 0.5, while the one at x = 10 is 8 away surface
    // to surface.
    auto b = sphereAt(1.0f, 1.5f);
    auto far = sphereAt(1.0f, 10.0f);
    elPhysPairResult* result = world.contactPairTest(a.get(), b.get());
    ASSERT_NE(result, nullptr);
    // The pair may come back in either order.
    EXPECT_TRUE((result->bodyA == a.get() && result->bodyB == b.get()) ||
                (result->bodyA == b.get() && result->bodyB == a.get()));
    elPhysBody* lastA = result->bodyA;
    // A miss returns null and leaves the earlier result's fields as they were.
    EXPECT_EQ(world.contactPairTest(a.get(), far.get()), nullptr);
    EXPECT_EQ(result->bodyA, lastA);
}

TEST_F(PhysWorld, PairTestWithSeveralContactPointsKeepsTheLastOneReported) {
    // Two spheres of radius 1 at x = -1.5 and x = +1.5, both touched by a third.
    const std::vector<uint8_t> file = twoSphereCompoundFile(100.0f, 150.0f);
    elPhysBody pair{elPhysName("")};
    pair.createFromBulletData(file.data(), file.size(), 1.0f, elMatrix34(), 10.0f);
    elPhysBody ball{elPhysName("")};
    // The ball of radius 1.2 at y = 1.2 lies about 1.92 from each child at (±1.5, 0, 0), under the
    // 2.2 sum of radii, so it touches both.
    ball.createSphere(1.2f, translation(0.0f, 1.2f, 0.0f), 10.0f, kUnitSize, kOrigin);

    // Collects every manifold point Bullet reports, in the order the world's own test would meet
    // them.
    struct Recorder : btCollisionWorld::ContactResultCallback {
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            positions.push_back(point.m_positionWorldOnA);
            return 0.0f;
        }
        std::vector<btVector3> positions;
    } recorder;
    world.dynamicsWorld()->contactPairTest(pair.rigidBody(), ball.rigidBody(), recorder);
    ASSERT_EQ(recorder.positions.size(), 2u);

    // Here bodyA and bodyB follow the argument order, and positionOnA holds the last of the two
    // points.
    elPhysPairResult* result = world.contactPairTest(&pair, &ball);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->bodyA, &pair);
    EXPECT_EQ(result->bodyB, &ball);
    const btVector3& last = recorder.positions.back();
    EXPECT_EQ(result->positionOnA, elVec3(last.x(), last.y(), last.z()));
    // The two points differ in x, so keeping the first point would fail the comparison above.
    EXPECT_NE(recorder.positions.front().x(), last.x());
}

// Which separations count as contact: only points where the shapes meet. Bullet's closest-point
// query also reports shapes from physics files that are still apart by up to their margins (a
// sphere's whole radius is its margin); those near misses are no contacts.
TEST_F(PhysWorld, PairTestCountsOnlyPointsWhereTheShapesMeet) {
    struct Case {
        int shape;  // 0 sphere body, 1 box file, 2 convex hull file, 3 capsule body (side on)
        float gap;
        bool touches;
    };
    const Case cases[] = {
        {0, -0.1f, true}, {0, 0.0f, true},   {0, 0.01f, false}, {0, 0.5f, false},  {1, -0.1f, true},
        {1, 0.0f, true},  {1, 0.05f, false}, {1, 0.5f, false},  {1, 0.9f, false},  {1, 1.5f, false},
        {2, -0.1f, true}, {2, 0.0f, true},   {2, 0.05f, false}, {2, 0.3f, false},  {2, 1.5f, false},
        {2, 3.0f, false}, {3, -0.1f, true},  {3, 0.0f, true},   {3, 0.05f, false}, {3, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " gap " << c.gap);
        elPhysBody object{elPhysName("")};
        if (c.shape == 0) {
            object.createSphere(1.0f, elMatrix34(), 10.0f, kUnitSize, kOrigin);
        } else if (c.shape == 3) {
            object.createCapsule(1.0f, 4.0f, elMatrix34(), 10.0f, kUnitSize, kOrigin);
        } else {
            // Unit half extents once scaled by 0.01.
            const std::vector<uint8_t> file =
                c.shape == 1 ? boxFile(elVec3(100, 100, 100)) : hullBoxFile(elVec3(100, 100, 100));
            // The asserts need createFromBulletData to return false here while the body still gets
            // a shape.
            ASSERT_FALSE(
                object.createFromBulletData(file.data(), file.size(), 1.0f, elMatrix34(), 10.0f));
            ASSERT_TRUE(object.hasShape());
        }
        // Each object reaches x = 1 on its +x side, so a radius 1 sphere at 2 + gap leaves a
        // surface gap of exactly gap. A negative gap overlaps, 0 touches, and every positive gap
        // up to 3 counts as a miss.
        auto ship = sphereAt(1.0f, 2.0f + c.gap, 100.0f);
        EXPECT_EQ(world.contactPairTest(ship.get(), &object) != nullptr, c.touches);
    }
}

TEST_F(PhysWorld, BodiesWithoutShapeTouchNothing) {
    auto a = sphereAt(1.0f, 0.0f);
    elPhysBody empty{elPhysName("")};
    // When one body has no shape, either argument order gives null.
    EXPECT_EQ(world.contactPairTest(a.get(), &empty), nullptr);
    EXPECT_EQ(world.contactPairTest(&empty, a.get()), nullptr);
}

TEST_F(PhysWorld, RayTestCollectsEveryHitSortedWithTheSameRayLength) {
    // Two spheres of radius 1 at x = -5 and x = +5 once scaled.
    const std::vector<uint8_t> file = twoSphereCompoundFile(100.0f, 500.0f);
    elPhysBody body{elPhysName("")};
    body.createFromBulletData(file.data(), file.size(), 1.0f, elMatrix34(), 10.0f);

    elPhysRayHitList hits;
    // A zero-length ray hits nothing, returns false and leaves the list empty.
    EXPECT_FALSE(body.rayTest(elVec3(1, 2, 3), elVec3(1, 2, 3), hits, 1, -1));
    EXPECT_TRUE(hits.empty());

    // The ray runs from x = 20 to -20, a length of 40. It meets the right sphere at x = 6
    // (fraction 14/40 = 0.35) and the left sphere at x = -4 (24/40 = 0.6).
    ASSERT_TRUE(body.rayTest(elVec3(20, 0, 0), elVec3(-20, 0, 0), hits, 1, -1));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_LT(hits[0].fraction, hits[1].fraction);
    EXPECT_NEAR(hits[0].point.x, 6.0f, 1e-3f);
    EXPECT_NEAR(hits[1].point.x, -4.0f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, 1.0f, 1e-3f);
    for (const elPhysRayHit& hit : hits) {
        EXPECT_EQ(hit.body, &body);
        EXPECT_FLOAT_EQ(hit.rayLength, 40.0f);
        EXPECT_EQ(hit.surfaceId, 0);
        EXPECT_FLOAT_EQ(hit.reserved[0], 1.0f);
    }

    // A later test re-sorts old and new hits together and answers whether it added one.
    elPhysRayHit late;
    late.fraction = 0.95f;
    // The hit is inserted at the front, out of order, so the next call must re-sort the whole
    // list.
    hits.insert(hits.begin(), late);
    // The ray down x = -5 meets the left sphere's top at y = 1, fraction 19/40 = 0.475, which
    // makes four hits with 0.95 last.
    EXPECT_TRUE(body.rayTest(elVec3(-5, 20, 0), elVec3(-5, -20, 0), hits, 1, -1));
    ASSERT_EQ(hits.size(), 4u);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].fraction, hits[i].fraction);
    EXPECT_FLOAT_EQ(hits.back().fraction, 0.95f);
    // At x = 0 the ray passes between the spheres, which span only -6..-4 and 4..6, so the call
    // returns false and adds nothing.
    EXPECT_FALSE(body.rayTest(elVec3(0, 20, 0), elVec3(0, -20, 0), hits, 1, -1));
    EXPECT_EQ(hits.size(), 4u);
}

TEST_F(PhysWorld, RaysHitCapsulesAlongTheirAxisAndSpheres) {
    elPhysBody capsule{elPhysName("")};
    // Radius 1 and height 4, with the axis along y, at x = 10.
    capsule.createCapsule(1.0f, 4.0f, translation(10, 0, 0), 1.0f, kUnitSize, kOrigin);
    elPhysRayHitList hits;
    ASSERT_TRUE(capsule.rayTest(elVec3(10, 10, 0), elVec3(10, -10, 0), hits, 1, -1));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.y, 3.0f, 1e-3f);  // half the height plus the radius
    // The ray from y = 10 to -10 is 20 long and hits at y = 3, so the fraction is (10 - 3) / 20 =
    // 0.35.
    EXPECT_NEAR(hits[0].fraction, 0.35f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-3f);
    // At x = 11.5 the ray passes 0.5 outside the radius and misses. hits is not cleared first, and
    // the false return says this call added nothing.
    EXPECT_FALSE(capsule.rayTest(elVec3(11.5f, 10, 0), elVec3(11.5f, -10, 0), hits, 1, -1));

    auto sphere = sphereAt(2.0f, 0.0f);
    hits.clear();
    ASSERT_TRUE(sphere->rayTest(elVec3(-10, 0, 0), elVec3(10, 0, 0), hits, 1, -1));
    // Radius 2 at the origin, entered from -x, so the hit lies at x = -2.
    EXPECT_NEAR(hits[0].point.x, -2.0f, 1e-3f);
    EXPECT_EQ(hits[0].body, sphere.get());
}

TEST_F(PhysWorld, DispatcherSkipsStaticAndInactivePairsWhateverTheirChecks) {
    // The cast relies on the world having installed elPhysCollisionDispatcher, so that
    // needsCollision can be called directly.
    auto* dispatcher =
        static_cast<elPhysCollisionDispatcher*>(world.dynamicsWorld()->getDispatcher());
    btCollisionObject a;
    btCollisionObject b;
    const int staticFlag = btCollisionObject::CF_STATIC_OBJECT;
    const int kinematic = btCollisionObject::CF_KINEMATIC_OBJECT;
    struct Case {
        int flagsA, flagsB, stateA, stateB;
        bool needed;
    };
    // Static or kinematic against kinematic, and sleeping against disabled, are skipped. A dynamic
    // body against a static one, sleeping against active, and wants-deactivation against disabled
    // are kept.
    const Case cases[] = {
        {staticFlag, kinematic, ACTIVE_TAG, ACTIVE_TAG, false},
        {kinematic, kinematic, ACTIVE_TAG, ACTIVE_TAG, false},
        {0, staticFlag, ACTIVE_TAG, ACTIVE_TAG, true},
        {0, 0, ISLAND_SLEEPING, DISABLE_SIMULATION, false},
        {0, 0, ISLAND_SLEEPING, ACTIVE_TAG, true},
        {0, 0, WANTS_DEACTIVATION, DISABLE_SIMULATION, true},
    };
    for (const Case& c : cases) {
        a.setCollisionFlags(c.flagsA);
        b.setCollisionFlags(c.flagsB);
        a.forceActivationState(c.stateA);
        b.forceActivationState(c.stateB);
        EXPECT_EQ(dispatcher->needsCollision(&a, &b), c.needed);
    }
    // An object's own check decides the rest.
    a.setCollisionFlags(0);
    b.setCollisionFlags(0);
    // b stays DISABLE_SIMULATION from the last row, a pairing that is kept, so only the ignore
    // entry can make the answer false.
    a.forceActivationState(ACTIVE_TAG);
    a.setIgnoreCollisionCheck(&b, true);
    // a's ignore entry applies when a comes first; the reverse call consults b, which has no
    // entry, and returns true.
    EXPECT_FALSE(dispatcher->needsCollision(&a, &b));
    EXPECT_TRUE(dispatcher->needsCollision(&b, &a));
}

TEST_F(PhysWorld, TickReportsContactsToTheBodiesThatAskForThem) {
    ReportingBody ground{elPhysName("")};
    // The ground of radius 10 centred at y = -10 has its top at y = 0 and mass 0; the ball of
    // radius 1 at y = 0.9 starts 0.1 inside it.
    ground.createSphere(10.0f, translation(0.0f, -10.0f, 0.0f), 0.0f, kUnitSize, kOrigin);
    ReportingBody ball{elPhysName("")};
    ball.createSphere(1.0f, translation(0.0f, 0.9f, 0.0f), 1.0f, kUnitSize, kOrigin);
    // Only the ball asks for reports, so the ground's list must stay empty.
    ball.setWantsContactReports(true);
    elPhysWorld::scaledStep = kStep;
    world.step();  // a substep before contact, so that the counter is past the bodies' stamps
    const int32_t firstContactStep = elPhysWorld::stepCounter;
    // The bodies are added after that first substep, and up to five steps run until the ball gets
    // a report.
    world.addBody(&ground, 1, -1);
    world.addBody(&ball, 1, -1);
    for (int i = 0; i < 5 && ball.others.empty(); ++i) world.step();
    ASSERT_FALSE(ball.others.empty());
    EXPECT_EQ(ball.others.back(), &ground);
    ASSERT_FALSE(ball.points.empty());
    float impulses = 0.0f;
    for (const elPhysContactPoint& point : ball.points) {
        impulses += point.impulse;
        EXPECT_GT(point.normal.y, 0.9f);  // away from the ground
        // Contact points sit near the ground's top at y = 0.
        EXPECT_NEAR(point.position.y, 0.0f, 0.2f);
    }
    EXPECT_GT(impulses, 0.0f);
    EXPECT_TRUE(ground.others.empty());
    // The contact-added callback cached the ball's velocities in a substep of this run.
    EXPECT_GE(ball.velocityStamp(), firstContactStep);
    EXPECT_LE(ball.velocityStamp(), elPhysWorld::stepCounter);
}

TEST_F(PhysWorld, RegistryKeepsTheLatestBodyOfEachNameAndSkipsTheEmptyName) {
    // A body with an empty name is not registered, so the count starts at 0.
    elPhysBody unnamed{elPhysName("")};
    EXPECT_EQ(world.registeredCount(), 0u);
    auto first = std::make_unique<elPhysBody>(elPhysName("player"));
    // Looking up "player" returns the body named "Player", so names match without regard to case
    // and the later body replaces the earlier one.
    elPhysBody second{elPhysName("Player")};
    EXPECT_EQ(world.registeredBody("player"), &second);
    // Destroying the replaced body leaves the newer entry and the count of 1 in place.
    first.reset();
    EXPECT_EQ(world.registeredBody("player"), &second);
    EXPECT_EQ(world.registeredCount(), 1u);
}

TEST_F(PhysWorld, DestroyedBodiesLeaveTheDynamicsWorld) {
    auto ball = sphereAt(1.0f, 0.0f, 1.0f);
    auto other = sphereAt(1.0f, 5.0f, 1.0f);
    world.addBody(ball.get(), 1, -1);
    ball->reAddToWorld();
    other->reAddToWorld();
    EXPECT_EQ(world.dynamicsWorld()->getNumCollisionObjects(), 2);
    // Destroying a body takes its object out of the dynamics world, and the step that follows runs
    // with the one left.
    ball.reset();
    EXPECT_EQ(world.dynamicsWorld()->getNumCollisionObjects(), 1);
    elPhysWorld::scaledStep = kStep;
    world.step();
}

TEST(PhysWorldLifetime, BodiesOutliveTheirWorldOutsideIt) {
    auto world = std::make_unique<elPhysWorld>(kStep);
    auto body = sphereAt(1.0f, 0.0f, 1.0f);
    world->addBody(body.get(), 1, -1);
    // Adding gives the rigid body a broadphase handle, and destroying the world clears it while
    // the body lives on.
    EXPECT_NE(body->rigidBody()->getBroadphaseHandle(), nullptr);
    world.reset();
    EXPECT_EQ(body->rigidBody()->getBroadphaseHandle(), nullptr);
    // teleport and rayTest still run on the detached body, and the ray test returns false.
    body->teleport(translation(1.0f, 2.0f, 3.0f));
    elPhysRayHitList hits;
    EXPECT_FALSE(body->rayTest(elVec3(0, 5, 0), elVec3(0, -5, 0), hits, 1, -1));
}
