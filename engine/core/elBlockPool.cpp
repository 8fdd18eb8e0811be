#include "engine/core/elBlockPool.h"

#include <cstdint>
#include <type_traits>

#include "engine/core/elHeap.h"

static_assert(std::is_trivially_destructible_v<elBlockPool>);

void* elBlockPool::allocate(size_t size, uint32_t elementSize) {
    if (size != elementSize) return heapBlock(size);
    ++blocksInUse_;
    elementSize_ = elementSize;
    if (freeCount_ == 0) {
        // Other blocks in use means the chunk is all handed out; none means this is the first
        // use (or an earlier attempt to take the chunk failed).
        if (blocksInUse_ > 1 || !takeChunk(elementSize)) {
            --blocksInUse_;
            return heapBlock(size);
        }
    }
    return freeList_[--freeCount_];
}

void elBlockPool::free(void* block, size_t size, uint32_t elementSize) {
    if (!block) return;
    if (size == elementSize && holds(block)) {
        freeList_[freeCount_++] = block;
        --blocksInUse_;
        return;
    }
    heapFree(block);
    --heapBlocks_;
}

bool elBlockPool::holds(const void* block) const {
    if (!chunk_) return false;
    uintptr_t start = reinterpret_cast<uintptr_t>(chunk_);
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    return address >= start && address - start < size_t{capacity_} * elementSize_;
}

void* elBlockPool::heapBlock(size_t size) {
    void* block = heapAlloc(size);
    if (block) ++heapBlocks_;
    return block;
}

// Takes the chunk and fills the free list from the last block to the first, so the chunk's
// first block is handed out first. False, with nothing taken, when the heap cannot serve both.
bool elBlockPool::takeChunk(uint32_t elementSize) {
    if (capacity_ == 0 || elementSize == 0) return false;
    size_t bytes = size_t{capacity_} * elementSize;
    char* chunk = static_cast<char*>(heapAlloc(bytes));
    void** freeList = static_cast<void**>(heapAlloc(size_t{capacity_} * sizeof(void*)));
    if (!chunk || !freeList) {
        heapFree(chunk);
        heapFree(freeList);
        return false;
    }
    chunk_ = chunk;
    freeList_ = freeList;
    for (uint32_t i = capacity_; i > 0; --i) {
        freeList_[freeCount_++] = chunk + size_t{i - 1} * elementSize;
    }
    return true;
}
