#pragma once

#include <cstddef>
#include <cstdint>

// A pool of fixed-size blocks for one class. On its first matching allocation it takes one chunk
// of capacity x element size from the heap; blocks of the chunk are handed out from a LIFO free
// list. When the chunk has no free block, or the requested size is not the element size (a
// derived class), the heap serves the block and the pool counts it as a heap block.
//
// Pools have no lock: each pooled class is created and released on the threads its owner names.
// A pool is constant-initialised and has no destructor, so it works before main and is never torn
// down at exit, when threads that are never stopped may still release blocks.
class elBlockPool {
public:
    constexpr explicit elBlockPool(uint32_t capacity) : capacity_(capacity) {}
    elBlockPool(const elBlockPool&) = delete;
    elBlockPool& operator=(const elBlockPool&) = delete;

    // Null only when the heap is exhausted.
    void* allocate(size_t size, uint32_t elementSize);
    // Null is ignored. Blocks outside the chunk go back to the heap.
    void free(void* block, size_t size, uint32_t elementSize);

    // True when the block lies in the pool's chunk.
    bool holds(const void* block) const;

    uint32_t capacity() const { return capacity_; }
    const void* chunk() const { return chunk_; }
    uint32_t blocksInUse() const { return blocksInUse_; }
    uint32_t heapBlocks() const { return heapBlocks_; }
    uint32_t elementSize() const { return elementSize_; }

private:
    void* heapBlock(size_t size);
    bool takeChunk(uint32_t elementSize);

    uint32_t capacity_;
    void** freeList_ = nullptr;  // room for capacity entries, taken with the chunk
    uint32_t freeCount_ = 0;
    void* chunk_ = nullptr;
    uint32_t blocksInUse_ = 0;
    uint32_t heapBlocks_ = 0;
    uint32_t elementSize_ = 0;
};
