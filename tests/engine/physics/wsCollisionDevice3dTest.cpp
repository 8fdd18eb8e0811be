/*
 * Tests the 3D collision device. They cover its single published instance, the include and exclude
 * masks that pick primitives for ray queries, and the sorting of hits by distance. They also cover
 * linked gate primitives, queued ray batches and their bounds, swap-removal of primitives and the
 * table of pair tests. The last test finds and caches collision models through an in-memory file
 * manager. Helpers build planes facing +y and straight-down rays of length 100. Each fixture test
 * gets its own device.
 */
#include <gtest/gtest.h>

#include <vector>

#include "collisionFixtures.h"
#include "engine/physics/wsCollisionDevice3d.h"
#include "engine/physics/wsCollisionModel.h"
#include "engine/physics/wsPlane3dPrimitive.h"
#include "engine/physics/wsTrimeshPrimitive.h"
#include "physicsFixtures.h"
#include "tests/support/memoryFileManager.h"

namespace {

// Unit direction pointing down -y, shared by the ray helper below.
const elVec3 kDown(0, -1, 0);

// A floor facing +y at the given height.
elSSP<elCollisionPrimitive3d> floorAt(elCollisionDevice3d& device, float height, uint32_t mask,
                                      int32_t surfaceId = 0) {
    // Built only; the caller still registers it with addPrimitive.
    return device.createPlane(elVec3(0, 1, 0), height, mask, surfaceId);
}

// Starts at (0, height, 0), so a floor at h lies height - h away: downFrom(10) meets a floor at 5
// after 5.
elCollisionRay downFrom(float height) { return {elVec3(0, height, 0), kDown, 100.0f}; }

class CollisionDevice : public testing::Test {
protected:
    wsCollisionDevice3d device;
};

}  // namespace

TEST(CollisionDeviceLifetime, CreateMakesOneDeviceAndPublishesIt) {
    // No device exists before create, so the published instance starts null.
    EXPECT_EQ(elCollisionDevice3d::getInstance(), nullptr);
    wsCollisionDevice3d::create();
    elCollisionDevice3d* device = elCollisionDevice3d::getInstance();
    ASSERT_NE(device, nullptr);
    // A second create keeps the existing instance instead of making another.
    wsCollisionDevice3d::create();
    EXPECT_EQ(elCollisionDevice3d::getInstance(), device);
    EXPECT_FALSE(device->getFlag());
    // A fresh device reports its flag off and has nothing to hit.
    EXPECT_FALSE(device->rayQuery(downFrom(10), nullptr, ~0u, 0));
    delete device;
    // Deleting the device withdraws the published instance.
    EXPECT_EQ(elCollisionDevice3d::getInstance(), nullptr);
}

TEST_F(CollisionDevice, MasksChooseThePrimitivesOfAQuery) {
    device.addPrimitive(floorAt(device, 0.0f, 0x1));
    device.addPrimitive(floorAt(device, 5.0f, 0x6));
    struct Case {
        uint32_t include, exclude;
        size_t hits;
    };
    // A primitive takes part when its mask shares a bit with include and none with exclude. With
    // include 0x7 and exclude 0x4, only the 0x1 floor is left; exclude 0x5 removes both floors.
    // Include 0x8 matches neither.
    const Case cases[] = {{0, 0, 0},     {0x1, 0, 1},   {0x2, 0, 1}, {0x7, 0, 2},
                          {0x7, 0x4, 1}, {0x7, 0x5, 0}, {0x8, 0, 0}};
    for (const Case& c : cases) {
        elCollisionHitList hits;
        // The return value says whether anything was hit, and the list holds each hit.
        EXPECT_EQ(device.rayQuery(downFrom(10), &hits, c.include, c.exclude), c.hits > 0);
        EXPECT_EQ(hits.size(), c.hits) << c.include << " " << c.exclude;
    }
}

