/*
 * Tests the trimesh collision primitive over models served from an in-memory file manager. It
 * covers one-sided ray tests, the choice of the nearest hit and batched rays through the device.
 * It also covers the shadow, decal and sphere gathers, models that fail to load, and debug
 * drawing. The fixture registers a one-triangle model written raw, plus a writer-built stack of
 * two unit squares at y = 0 and y = 2. Its destructor clears the device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collisionFixtures.h"
#include "engine/physics/elCollisionHit.h"
#include "engine/physics/wsCollisionDevice3d.h"
#include "engine/physics/wsTrimeshPrimitive.h"
#include "physicsFixtures.h"
#include "recordingGraphics.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elCollisionModelWriter.h"

namespace {

// One triangle facing +y: corners (0, 0, 0), (0, 0, 1), (1, 0, 0).
RawCollisionModel upTriangle() {
    RawCollisionModel raw;
    raw.vertices = {elVec3(0, 0, 0), elVec3(0, 0, 1), elVec3(1, 0, 0)};
    raw.triangles = {{0, 1, 2}};
    raw.extent = elVec3(1, 1, 1);
    // One cell of size 1 spanning y -0.5 to 0.5, so the triangle at y = 0 lies inside it.
    raw.origin = elVec3(0, -0.5f, 0);
    raw.cellTable = {0};
    // The only cell starts at list entry 0, which names triangle 0, and the run ends with 0xFFFF.
    raw.cellLists = {0, 0xFFFF};
    return raw;
}

class TrimeshPrimitive : public testing::Test {
protected:
    TrimeshPrimitive() {
        files.add("graphics/up.hzc", asString(upTriangle().bytes()));
        // Two squares of two triangles each, facing +y at y = 0 and y = 2; the first square's
        // triangles share the edge from (0, 0, 1) to (1, 0, 0).
        elCollisionModelWriter writer;
        for (float y : {0.0f, 2.0f}) {
            writer.addTriangle(elVec3(0, y, 0), elVec3(0, y, 1), elVec3(1, y, 0));
            writer.addTriangle(elVec3(1, y, 0), elVec3(0, y, 1), elVec3(1, y, 1));
        }
        // Ids follow the order triangles were added: the lower square gets 0 and 128, the upper
        // one 3 and 4.
        writer.surfaceIds = {0, 128, 3, 4};
        writer.cellSize = 0.5f;
        files.add("graphics/stack.hzc", asString(writer.write()));
    }
    // The models stay cached between tests otherwise.
    ~TrimeshPrimitive() override { device.clear(); }

    elSSP<wsTrimeshPrimitive> mesh(const char* name, uint32_t mask = 1) {
        return device.createTrimesh(elModelResource(name), mask);
    }

    MemoryFileManager files;
    wsCollisionDevice3d device;
};

}  // namespace

TEST_F(TrimeshPrimitive, OneSidedTriangleTest) {
    elSSP<wsTrimeshPrimitive> up = mesh("up");
    elCollisionHit hit;
    ASSERT_TRUE(up->rayTest({elVec3(0.25f, 5, 0.25f), elVec3(0, -1, 0), 10.0f}, &hit));
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
    EXPECT_EQ(hit.point, elVec3(0.25f, 0, 0.25f));
    EXPECT_EQ(hit.normal, elVec3(0, 1, 0));
    EXPECT_EQ(hit.primitive, up.get());
    // The raw model carries no surface ids, so the hit reports 0.
    EXPECT_EQ(hit.surfaceId, 0);
    // Length 4 stops short of y = 0.
    EXPECT_FALSE(up->rayTest({elVec3(0.25f, 5, 0.25f), elVec3(0, -1, 0), 4.0f}, &hit));
    // Length exactly 5 still reaches the triangle, so the end of the ray counts.
    EXPECT_TRUE(up->rayTest({elVec3(0.25f, 5, 0.25f), elVec3(0, -1, 0), 5.0f}, nullptr));
    // From below, the back face is never hit.
    EXPECT_FALSE(up->rayTest({elVec3(0.25f, -5, 0.25f), elVec3(0, 1, 0), 10.0f}, nullptr));
    // A ray lying in the triangle's plane misses.
    EXPECT_FALSE(up->rayTest({elVec3(-1, 0, 0.25f), elVec3(1, 0, 0), 10.0f}, nullptr));
    // (0.75, 0.75) lies beyond the diagonal edge, outside the triangle.
    EXPECT_FALSE(up->rayTest({elVec3(0.75f, 5, 0.75f), elVec3(0, -1, 0), 10.0f}, nullptr));
    // A miss leaves the record as it was.
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
}

TEST_F(TrimeshPrimitive, NearestHitWinsAndTheFirstCandidateWinsATie) {
    elSSP<wsTrimeshPrimitive> stack = mesh("stack");
    elCollisionHit hit;
    // Straight down through the shared edge of the upper square, then the lower one.
    ASSERT_TRUE(stack->rayTest({elVec3(0.5f, 5, 0.5f), elVec3(0, -1, 0), 10.0f}, &hit));
    EXPECT_FLOAT_EQ(hit.distance, 3.0f);
    // Both triangles of the upper square touch the edge; id 3 belongs to the first one added.
    EXPECT_EQ(hit.surfaceId, 3);
    ASSERT_TRUE(stack->rayTest({elVec3(0.5f, 1, 0.5f), elVec3(0, -1, 0), 10.0f}, &hit));
    EXPECT_FLOAT_EQ(hit.distance, 1.0f);
    // From y = 1 the lower square is 1 away; on its shared edge the first triangle, id 0, wins.
    EXPECT_EQ(hit.surfaceId, 0);
}

TEST_F(TrimeshPrimitive, BatchReportsEveryHitOfEveryRayTriangleByTriangle) {
    elSSP<elCollisionPrimitive3d> stack = mesh("stack").get();
    device.addPrimitive(stack);
    device.setBatchMasks(1, 0);
    elCollisionHitList first;
    elCollisionHitList second;
    device.queueRay({elVec3(0.25f, 5, 0.25f), elVec3(0, -1, 0), 10.0f}, &first, 0);
    device.queueRay({elVec3(0.75f, 5, 0.75f), elVec3(0, -1, 0), 10.0f}, &second, 0);
    // From 9, length 1 cannot reach y = 2, and with no list this ray adds nothing.
    device.queueRay({elVec3(0.5f, 9, 0.5f), elVec3(0, -1, 0), 1.0f}, nullptr, 0);
    EXPECT_TRUE(device.runQueuedRays());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FLOAT_EQ(first[0].distance, 3.0f);
    // Every hit is reported, not just the nearest: the upper square at 3 and the lower at 5,
    // nearest first.
    EXPECT_FLOAT_EQ(first[1].distance, 5.0f);
    EXPECT_EQ(first[0].surfaceId, 3);
    EXPECT_EQ(first[0].primitive, stack.get());
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].surfaceId, 4);
    // At (0.75, 0.75) the second triangle of each square is hit, ids 4 and 128.
    EXPECT_EQ(second[1].surfaceId, 128);
    EXPECT_TRUE(device.queuedRays().empty());
    // A run with nothing queued reports no hits.
    EXPECT_FALSE(device.runQueuedRays());
}

TEST_F(TrimeshPrimitive, ShadowGatherFiltersByFacingHeightAndSurface) {
    // Triangles facing up by 0.49 and 0.5, one whose corner 0 lies 4.5 below the centre, and
    // surface ids 128 and 0.
    elCollisionModelWriter writer;
    // With lean = sqrt(1 - 0.49²), the third corner is a unit step whose x is 0.49, tilting the
    // first triangle.
    const float lean = std::sqrt(1.0f - 0.49f * 0.49f);
    writer.addTriangle(elVec3(0, 0, 0), elVec3(0, 0, 1), elVec3(0.49f, -lean, 0));
    writer.addTriangle(elVec3(0, -4.5f, 0), elVec3(0, -4.5f, 1), elVec3(1, -4.5f, 0));
    writer.addTriangle(elVec3(0, -4.4f, 0), elVec3(0, -4.4f, 1), elVec3(1, -4.4f, 0));
    writer.addTriangle(elVec3(0, 4.4f, 0), elVec3(0, 4.4f, 1), elVec3(1, 4.4f, 0));
    writer.surfaceIds = {0, 0, 128, 0};
    files.add("graphics/shadow.hzc", asString(writer.write()));
    elSSP<wsTrimeshPrimitive> receivers = mesh("shadow");

    vectorfast<wsShadowReceiverTriangle> out;
    vectorfast<uint32_t> candidates;
    // The 0.5 facing limit rejects the tilted triangle, and the height limits reject the one 4.5
    // below. Surface 128 rejects the one at -4.4, so only the one at 4.4 is kept.
    receivers->collectShadowTriangles(elVec3(0, 0, 0), 10.0f, 0.5f, 4.5f, 4.5f, 128, elMatrix34(),
                                      true, out, &candidates);
    // All four triangles are candidates before filtering.
    EXPECT_EQ(candidates.size(), 4u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].corners[0].y, 4.4f);
    EXPECT_FLOAT_EQ(out[0].normalY, 1.0f);

    // A moved receiver: the centre goes into model space, the corners come out in world space.
    elMatrix34 moved;
    moved.translation() = elVec3(10, 0, 0);
    out.clear();
    receivers->collectShadowTriangles(elVec3(10, 0, 0), 10.0f, 0.5f, 4.5f, 4.5f, 128, moved, false,
                                      out, nullptr);
    ASSERT_EQ(out.size(), 1u);
    // Corner 0 at x 0 in model space comes out at x 10.
    EXPECT_FLOAT_EQ(out[0].corners[0].x, 10.0f);
}

TEST_F(TrimeshPrimitive, CollectionsAppendTheirRecords) {
    elSSP<wsTrimeshPrimitive> stack = mesh("stack");
    // all starts with one record, so the four triangles land after it, five in all.
    vectorfast<elCollisionTriangle> all(1);
    stack->collectTriangles(all);
    ASSERT_EQ(all.size(), 5u);
    // all[2] is the lower square's second triangle, id 128.
    EXPECT_EQ(all[2].surfaceId, 128);
    EXPECT_EQ(all[4].corners[2], elVec3(1, 2, 1));

    vectorfast<elCollisionTriangleWithNormal> near;
    // candidates starts with three entries of 7, yet ends with the same size as near, so the
    // gather does not keep what it held.
    vectorfast<uint32_t> candidates(3, 7u);
    // A centre at y = 2 with radius 0.1 reaches only the upper square.
    stack->collectDecalTriangles(elVec3(0.2f, 2, 0.2f), 0.1f, near, candidates);
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(candidates.size(), near.size());
    for (const elCollisionTriangleWithNormal& t : near) {
        EXPECT_EQ(t.normal, elVec3(0, 1, 0));
        EXPECT_EQ(t.colour.w, 1.0f);
        EXPECT_FLOAT_EQ(t.corners[0].y, 2.0f);
    }
    vectorfast<elCollisionTriangle> sphere;
    stack->collectTrianglesInSphere(elVec3(0.2f, 0, 0.2f), 0.1f, sphere, nullptr);
    ASSERT_FALSE(sphere.empty());
    EXPECT_FLOAT_EQ(sphere[0].corners[0].y, 0.0f);
    EXPECT_EQ(stack->triangleCount(), 4);
    // Squares do not share corners here: three vertices per triangle, 12 in all.
    EXPECT_EQ(stack->vertexCount(), 12);
    EXPECT_EQ(stack->surfaceTypes()[1], 128);
}

TEST_F(TrimeshPrimitive, AModelThatFailedToLoadNeverHitsAndListsNothing) {
    // Three bytes, far too short to be a model.
    files.add("graphics/broken.hzc", std::string("\x01\x02\x03"));
    for (const char* name : {"missing", "broken"}) {
        SCOPED_TRACE(name);
        elSSP<wsTrimeshPrimitive> failed = mesh(name);
        elCollisionHit hit;
        EXPECT_FALSE(failed->rayTest({elVec3(0, 5, 0), elVec3(0, -1, 0), 10.0f}, &hit));
        vectorfast<elCollisionTriangle> out;
        failed->collectTriangles(out);
        failed->collectTrianglesInSphere(elVec3(0, 0, 0), 100.0f, out, nullptr);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(failed->triangles(), nullptr);
        EXPECT_EQ(failed->triangleCount(), 0);
        EXPECT_EQ(failed->vertices(), nullptr);
        EXPECT_EQ(failed->surfaceTypes(), nullptr);
    }
}

TEST_F(TrimeshPrimitive, DebugDrawShowsTrianglesNearTheCentreUnlessTheMaskIsZero) {
    RecordingDrawPrim draw;
    elSSP<elCollisionPrimitive3d> hidden = mesh("stack", 0).get();
    device.addPrimitive(hidden);
    device.debugDrawPrimitives(elVec3(0, 0, 0), true);
    EXPECT_EQ(draw.triangles, 0);
    // With mask 0 no triangles are drawn; only the white set before the type's own drawing is
    // recorded.
    EXPECT_EQ(draw.colours.size(), 1u);  // white, before the type's own drawing

    elSSP<elCollisionPrimitive3d> shown = mesh("stack", 1).get();
    device.addPrimitive(shown);
    elCollisionHit hit;
    // A ray test first, so the model has touched triangles before the draw.
    shown->rayTest({elVec3(0.25f, 5, 0.25f), elVec3(0, -1, 0), 10.0f}, &hit);
    device.debugDrawPrimitives(elVec3(0, 0, 0), true);
    EXPECT_EQ(draw.triangles, 4);
    EXPECT_GE(draw.lines.size(), 12u);  // three edges per triangle, then the grid
    EXPECT_GT(draw.boxes, 0);
    // Touched flags exist once a debug draw sized them, and it clears them again.
    auto* model = static_cast<wsTrimeshPrimitive*>(shown.get())->model();
    shown->rayTest({elVec3(0.25f, 5, 0.25f), elVec3(0, -1, 0), 10.0f}, &hit);
    // The ray test sets the first touched flag once the earlier draw has sized the flags.
    EXPECT_EQ(model->touchedFlags()[0], 1);
    device.debugDrawPrimitives(elVec3(0, 0, 0), false);
    // A debug draw with false as its second argument resets the flags.
    EXPECT_EQ(model->touchedFlags()[0], 0);
}
