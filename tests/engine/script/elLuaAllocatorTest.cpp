/*
 * Checks how elLuaAllocator, called with Lua's allocator arguments (user data, old block, old
 * size, new size), routes requests. Sizes up to 32 bytes come from the small pool, 33 to 160 from
 * the large pool, and larger ones from the heap; a new size of zero frees the block and returns
 * null. Moving a block between these sources copies its bytes, full pages spill onto new ones, and
 * the last script context to go empties both pools.
 */
#include "engine/script/elLuaAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/elSSP.h"
#include "engine/script/elScriptContext.h"

namespace {

// The pools are process-wide; each test starts and ends with no context alive.
class elLuaAllocatorTest : public ::testing::Test {
protected:
    // The page counts below assume no context from an earlier test still holds pool blocks.
    void SetUp() override { ASSERT_EQ(elScriptContext::liveCount(), 0); }
    // Releasing every page after each test keeps one test's leftovers out of the next test's page
    // counts.
    void TearDown() override { elLuaPools::releaseAll(); }
};

TEST_F(elLuaAllocatorTest, RequestSizesChooseThePoolOrTheHeap) {
    struct Case {
        size_t size;
        bool small;
        bool large;
    };
    // The cases straddle each boundary: 1 and 32 for the small pool, 33 and 160 for the large
    // pool, and 161 and 4096 for the heap, where both holds() checks are false.
    const Case cases[] = {{1, true, false},   {32, true, false},   {33, false, true},
                          {160, false, true}, {161, false, false}, {4096, false, false}};
    for (const Case& c : cases) {
        void* block = elLuaAllocator(nullptr, nullptr, 0, c.size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(elLuaPools::small().holds(block), c.small) << c.size;
        EXPECT_EQ(elLuaPools::large().holds(block), c.large) << c.size;
        // Writing every requested byte shows each block is as large as asked, whichever source
        // gave it.
        std::memset(block, 0xAB, c.size);
        EXPECT_EQ(elLuaAllocator(nullptr, block, c.size, 0), nullptr);
    }
    // Each block was freed in its own iteration, so no page may still hold memory.
    EXPECT_EQ(elLuaPools::small().pagesWithMemory(), 0u);
    EXPECT_EQ(elLuaPools::large().pagesWithMemory(), 0u);
}

TEST_F(elLuaAllocatorTest, ReallocationMovesPooledBlocksWithTheirBytes) {
    auto* small = static_cast<unsigned char*>(elLuaAllocator(nullptr, nullptr, 0, 20));
    // Writing 32 bytes after asking for 20 relies on the small pool handing out 32-byte blocks.
    for (int i = 0; i < 32; ++i) small[i] = static_cast<unsigned char>(i + 1);

    // 20 bytes to 200: the whole 32-byte block goes along to the heap.
    auto* grown = static_cast<unsigned char*>(elLuaAllocator(nullptr, small, 20, 200));
    ASSERT_NE(grown, nullptr);
    // 200 is above the large pool's 160-byte limit, so the grown block must come from the heap.
    EXPECT_FALSE(elLuaPools::small().holds(grown));
    EXPECT_FALSE(elLuaPools::large().holds(grown));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(grown[i], i + 1);
    // The move gave the old small block back to its pool.
    EXPECT_EQ(elLuaPools::small().blocksInUse(), 0u);

    // Shrinking a heap block into the large pool copies what fits.
    auto* shrunk = static_cast<unsigned char*>(elLuaAllocator(nullptr, grown, 200, 100));
    EXPECT_TRUE(elLuaPools::large().holds(shrunk));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(shrunk[i], i + 1);

    // A pooled block never stays in place, even for the same size.
    void* same = elLuaAllocator(nullptr, shrunk, 100, 100);
    EXPECT_NE(same, shrunk);
    // Byte 31 held 32 (i + 1 with i = 31) and has to survive both the shrink and this move.
    EXPECT_EQ(static_cast<unsigned char*>(same)[31], 32);
    elLuaAllocator(nullptr, same, 100, 0);
    EXPECT_EQ(elLuaPools::large().pagesWithMemory(), 0u);
}

TEST_F(elLuaAllocatorTest, FullPagesSpillToTheNextPageAndEmptyPagesGiveTheirMemoryBack) {
    void* blocks[33];
    for (void*& block : blocks) block = elLuaAllocator(nullptr, nullptr, 0, 8);
    // 32 blocks fill a page, so the 33rd request opens a second page.
    EXPECT_EQ(elLuaPools::small().pagesWithMemory(), 2u);
    // Blocks of a page are 32-byte aligned and consecutive.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 32, 0u);
    EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), 32);
    // blocks[32] is alone on the second page, so freeing it empties that page.
    elLuaAllocator(nullptr, blocks[32], 8, 0);
    EXPECT_EQ(elLuaPools::small().pagesWithMemory(), 1u);
    // The lowest free block of the first page with room is handed out first.
    elLuaAllocator(nullptr, blocks[5], 8, 0);
    EXPECT_EQ(elLuaAllocator(nullptr, nullptr, 0, 8), blocks[5]);
    // This frees the first page's 32 blocks, including the reissued blocks[5], which leaves the
    // pool empty.
    for (int i = 0; i < 32; ++i) elLuaAllocator(nullptr, blocks[i], 8, 0);
    EXPECT_EQ(elLuaPools::small().pagesWithMemory(), 0u);
}

TEST_F(elLuaAllocatorTest, TheLastContextGivesEveryPageBack) {
    {
        elSSP<elScriptContext> context(new elScriptContext());
        ASSERT_NE(context->luaState(), nullptr);
        // Creating a Lua state draws on both pools.
        EXPECT_GT(elLuaPools::small().pagesWithMemory(), 0u);
        EXPECT_GT(elLuaPools::large().pagesWithMemory(), 0u);
    }
    EXPECT_EQ(elScriptContext::liveCount(), 0);
    EXPECT_EQ(elLuaPools::small().pagesWithMemory(), 0u);
    EXPECT_EQ(elLuaPools::large().pagesWithMemory(), 0u);

    // A context made after every page was released must still get memory and run code.
    elSSP<elScriptContext> again(new elScriptContext());
    EXPECT_TRUE(again->runBuffer("x = {1, 2, 3}", 13, "again"));
}

}  // namespace