TEST_F(CollisionDevice, QueriesSortHitsByDistanceKeepingRegistrationOrderOnTies) {
    EXPECT_FALSE(device.rayQuery(downFrom(10), nullptr, 1, 0));
    // A query counts even when no primitive is registered.
    EXPECT_EQ(device.getQueryCount(), 1);
    device.addPrimitive(floorAt(device, 5.0f, 1, 1));
    device.addPrimitive(floorAt(device, 8.0f, 1, 2));
    device.addPrimitive(floorAt(device, 5.0f, 1, 3));
    EXPECT_TRUE(device.rayQuery(downFrom(10), nullptr, 1, 0));
    // From height 4 every floor lies above the start, so the downward ray misses them all.
    EXPECT_FALSE(device.rayQuery(downFrom(4), nullptr, 1, 0));
    EXPECT_EQ(device.getQueryCount(), 3);

    // The list starts with one entry at distance 4. The query appends its hits and sorts them with
    // it. The result is the floor at 8 (distance 2), the old entry, and then the two floors at 5
    // in the order they were added.
    elCollisionHitList hits(1);
    hits[0].distance = 4.0f;
    EXPECT_TRUE(device.rayQuery(downFrom(10), &hits, 1, 0));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].surfaceId, 2);
    EXPECT_FLOAT_EQ(hits[0].distance, 2.0f);
    EXPECT_FLOAT_EQ(hits[1].distance, 4.0f);
    EXPECT_EQ(hits[2].surfaceId, 1);
    EXPECT_EQ(hits[3].surfaceId, 3);
    // A miss leaves an existing list untouched.
    EXPECT_FALSE(device.rayQuery(downFrom(4), &hits, 1, 0));
    EXPECT_EQ(hits.size(), 4u);
    device.resetQueryCount();
    EXPECT_EQ(device.getQueryCount(), 0);
}

TEST_F(CollisionDevice, LinkedPrimitivesGateTheRaysOfThePrimitiveTheyLinkFrom) {
    elSSP<elCollisionPrimitive3d> gated = floorAt(device, 0.0f, 1, 7);
    // The floor only counts for rays that also cross this linked plane at y = 20. A ray from 30
    // passes it, but a ray from 10 starts below it.
    gated->setLinked(device.createPlane(elVec3(0, 1, 0), 20.0f, 0, 0));  // a gate at y = 20
    device.addPrimitive(gated);
    EXPECT_FALSE(device.rayQuery(downFrom(10), nullptr, 1, 0));
    EXPECT_TRUE(device.rayQuery(downFrom(30), nullptr, 1, 0));
    elCollisionHitList hits;
    device.queueRay(downFrom(10), &hits, 0);
    device.queueRay(downFrom(30), &hits, 0);
    // Masks are read when the batch runs, so setting them after queueing still applies.
    device.setBatchMasks(1, 0);
    EXPECT_TRUE(device.runQueuedRays());
    // Only the ray from 30 reports a hit, at the floor 30 below. The gate, with mask 0, adds none.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].distance, 30.0f);
}

TEST_F(CollisionDevice, QueuedRaysWidenTheBatchBounds) {
    device.queueRay({elVec3(0, 0, 0), elVec3(1, 0, 0), 10.0f}, nullptr, 3);
    device.queueRay({elVec3(0, 5, 0), elVec3(0, -1, 0), 5.0f}, nullptr, 0);
    // The bounds cover both ends of every queued ray. The first spans x 0 to 10 and the second y 5
    // to 0, giving (0,0,0) to (10,5,0).
    EXPECT_EQ(device.batchMinimum(), elVec3(0, 0, 0));
    EXPECT_EQ(device.batchMaximum(), elVec3(10, 5, 0));
    // Each queued ray counts as a query as soon as it is queued.
    EXPECT_EQ(device.getQueryCount(), 2);
    EXPECT_EQ(device.queuedRays()[0].flag, 3);
    // With no primitives the run finds nothing, but it still empties the queue.
    EXPECT_FALSE(device.runQueuedRays());
    EXPECT_TRUE(device.queuedRays().empty());
    device.queueRay({elVec3(-1, -2, -3), elVec3(0, 0, 1), 1.0f}, nullptr, 0);
    // After a run the bounds restart from the next ray alone, here from (-1,-2,-3) to its end at
    // (-1,-2,-2).
    EXPECT_EQ(device.batchMinimum(), elVec3(-1, -2, -3));
    EXPECT_EQ(device.batchMaximum(), elVec3(-1, -2, -2));
}

