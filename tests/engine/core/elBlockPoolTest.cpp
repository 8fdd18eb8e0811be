/*
 * Checks a pool of equal-sized blocks and the layers built on it. The pool takes its chunk only at
 * the first allocation of its element size, hands blocks out from the chunk's start and reuses
 * freed ones last-freed first. A full pool, another size, or a chunk that cannot be taken sends
 * the request to the heap, where it counts as a heap block. elPooled gives a class new and delete
 * backed by its own static pool. The warm list calls registered warm functions once, in place
 * order, so their chunks are taken up front.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "engine/core/elBlockPool.h"
#include "engine/core/elBlockPoolWarmList.h"
#include "engine/core/elHeap.h"
#include "engine/core/elPooled.h"

namespace {

constexpr uint32_t kElement = 48;

// Address of block index in the chunk: index 2 is 96 bytes past its start.
const char* chunkBlock(const elBlockPool& pool, size_t index) {
    return static_cast<const char*>(pool.chunk()) + index * kElement;
}

TEST(elBlockPool, HandsOutTheChunkFromItsStartThenLastFreedFirst) {
    elBlockPool pool(4);
    EXPECT_EQ(pool.chunk(), nullptr);
    void* first = pool.allocate(kElement, kElement);
    ASSERT_NE(pool.chunk(), nullptr);
    EXPECT_EQ(first, chunkBlock(pool, 0));
    void* second = pool.allocate(kElement, kElement);
    EXPECT_EQ(second, chunkBlock(pool, 1));
    EXPECT_EQ(pool.blocksInUse(), 2u);
    EXPECT_EQ(pool.elementSize(), kElement);

    pool.free(first, kElement, kElement);
    pool.free(second, kElement, kElement);
    EXPECT_EQ(pool.blocksInUse(), 0u);
    // second was freed last, so it comes back first, then first, then the untouched block at index
    // 2.
    EXPECT_EQ(pool.allocate(kElement, kElement), second);
    EXPECT_EQ(pool.allocate(kElement, kElement), first);
    EXPECT_EQ(pool.allocate(kElement, kElement), chunkBlock(pool, 2));
    EXPECT_EQ(pool.heapBlocks(), 0u);
}

TEST(elBlockPool, FullPoolOverflowsToTheHeapAndBack) {
    elBlockPool pool(2);
    void* a = pool.allocate(kElement, kElement);
    void* b = pool.allocate(kElement, kElement);
    const void* chunk = pool.chunk();
    uint32_t heapUsed = heapStatistics().usedBytes;

    // Both chunk blocks are out, so the third comes from the heap and raises the process heap's
    // used bytes; freeing it returns them exactly.
    void* c = pool.allocate(kElement, kElement);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(pool.holds(c));
    EXPECT_GT(heapStatistics().usedBytes, heapUsed);
    EXPECT_EQ(pool.blocksInUse(), 2u);
    EXPECT_EQ(pool.heapBlocks(), 1u);

    pool.free(c, kElement, kElement);
    EXPECT_EQ(pool.heapBlocks(), 0u);
    EXPECT_EQ(heapStatistics().usedBytes, heapUsed);
    EXPECT_EQ(pool.blocksInUse(), 2u);

    pool.free(a, kElement, kElement);
    pool.free(b, kElement, kElement);
    EXPECT_EQ(pool.blocksInUse(), 0u);
    EXPECT_TRUE(pool.holds(pool.allocate(kElement, kElement)));
    EXPECT_TRUE(pool.holds(pool.allocate(kElement, kElement)));
    // The chunk is kept once all its blocks are free, and it serves them again.
    EXPECT_EQ(pool.chunk(), chunk);
}

TEST(elBlockPool, OtherSizesAreHeapBlocks) {
    elBlockPool pool(4);
    // A size that differs from the element size bypasses the chunk and does not create it; free is
    // told the size so it routes the block back the same way.
    void* larger = pool.allocate(kElement + 16, kElement);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(pool.heapBlocks(), 1u);
    EXPECT_EQ(pool.blocksInUse(), 0u);
    EXPECT_EQ(pool.chunk(), nullptr) << "no chunk without a matching allocation";

    void* pooled = pool.allocate(kElement, kElement);
    EXPECT_TRUE(pool.holds(pooled));
    EXPECT_FALSE(pool.holds(larger));
    pool.free(larger, kElement + 16, kElement);
    pool.free(pooled, kElement, kElement);
    EXPECT_EQ(pool.heapBlocks(), 0u);
    EXPECT_EQ(pool.blocksInUse(), 0u);
}

TEST(elBlockPool, NullIsIgnored) {
    elBlockPool pool(2);
    pool.free(nullptr, kElement, kElement);
    void* block = pool.allocate(kElement, kElement);
    pool.free(nullptr, kElement, kElement);
    pool.free(nullptr, kElement + 8, kElement);
    EXPECT_EQ(pool.blocksInUse(), 1u);
    EXPECT_EQ(pool.heapBlocks(), 0u);
    pool.free(block, kElement, kElement);
}

TEST(elBlockPool, ServesFromTheHeapWhenTheChunkCannotBeTaken) {
    elBlockPool pool(1u << 24);  // 16 Mi blocks of 64 bytes: larger than the whole arena
    void* block = pool.allocate(64, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool.chunk(), nullptr);
    // A heap fallback counts in heapBlocks, not in blocksInUse.
    EXPECT_EQ(pool.heapBlocks(), 1u);
    EXPECT_EQ(pool.blocksInUse(), 0u);
    pool.free(block, 64, 64);
    EXPECT_EQ(pool.heapBlocks(), 0u);
}

struct Pooled : elPooled<Pooled, 2> {
    // The virtual destructor makes delete through a Pooled pointer pass Extended's size, which is
    // how the pool tells the derived object apart.
    virtual ~Pooled() = default;
    int64_t values[4] = {1, 2, 3, 4};
};

struct Extended : Pooled {
    int64_t more[4] = {};
};

TEST(elPooled, ClassObjectsUseTheirPoolAndDerivedOnesTheHeap) {
    elBlockPool& pool = Pooled::pool();
    Pooled* first = new (std::nothrow) Pooled;
    Pooled* second = new Pooled;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<void*>(first), pool.chunk());
    EXPECT_TRUE(pool.holds(second));
    EXPECT_EQ(pool.elementSize(), sizeof(Pooled));

    // Extended is larger than the pool's element size, so the heap serves it.
    Pooled* derived = new (std::nothrow) Extended;
    ASSERT_NE(derived, nullptr);
    EXPECT_FALSE(pool.holds(derived));
    EXPECT_EQ(pool.heapBlocks(), 1u);
    EXPECT_EQ(derived->values[3], 4);

    // Deleting through the base passes the derived size, which sends the block to the heap.
    delete derived;
    EXPECT_EQ(pool.heapBlocks(), 0u);
    delete first;
    delete second;
    EXPECT_EQ(pool.blocksInUse(), 0u);
}

}  // namespace

namespace {

// Each warm function appends its name, recording the order in which warmAll calls them.
std::string g_warmed;

struct FirstPooled : elPooled<FirstPooled, 8> {
    double value[3];
};
struct SecondPooled : elPooled<SecondPooled, 4> {
    int value;
};

void warmFirst() {
    g_warmed += "first ";
    FirstPooled::warm();
}
void warmSecond() {
    g_warmed += "second ";
    SecondPooled::warm();
}

// Entered out of order, as static constructors of different files may run.
const elBlockPoolWarmEntry kSecond{20, &warmSecond};
const elBlockPoolWarmEntry kFirst{3, &warmFirst};

}  // namespace

TEST(elBlockPoolWarmList, WarmsEveryEnteredPoolOnceInPlaceOrder) {
    // Places 0 and kPlaces + 1 are refused, leaving 1 to kPlaces; place 3 already holds kFirst.
    EXPECT_FALSE(elBlockPoolWarmList::add(0, &warmFirst));
    EXPECT_FALSE(elBlockPoolWarmList::add(elBlockPoolWarmList::kPlaces + 1, &warmFirst));
    EXPECT_FALSE(elBlockPoolWarmList::add(3, &warmSecond)) << "a place is taken once";
    EXPECT_EQ(FirstPooled::pool().chunk(), nullptr);
    // Calls kFirst's place 3 before kSecond's place 20, though kSecond was entered first.
    elBlockPoolWarmList::warmAll();
    EXPECT_EQ(g_warmed, "first second ");
    EXPECT_NE(FirstPooled::pool().chunk(), nullptr) << "the chunk is taken";
    EXPECT_EQ(FirstPooled::pool().blocksInUse(), 0u) << "and the block given back";
    EXPECT_NE(SecondPooled::pool().chunk(), nullptr);
    elBlockPoolWarmList::warmAll();
    EXPECT_EQ(g_warmed, "first second ") << "only once";
    // The warmed chunk's first block is the first one handed out.
    auto* object = new FirstPooled();
    EXPECT_EQ(static_cast<const void*>(object), FirstPooled::pool().chunk());
    delete object;
}
