/*
 * Serves Lua's allocation callback from two fixed pools of heap-backed pages, with 32-byte blocks
 * for small requests and 160-byte blocks for requests up to 160 bytes; larger requests, and any
 * request a full pool cannot take, go to the heap. Each page tracks its blocks in a 32-bit mask.
 * It gets memory when first used and gives it back when its last block is freed.
 */
#include "engine/script/elLuaAllocator.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/elHeap.h"

namespace {

constexpr uint32_t kSmallPages = 352;
constexpr uint32_t kSmallBlock = 32;
constexpr uint32_t kLargePages = 96;
constexpr uint32_t kLargeBlock = 160;
// A page's heap block holds its blocks plus room to align them to 32 bytes.
constexpr uint32_t kPageSlack = 32;

// These are zero-initialised at compile time, so the pools work before any static constructor
// runs.
constinit elLuaPage g_smallPages[kSmallPages] = {};
constinit elLuaPage g_largePages[kLargePages] = {};
constinit elLuaPagePool g_small{g_smallPages, kSmallPages, kSmallBlock};
constinit elLuaPagePool g_large{g_largePages, kLargePages, kLargeBlock};

}  // namespace

void* elLuaPagePool::allocate() {
    for (uint32_t i = 0; i < pageCount_; ++i) {
        elLuaPage& page = pages_[i];
        if (page.mask == 0xFFFFFFFFu) continue;
        if (page.blocks == nullptr) {
            void* raw = heapAlloc(pageBytes() + kPageSlack);
            if (raw == nullptr) return nullptr;
            // Adding 32 and rounding down to a 32-byte boundary always lands after raw and at most
            // 32 bytes on, which is why the slack is 32: raw 0x1008 gives 0x1020, and raw 0x1000
            // also gives 0x1020.
            const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + kPageSlack) & ~uintptr_t{31};
            page.raw = raw;
            page.blocks = reinterpret_cast<char*>(aligned);
            page.mask = 0;
            // This is the high-water mark of pages that have ever held memory; lookups, counts and
            // releaseAll stop there.
            pagesTouched_ = std::max(pagesTouched_, i + 1);
        }
        // Takes the lowest clear bit: mask 0b0111 gives block 3, at blocks + 3 * blockSize_.
        const uint32_t bit = static_cast<uint32_t>(std::countr_one(page.mask));
        page.mask |= 1u << bit;
        return page.blocks + bit * blockSize_;
    }
    return nullptr;
}

int32_t elLuaPagePool::pageOf(const void* block) const {
    const char* address = static_cast<const char*>(block);
    for (uint32_t i = 0; i < pagesTouched_; ++i) {
        const char* start = pages_[i].blocks;
        if (start != nullptr && start <= address && address < start + pageBytes()) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool elLuaPagePool::holds(const void* block) const { return pageOf(block) >= 0; }

void elLuaPagePool::freeInPage(uint32_t index, const void* block) {
    elLuaPage& page = pages_[index];
    const uint32_t bit =
        static_cast<uint32_t>((static_cast<const char*>(block) - page.blocks) / blockSize_);
    page.mask &= ~(1u << bit);
    // An emptied page gives its memory back and returns to the unallocated state, so allocate
    // gives it new memory later.
    if (page.mask == 0) {
        heapFree(page.raw);
        page = elLuaPage{};
    }
}

bool elLuaPagePool::free(void* block) {
    const int32_t index = pageOf(block);
    if (index < 0) return false;
    freeInPage(static_cast<uint32_t>(index), block);
    return true;
}

void elLuaPagePool::reset() {
    for (uint32_t i = 0; i < pageCount_; ++i) pages_[i] = elLuaPage{};
    pagesTouched_ = 0;
}

void elLuaPagePool::releaseAll() {
    for (uint32_t i = 0; i < pagesTouched_; ++i) {
        if (pages_[i].blocks != nullptr) heapFree(pages_[i].raw);
        pages_[i] = elLuaPage{};
    }
    pagesTouched_ = 0;
}

uint32_t elLuaPagePool::pagesWithMemory() const {
    uint32_t count = 0;
    for (uint32_t i = 0; i < pagesTouched_; ++i) count += pages_[i].blocks != nullptr ? 1 : 0;
    return count;
}

uint32_t elLuaPagePool::blocksInUse() const {
    uint32_t count = 0;
    for (uint32_t i = 0; i < pagesTouched_; ++i) count += std::popcount(pages_[i].mask);
    return count;
}

namespace elLuaPools {
elLuaPagePool& small() { return g_small; }
elLuaPagePool& large() { return g_large; }
void resetAll() {
    g_small.reset();
    g_large.reset();
}
void releaseAll() {
    g_small.releaseAll();
    g_large.releaseAll();
}
}  // namespace elLuaPools

void* elLuaAllocator(void*, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        // A freed pooled block goes back to its pool and any other block to the heap; a null block
        // frees nothing.
        if (block != nullptr && !g_large.free(block) && !g_small.free(block)) heapFree(block);
        return nullptr;
    }

    const bool inLarge = block != nullptr && g_large.holds(block);
    const bool inSmall = block != nullptr && !inLarge && g_small.holds(block);

    void* moved = nullptr;
    // Requests of 32 bytes or less take a small block and those up to 160 a large one, with the
    // heap as fallback when that pool is full; a block that is already pooled still moves.
    if (newSize <= kLargeBlock) {
        moved = newSize <= kSmallBlock ? g_small.allocate() : g_large.allocate();
        if (moved == nullptr) moved = heapAlloc(newSize);
    } else if (!inLarge && !inSmall) {
        // A heap block growing past 160 bytes is left to heapRealloc.
        return heapRealloc(block, newSize);
    } else {
        moved = heapAlloc(newSize);
    }
    // Lua keeps the old block when a request fails.
    if (moved == nullptr || block == nullptr) return moved;

    if (inLarge) {
        // A pooled block's old contents fit within its block size, so copying the smaller of that
        // and newSize keeps them all: a 150-byte large block shrinking to 20 bytes copies 20
        // bytes.
        std::memcpy(moved, block, std::min<size_t>(newSize, kLargeBlock));
        g_large.free(block);
    } else if (inSmall) {
        std::memcpy(moved, block, std::min<size_t>(newSize, kSmallBlock));
        g_small.free(block);
    } else {
        std::memcpy(moved, block, std::min(oldSize, newSize));
        heapFree(block);
    }
    return moved;
}