TEST_F(CollisionDevice, RemovingMovesTheLastPrimitiveIntoTheGap) {
    elSSP<elCollisionPrimitive3d> p[3] = {floorAt(device, 1, 1), floorAt(device, 2, 1),
                                          floorAt(device, 3, 1)};
    for (auto& primitive : p) device.addPrimitive(primitive);
    // The test and the device each hold one reference.
    EXPECT_EQ(p[0]->refCount, 2);
    // The last primitive moves into the freed slot, so the order becomes p[2], p[1].
    device.removePrimitive(p[0].get());
    ASSERT_EQ(device.primitives().size(), 2u);
    EXPECT_EQ(device.primitives()[0], p[2]);
    EXPECT_EQ(device.primitives()[1], p[1]);
    EXPECT_EQ(p[0]->refCount, 1);
    // Removing a primitive that is no longer registered changes nothing.
    device.removePrimitive(p[0].get());
    EXPECT_EQ(device.primitives().size(), 2u);
    device.clear();
    EXPECT_TRUE(device.primitives().empty());
    // clear drops the device's references, leaving only the test's.
    EXPECT_EQ(p[2]->refCount, 1);
}

TEST_F(CollisionDevice, PairTestsRunOnlyThroughFilledTableEntries) {
    elSSP<elCollisionPrimitive3d> a = floorAt(device, 0, 1);
    elSSP<elCollisionPrimitive3d> b = floorAt(device, 1, 1);
    elSSP<elCollisionPrimitive3d> c = floorAt(device, 2, 2);
    device.addPrimitive(a);
    device.addPrimitive(b);
    device.addPrimitive(c);
    // Plane against plane has no pair test yet, so nothing collides.
    EXPECT_FALSE(device.collidePrimitive(a.get(), nullptr, ~0u, 0));

    // Static so the capture-less lambda, which must convert to a plain function pointer, can still
    // record into it.
    static std::vector<std::pair<elCollisionPrimitive3d*, elCollisionPrimitive3d*>> calls;
    calls.clear();
    device.setPairTest(
        elCollisionType::plane, elCollisionType::plane,
        [](elCollisionPrimitive3d* x, elCollisionPrimitive3d* y, void*, bool) {
            calls.emplace_back(x, y);
            return true;
        },
        true);
    // Include 1 leaves only b: c has mask 2, and a is not tested against itself.
    EXPECT_TRUE(device.collidePrimitive(a.get(), nullptr, 1, 0));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, b.get());  // swapped: the registered one first
    EXPECT_EQ(calls[0].second, a.get());
    int user = 0;
    calls.clear();
    // With every bit included, both b and c are tested, giving two calls.
    EXPECT_TRUE(device.collidePrimitive(a.get(), &user, ~0u, 0));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(CollisionDevice, CollisionModelFilesAreFoundThroughTheFileManager) {
    MemoryFileManager files;
    const std::vector<uint8_t> model = cellRow(2).bytes();
    // Stored in lower case under graphics/ with the .hzc extension; lookups in other case still
    // find it.
    files.add("graphics/rocks/big.hzc", asString(model));
    EXPECT_TRUE(device.collisionModelExists(elModelResource("Rocks/Big")));
    EXPECT_EQ(device.collisionModelSize(elModelResource("rocks/big")),
              static_cast<int32_t>(model.size()));
    EXPECT_FALSE(device.collisionModelExists(elModelResource("rocks/small")));
    // A missing model reports size -1.
    EXPECT_EQ(device.collisionModelSize(elModelResource("rocks/small")), -1);

    // Cached once, on first use; purged by clear once nothing uses it.
    const elModelResource name("rocks/big");
    auto slot = [&] { return wsCollisionModelCache::instance().findSlot(name); };
    device.cacheModel(name);
    device.cacheModel(name);
    // The second cacheModel reuses the cached model, so the file is opened only once.
    EXPECT_EQ(files.opens(), 1);
    ASSERT_NE(slot(), nullptr);
    ASSERT_TRUE(slot()->instance);
    EXPECT_TRUE(slot()->instance->isLoaded());
    // Caching takes no use; creating a trimesh primitive over the model takes one.
    EXPECT_EQ(slot()->useCount, 0);
    device.addPrimitive(device.createTrimesh(name, 1));
    EXPECT_EQ(slot()->useCount, 1);
    device.releaseModels();
    // releaseModels keeps a model that is still in use.
    EXPECT_TRUE(slot()->instance);
    EXPECT_TRUE(device.rayQuery({elVec3(1.5f, 2, 0.5f), kDown, 5}, nullptr, 1, 0));
    device.clear();
    // clear drops the primitive and its use, and the now unused model is purged.
    EXPECT_FALSE(slot()->instance);
}
