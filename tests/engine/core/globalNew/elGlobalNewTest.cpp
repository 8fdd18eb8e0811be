// The game's global allocation operators, built into this test program as into the game: every
// allocation of the program, from static constructors on, comes from the heap arena.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "engine/core/elHeap.h"

// The sanitizers see nothing inside the arena: the blocks there are neither checked nor scanned
// for pointers, so the leak check would report whatever only arena memory refers to.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Allocated before main runs.
std::vector<int> g_early(100000, 7);

struct alignas(128) Wide {
    char bytes[200];
};

TEST(elGlobalNew, StaticConstructorsAllocateFromTheArena) {
    const uint32_t used = heapStatistics().usedBytes;
    EXPECT_GE(used, g_early.size() * sizeof(int));
    EXPECT_EQ(g_early[99999], 7);
}

TEST(elGlobalNew, EveryFormOfNewAndDeleteUsesTheArena) {
    const uint32_t used = heapStatistics().usedBytes;

    auto* numbers = new std::vector<int>(1 << 20);
    const uint32_t withVector = heapStatistics().usedBytes;
    delete numbers;
    const uint32_t afterVector = heapStatistics().usedBytes;

    auto* text = new (std::nothrow) std::string(5000, 'x');
    auto* wide = new Wide[3];
    auto* single = new (std::nothrow) Wide;
    const uint32_t withAll = heapStatistics().usedBytes;
    const bool aligned = reinterpret_cast<uintptr_t>(wide) % alignof(Wide) == 0 &&
                         reinterpret_cast<uintptr_t>(single) % alignof(Wide) == 0;
    delete text;
    delete[] wide;
    delete single;
    const uint32_t afterAll = heapStatistics().usedBytes;

    EXPECT_GE(withVector, used + (4u << 20));
    EXPECT_EQ(afterVector, used);
    EXPECT_TRUE(aligned);
    EXPECT_GE(withAll, used + 5000 + 4 * sizeof(Wide));
    EXPECT_EQ(afterAll, used);
}

TEST(elGlobalNew, ExhaustionThrowsFromNewAndGivesNullFromNothrowNew) {
    const size_t tooLarge = kHeapArenaBytes + 1;
    EXPECT_EQ(new (std::nothrow) char[tooLarge], nullptr);
    EXPECT_EQ(new (std::align_val_t{256}, std::nothrow) char[tooLarge], nullptr);
    EXPECT_THROW(delete[] new char[tooLarge], std::bad_alloc);
}

}  // namespace
