/*
 * Exercises the arena allocator behind the engine heap, first on small private arenas and then on
 * the process heap itself. Blocks come back 16-byte aligned, and freed chunks merge with free
 * neighbours and with the top chunk at the end of the region. Every statistics snapshot must keep
 * used plus free bytes, and chunk plus outside bytes, equal to the region size. Byte patterns
 * written into each block show that growth, moves and neighbouring frees leave its contents
 * intact. Invalid requests return null, and freeing a block twice or a block from elsewhere ends
 * the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/elHeap.h"
#include "engine/core/elHeapArena.h"

namespace {

// 64 KiB: small enough that a few dozen 1000-byte blocks exhaust it.
constexpr size_t kSmallArena = 64 * 1024;

bool isAligned(const void* block, size_t alignment) {
    return reinterpret_cast<uintptr_t>(block) % alignment == 0;
}

// Byte i gets seed + 7i modulo 256, so seed 3 gives 3, 10, 17; holdsPattern checks the same
// formula, so a moved block that lost bytes, or one overwritten by a neighbour, fails.
void fill(void* block, size_t size, unsigned char seed) {
    auto* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

bool holdsPattern(const void* block, size_t size, unsigned char seed) {
    auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    }
    return true;
}

// The relations every snapshot must satisfy, whatever the arena holds.
void expectConsistent(const elHeapStatistics& stats, size_t regionBytes) {
    EXPECT_EQ(stats.maxFootprint, regionBytes);
    EXPECT_EQ(stats.chunkBytes + stats.outsideBytes, stats.maxFootprint);
    EXPECT_EQ(stats.usedBytes + stats.freeBytes, stats.maxFootprint);
    EXPECT_GE(stats.freeChunks, 1u);
}

void expectEmpty(elHeapArena& arena) {
    elHeapStatistics stats = arena.statistics();
    expectConsistent(stats, arena.regionBytes());
    EXPECT_EQ(stats.freeChunks, 1u) << "everything merged back into the top chunk";
    EXPECT_EQ(stats.usedBytes, 0u);
}

TEST(elHeapArena, ExhaustsThenServesFreedSpaceAgain) {
    elHeapArena arena(kSmallArena);
    std::vector<void*> blocks;
    while (void* block = arena.allocate(1000)) {
        ASSERT_TRUE(isAligned(block, 16));
        fill(block, 1000, static_cast<unsigned char>(blocks.size()));
        blocks.push_back(block);
    }
    // 65536 / 1000 is about 65, so requiring at least 60 blocks limits the space lost to headers
    // and rounding.
    ASSERT_GE(blocks.size(), 60u);
    EXPECT_EQ(arena.allocate(1000), nullptr);
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_TRUE(holdsPattern(blocks[i], 1000, static_cast<unsigned char>(i))) << i;
    }

    // Free every other block: the holes serve requests of their size, nothing larger.
    for (size_t i = 0; i < blocks.size(); i += 2) arena.free(blocks[i]);
    // Each hole is about one block wide and sits between blocks still in use, so no free chunk
    // reaches 3000 bytes.
    EXPECT_EQ(arena.allocate(3000), nullptr);
    for (size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i] = arena.allocate(1000);
        EXPECT_NE(blocks[i], nullptr) << i;
    }
    EXPECT_EQ(arena.allocate(1000), nullptr);

    for (void* block : blocks) arena.free(block);
    expectEmpty(arena);
    // With everything merged back, a single request only 64 bytes short of the arena fits.
    EXPECT_NE(arena.allocate(kSmallArena - 64), nullptr);
}

// Frees four neighbouring blocks in every order and checks after each step that the free
// chunks are exactly the runs of freed blocks, the run at the end having joined the top chunk.
TEST(elHeapArena, MergesFreedChunksWithNeighboursAndTop) {
    elHeapArena arena(kSmallArena);
    const std::array<size_t, 4> sizes = {40, 200, 1500, 64};
    // next_permutation walks all 24 orders of freeing, starting from the sorted one.
    std::array<int, 4> order = {0, 1, 2, 3};
    do {
        std::array<void*, 4> blocks{};
        std::array<uint32_t, 4> chunkBytes{};
        for (size_t i = 0; i < blocks.size(); ++i) {
            uint32_t before = arena.statistics().usedBytes;
            blocks[i] = arena.allocate(sizes[i]);
            ASSERT_NE(blocks[i], nullptr);
            // Measured from usedBytes, so each chunk's header and rounding are included.
            chunkBytes[i] = arena.statistics().usedBytes - before;
        }
        std::array<bool, 4> freed{};
        for (int index : order) {
            arena.free(blocks[index]);
            freed[index] = true;
            uint32_t runs = 0;
            uint32_t used = 0;
            for (size_t i = 0; i < freed.size(); ++i) {
                // A run of freed blocks is one free chunk unless every block from its start to the
                // end is freed, since it then merged into the top. For freed = {no, yes, no, yes},
                // the run at 1 counts and the one at 3 does not, so two free chunks are expected,
                // counting the top.
                bool startsRun = freed[i] && (i == 0 || !freed[i - 1]);
                bool reachesTop =
                    std::all_of(freed.begin() + i, freed.end(), [](bool f) { return f; });
                if (startsRun && !reachesTop) ++runs;
                if (!freed[i]) used += chunkBytes[i];
            }
            elHeapStatistics stats = arena.statistics();
            expectConsistent(stats, arena.regionBytes());
            EXPECT_EQ(stats.freeChunks, runs + 1);
            EXPECT_EQ(stats.usedBytes, used);
        }
        expectEmpty(arena);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(elHeapArena, ReallocatesInPlaceOrByMoving) {
    struct Case {
        const char* name;
        size_t from;
        size_t to;
        bool blockedByNeighbour;  // an in-use block follows, so it cannot grow into the top
        bool samePlace;
        int usedChange;  // sign of the change in bytes in use
    };
    const Case cases[] = {
        {"grows into the top", 100, 5000, false, true, 1},
        {"moves when a neighbour is in use", 100, 5000, true, false, 1},
        {"shrinks and frees the surplus", 2000, 100, true, true, -1},
        {"keeps a surplus too small for a chunk", 120, 100, true, true, 0},
        {"same size", 300, 300, true, true, 0},
        {"small growth within the chunk", 97, 100, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        elHeapArena arena(kSmallArena);
        void* block = arena.allocate(c.from);
        ASSERT_NE(block, nullptr);
        void* neighbour = c.blockedByNeighbour ? arena.allocate(16) : nullptr;
        fill(block, c.from, 3);
        uint32_t usedBefore = arena.statistics().usedBytes;

        void* result = arena.reallocate(block, c.to);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result == block, c.samePlace);
        EXPECT_TRUE(holdsPattern(result, std::min(c.from, c.to), 3));
        fill(result, c.to, 5);

        elHeapStatistics stats = arena.statistics();
        expectConsistent(stats, arena.regionBytes());
        // (a > b) − (a < b) turns the change into −1, 0 or 1 to compare with usedChange.
        EXPECT_EQ((stats.usedBytes > usedBefore) - (stats.usedBytes < usedBefore), c.usedChange);
        // A moved block's old chunk and a shrunk block's surplus were freed and merge back.
        arena.free(result);
        // neighbour is null in the cases without one, and free ignores null.
        arena.free(neighbour);
        expectEmpty(arena);
    }
}

TEST(elHeapArena, FailedReallocationKeepsTheBlock) {
    elHeapArena arena(kSmallArena);
    void* block = arena.allocate(1000);
    ASSERT_NE(arena.allocate(16), nullptr);
    fill(block, 1000, 9);
    // The arena cannot hold a block as large as itself, so the reallocation fails and leaves the
    // old block and its bytes in place.
    EXPECT_EQ(arena.reallocate(block, kSmallArena), nullptr);
    EXPECT_TRUE(holdsPattern(block, 1000, 9));

    // With a null block, reallocate allocates a fresh one.
    void* fresh = arena.reallocate(nullptr, 50);
    EXPECT_NE(fresh, nullptr);
    EXPECT_TRUE(holdsPattern(block, 1000, 9));
}

TEST(elHeapArena, AlignedBlocksOfEveryAlignment) {
    struct Placed {
        void* block;
        size_t size;
        unsigned char seed;
    };
    elHeapArena arena(1 << 20);
    std::vector<Placed> placed;
    std::vector<void*> spacers;
    // 0, 1 and 8 ask for less than the plain 16-byte alignment, so those blocks are checked
    // against 16.
    for (size_t alignment : {0, 1, 8, 16, 32, 64, 128, 256, 4096, 65536}) {
        for (size_t size : {1, 100, 3000}) {
            // A plain block in between shifts where the next aligned block would start.
            spacers.push_back(arena.allocate(24));
            void* block = arena.allocateAligned(size, alignment);
            ASSERT_NE(block, nullptr) << alignment << " " << size;
            EXPECT_TRUE(isAligned(block, std::max<size_t>(alignment, 16))) << alignment;
            auto seed = static_cast<unsigned char>(placed.size());
            fill(block, size, seed);
            placed.push_back({block, size, seed});
        }
    }
    for (const Placed& p : placed) EXPECT_TRUE(holdsPattern(p.block, p.size, p.seed));
    // The leads and tails cut off around aligned blocks went back to the free lists.
    for (const Placed& p : placed) arena.free(p.block);
    for (void* spacer : spacers) arena.free(spacer);
    expectEmpty(arena);
}

TEST(elHeapArena, RefusesAlignmentsThatAreNotPowersOfTwo) {
    elHeapArena arena(kSmallArena);
    for (size_t alignment : {24, 48, 100, 4095}) {
        EXPECT_EQ(arena.allocateAligned(64, alignment), nullptr) << alignment;
    }
    // Each refusal leaves nothing allocated.
    expectEmpty(arena);
}

TEST(elHeapArena, RequestsAtTheLimitFail) {
    elHeapArena arena(kSmallArena);
    void* block = arena.allocate(64);
    fill(block, 64, 1);
    // 4294967232 is 2^32 − 64 and the next is one more; these and the sizes near SIZE_MAX must
    // return null from every arena and process-heap entry point, and the earlier block keeps its
    // bytes.
    for (size_t size : {size_t{4294967232u}, size_t{4294967233u}, SIZE_MAX - 8, SIZE_MAX}) {
        EXPECT_EQ(arena.allocate(size), nullptr) << size;
        EXPECT_EQ(arena.reallocate(block, size), nullptr) << size;
        EXPECT_EQ(arena.allocateAligned(size, 64), nullptr) << size;
        EXPECT_EQ(heapAlloc(size), nullptr) << size;
        EXPECT_EQ(heapAllocAligned(size, 256), nullptr) << size;
    }
    // An alignment of 2^40 is refused as well.
    EXPECT_EQ(arena.allocateAligned(64, size_t{1} << 40), nullptr);
    EXPECT_TRUE(holdsPattern(block, 64, 1));
}

TEST(elHeapArena, NullIsIgnoredByFree) {
    elHeapArena arena(kSmallArena);
    void* block = arena.allocate(100);
    elHeapStatistics before = arena.statistics();
    arena.free(nullptr);
    heapFree(nullptr);
    elHeapStatistics after = arena.statistics();
    EXPECT_EQ(after.usedBytes, before.usedBytes);
    EXPECT_EQ(after.freeChunks, before.freeChunks);
    arena.free(block);
}

TEST(elHeapArenaDeathTest, FreeingTwiceOrAForeignBlockEndsTheProcess) {
    // The threadsafe style runs each death check in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    elHeapArena arena(kSmallArena);
    void* block = arena.allocate(100);
    // The second block stays in use, so the freed one cannot merge into the top chunk.
    ASSERT_NE(arena.allocate(100), nullptr);
    arena.free(block);
    EXPECT_DEATH(arena.free(block), "not in use or not from this heap");

    // A block that merged into its free predecessor leaves its header inside the merged chunk.
    void* before = arena.allocate(200);
    void* merged = arena.allocate(200);
    ASSERT_NE(arena.allocate(200), nullptr);
    // Confirms the blocks are adjacent, 208 bytes apart, so merged really joins before's free
    // chunk; the third allocation keeps that chunk from reaching the top.
    ASSERT_EQ(static_cast<char*>(merged) - static_cast<char*>(before), 208);
    arena.free(before);
    arena.free(merged);
    EXPECT_DEATH(arena.free(merged), "not in use or not from this heap");

    int local = 0;
    // A stack address was never handed out by the arena.
    EXPECT_DEATH(arena.free(&local), "not in use or not from this heap");
}

TEST(elHeap, ProcessHeapIsTheLargeArena) {
    ASSERT_TRUE(heapReserve());
    elHeapStatistics stats = heapStatistics();
    // The process heap's footprint is the whole kHeapArenaBytes region.
    expectConsistent(stats, kHeapArenaBytes);
    void* block = heapRealloc(nullptr, 1 << 20);
    ASSERT_NE(block, nullptr);
    // At least the 1 MiB asked for is added; headers may add more.
    EXPECT_GE(heapStatistics().usedBytes, stats.usedBytes + (1u << 20));
    block = heapRealloc(block, 10);
    heapFree(block);
    // Shrinking through heapRealloc and then freeing brings used bytes back to the earlier
    // snapshot.
    EXPECT_EQ(heapStatistics().usedBytes, stats.usedBytes);
}

}  // namespace
