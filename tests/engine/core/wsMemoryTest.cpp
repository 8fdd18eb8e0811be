/*
 * Checks that the global memory interface can be started twice, reports the heap arena as its
 * total, and serves plain and 256-byte-aligned blocks whose release brings the free count back
 * exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/elHeap.h"
#include "engine/core/wsMemory.h"

namespace {

TEST(wsMemory, ReportsAndServesTheHeapArena) {
    ASSERT_NE(g_memory, nullptr);
    EXPECT_TRUE(wsMemory::startup());
    EXPECT_TRUE(wsMemory::startup()) << "a second start-up finds the region in place";
    EXPECT_EQ(g_memory->getTotalMemory(), kHeapArenaBytes);

    size_t freeBefore = g_memory->getFreeMemory();
    EXPECT_EQ(freeBefore, kHeapArenaBytes - heapStatistics().usedBytes);
    void* plain = g_memory->allocate(1 << 20, 0);
    void* aligned = g_memory->allocate(100, 256);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    // At most rather than equal, since the heap may take more than the 1 MiB plus 100 bytes asked
    // for.
    EXPECT_LE(g_memory->getFreeMemory(), freeBefore - (1 << 20) - 100);

    g_memory->free(plain);
    g_memory->free(aligned);
    // Freeing a null pointer must leave the free count unchanged.
    g_memory->free(nullptr);
    EXPECT_EQ(g_memory->getFreeMemory(), freeBefore);
}

}  // namespace
