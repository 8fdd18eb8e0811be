#pragma once

#include <cstddef>
#include <cstdint>

// A page record: which of its 32 blocks are in use, where they start, and the heap block they
// lie in.
struct elLuaPage {
    uint32_t mask;  // bit i set: block i in use
    char* blocks;   // aligned start of the page's blocks, null while the page has no memory
    void* raw;      // the heap block the page came from
};

// One page pool of the Lua allocator: pages of 32 equal blocks, each page taking its memory from
// the heap when its first block is handed out and giving it back when its last block is freed.
// A page's occupancy is one 32-bit mask, so allocating is a scan of a few words and freeing is a
// bit clear. Used on the game thread only; nothing locks.
class elLuaPagePool {
public:
    static constexpr uint32_t kBlocksPerPage = 32;

    // The pool works over a caller's array of page records, zero-initialised.
    constexpr elLuaPagePool(elLuaPage* pages, uint32_t pageCount, uint32_t blockSize)
        : pages_(pages), pageCount_(pageCount), blockSize_(blockSize) {}
    elLuaPagePool(const elLuaPagePool&) = delete;
    elLuaPagePool& operator=(const elLuaPagePool&) = delete;

    // A block of the pool, or null when every page is full or the heap has no room for a page.
    void* allocate();
    // True when the block lies in one of the pool's pages; then frees it.
    bool free(void* block);
    // True when the block lies in one of the pool's pages.
    bool holds(const void* block) const;

    // Forgets every page without touching its memory (the first context starts from empty).
    void reset();
    // Gives the memory of every page back to the heap (the last context has gone).
    void releaseAll();

    uint32_t blockSize() const { return blockSize_; }
    uint32_t pagesWithMemory() const;
    uint32_t blocksInUse() const;

private:
    uint32_t pageBytes() const { return blockSize_ * kBlocksPerPage; }
    int32_t pageOf(const void* block) const;
    void freeInPage(uint32_t page, const void* block);

    elLuaPage* pages_;
    uint32_t pageCount_;
    uint32_t blockSize_;
    uint32_t pagesTouched_ = 0;  // pages past this one have never had memory since the last reset
};

// The allocation function of every Lua state the engine creates. Requests of 1 to 32 bytes come
// from the small pool, 33 to 160 bytes from the large pool, anything larger (or anything the pool
// cannot serve) from the heap. A pooled block never grows in place: reallocating it moves it.
// A failed request returns null and leaves the old block as it was, as Lua expects.
void* elLuaAllocator(void* userData, void* block, size_t oldSize, size_t newSize);

// The two pools behind elLuaAllocator: 352 pages of 32-byte blocks and 96 pages of 160-byte ones.
namespace elLuaPools {
elLuaPagePool& small();
elLuaPagePool& large();
void resetAll();
void releaseAll();
}  // namespace elLuaPools
