/*
 * Checks how the dynamic geometry ring hands out vertex and index space from a ring made with 1000
 * vertex bytes and 30 indices. Each vertex block starts at the next multiple of its declaration's
 * stride after the previous block, and each allocation leaves both buffers locked until unlock()
 * is called, which the tests do after every valid allocation. A block that fits after the last one
 * is locked with no-overwrite; one that would run past the end starts again at 0 with a discard
 * lock. The file also covers failed locks, oversized requests, rebuilding the renderer's ring
 * after a device reset, and the index order used for quads.
 */
#include <gtest/gtest.h>

#include "engine/graphics/wsDynamicGeometryRing.h"
#include "tests/engine/graphics/nullRenderer.h"

namespace {

struct Ring : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(null.created);
        // create is given the null device, false, a 1000-byte vertex capacity and a 30-index
        // capacity.
        ASSERT_FALSE(pfFailed(ring.create(&null.device(), false, 1000, 30)));
    }
    // Fills in and returns one allocation record; a failed request comes back with `valid` false.
    wsDynamicGeometry alloc(uint32_t vertices, uint32_t declaration, uint32_t indices) {
        wsDynamicGeometry geometry;
        ring.alloc(geometry, vertices, declaration, indices);
        return geometry;
    }

    NullRenderer null;
    wsDynamicGeometryRing ring;
};

}  // namespace

TEST_F(Ring, AllocationsFollowEachOtherAlignedToEachStrideAndWrapWithADiscard) {
    // Declaration 4 has 24-byte vertices, declaration 2 32-byte ones.
    wsDynamicGeometry a = alloc(3, 4, 6);
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.firstVertex, 0u);
    EXPECT_EQ(a.firstIndex, 0u);
    EXPECT_EQ(ring.vertexBuffer()->lockFlags(), pfLock::discard);
    ring.unlock();

    wsDynamicGeometry b = alloc(2, 2, 6);
    ASSERT_TRUE(b.valid);
    EXPECT_EQ(b.firstVertex, 3u) << "72 bytes rounded up to 96 = vertex 3 of 32 bytes";
    EXPECT_EQ(b.firstIndex, 6u);
    EXPECT_EQ(ring.vertexBuffer()->lockOffset(), 96u);
    EXPECT_EQ(ring.vertexBuffer()->lockFlags(), pfLock::noOverwrite);
    // The index buffer locks at 24 bytes: 6 indices of 4 bytes each.
    EXPECT_EQ(ring.indexBuffer()->lockOffset(), 24u);
    ring.unlock();

    // 160 bytes used; 30 vertices of 32 bytes do not fit in what is left.
    wsDynamicGeometry c = alloc(30, 2, 20);
    // The index side wraps on its own count, because 6 + 6 = 12 indices are already in use.
    ASSERT_TRUE(c.valid);
    EXPECT_EQ(c.firstVertex, 0u);
    EXPECT_EQ(ring.vertexBuffer()->lockFlags(), pfLock::discard);
    EXPECT_EQ(c.firstIndex, 0u) << "12 + 20 indices pass the 30 there are";
    EXPECT_EQ(ring.indexBuffer()->lockFlags(), pfLock::discard);
    ring.unlock();

    // resetCursors restarts both rings at their beginning without waiting for a wrap.
    ring.resetCursors();
    EXPECT_EQ(alloc(1, 4, 3).firstVertex, 0u);
    ring.unlock();
}

TEST_F(Ring, AFailedLockLeavesNothingLockedAndTheRecordInvalid) {
    for (uint32_t skip : {0u, 1u}) {
        // A skip of 0 fails the first lock and a skip of 1 fails the second; in both cases neither
        // buffer is left locked.
        null.control().failCall(pfFailPoint::lock, skip);
        wsDynamicGeometry geometry = alloc(4, 4, 6);
        EXPECT_FALSE(geometry.valid) << "lock " << skip << " failed";
        EXPECT_FALSE(ring.vertexBuffer()->isLocked());
        EXPECT_FALSE(ring.indexBuffer()->isLocked());
    }
}

TEST_F(Ring, MoreThanTheWholeRingIsRefused) {
    // 42 × 24 = 1008 bytes, which is over 1000; 31 indices exceed 30; declaration 99 is refused.
    // 41 × 24 = 984 bytes with 30 indices fits exactly.
    EXPECT_FALSE(alloc(42, 4, 3).valid);
    EXPECT_FALSE(alloc(1, 4, 31).valid);
    EXPECT_FALSE(alloc(1, 99, 3).valid);
    EXPECT_TRUE(alloc(41, 4, 30).valid);
    ring.unlock();
}

TEST(RendererRing, IsMadeWithTheDeviceAndAgainAfterAReset) {
    NullRenderer null;
    wsRenderer& renderer = null.renderer;
    ASSERT_TRUE(renderer.ring.exists());
    // The renderer sizes its ring from its own constants.
    EXPECT_EQ(renderer.ring.vertexCapacity(), wsRenderer::kRingVertexBytes);
    EXPECT_EQ(renderer.ring.indexCapacity(), wsRenderer::kRingIndexCount);
    // Losing the device drops the ring, and it is rebuilt only after the device reset followed by
    // onResetDevice.
    renderer.onLostDevice();
    EXPECT_FALSE(renderer.ring.exists());
    EXPECT_FALSE(pfFailed(null.device().reset(renderer.presentParameters)));
    ASSERT_TRUE(renderer.onResetDevice());
    EXPECT_TRUE(renderer.ring.exists());
}

// Every quad the engine draws is cut the same way: corners 0 1 3, then 1 2 3, from its first
// corner on, writing the six indices and nothing past them.
TEST(QuadIndices, TwoTrianglesFromTheFirstCorner) {
    // The 99s on either side show that exactly six indices are written; with first corner 40 the
    // result is 40 41 43, then 41 42 43.
    uint32_t indices[8] = {99, 99, 99, 99, 99, 99, 99, 99};
    wsWriteQuadIndices(indices + 1, 40);
    const uint32_t expected[8] = {99, 40, 41, 43, 41, 42, 43, 99};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
}
