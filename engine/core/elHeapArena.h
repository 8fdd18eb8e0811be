#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/elSpinLock.h"

// Usage figures of an arena, taken under its lock by visiting every chunk. The footprint is the
// region size.
struct elHeapStatistics {
    uint32_t chunkBytes;    // bytes in chunks, the top chunk included
    uint32_t freeChunks;    // free chunks, the top chunk counted
    uint32_t outsideBytes;  // footprint minus chunkBytes
    uint32_t maxFootprint;  // the region size: the arena never grows
    uint32_t usedBytes;     // footprint minus freeBytes
    uint32_t freeBytes;     // free chunks and the top chunk
};

struct elHeapChunk;

// A general-purpose allocator over one fixed region that never grows: a request that no free
// chunk and no part of the top chunk can satisfy fails with null. One lock guards every
// operation, so any thread may use it.
//
// Chunks carry an 8-byte size-and-flags header and are multiples of 16 bytes, so every block is
// 16-byte aligned. A free chunk also stores its size at the start of the next chunk, which lets a
// freed chunk merge with both neighbours; a chunk freed next to the top chunk joins it. Free
// chunks below 1 KiB are kept in one list per exact size, larger ones in size-class lists (four
// per power of two); a bitmap finds the smallest non-empty list that can serve a request.
//
// The object is constant-initialised and trivially destructible: the region is reserved on first
// use (or by reserve()), which makes the arena usable from static constructors, and it stays
// usable while static destructors run. The region is never returned to the system.
class elHeapArena {
public:
    static constexpr size_t kAlignment = 16;
    // Requests of this many bytes or more fail.
    static constexpr size_t kRequestLimit = 4294967232u;
    // The statistics are 32-bit values, so a region is cut to just below 4 GiB.
    static constexpr size_t kMaxRegionBytes = 0xFFFFFFF0u;

    constexpr explicit elHeapArena(size_t regionBytes)
        : regionBytes_((regionBytes < kMaxRegionBytes ? regionBytes : kMaxRegionBytes) &
                       ~(kAlignment - 1)) {}
    elHeapArena(const elHeapArena&) = delete;
    elHeapArena& operator=(const elHeapArena&) = delete;

    // Reserves the region now; true when it exists.
    bool reserve();

    void* allocate(size_t size);
    // Null is ignored. An address outside the arena's blocks, or a block freed twice before its
    // memory was handed out again, ends the process rather than corrupt the arena.
    void free(void* block);
    // Null block: allocate. Shrinks in place when the surplus makes a chunk of its own, grows in
    // place into the top chunk, otherwise moves the contents to a new block. Null on failure,
    // leaving the old block as it was.
    void* reallocate(void* block, size_t size);
    // Alignment up to 16 is plain allocation; a larger one must be a power of two (else null).
    void* allocateAligned(size_t size, size_t alignment);

    elHeapStatistics statistics();

    size_t regionBytes() const { return regionBytes_; }

private:
    using Chunk = elHeapChunk;

    static constexpr unsigned kSmallBins = 64;  // exact sizes 0..1008 (only 32 and up are used)
    static constexpr unsigned kLargeBins = 88;  // four classes per power of two, 1 KiB..4 GiB
    static constexpr unsigned kBins = kSmallBins + kLargeBins;
    static constexpr unsigned kMapWords = (kBins + 63) / 64;

    bool ensureRegion();
    Chunk* checkedChunk(void* block) const;
    Chunk* allocateChunk(size_t chunkSize);
    Chunk* carve(Chunk* chunk, size_t chunkSize);
    Chunk* takeFromTop(size_t chunkSize);
    void trim(Chunk* chunk, size_t chunkSize);
    void freeChunk(Chunk* chunk);
    void insertFree(Chunk* chunk, size_t size);
    void unlinkFree(Chunk* chunk, size_t size);
    unsigned findBin(unsigned from) const;

    // The lock has a cache line of its own, so threads waiting on it do not slow down the
    // holder's writes to the arena's state.
    alignas(64) elSpinLock lock_;
    alignas(64) size_t regionBytes_;
    char* base_ = nullptr;
    Chunk* top_ = nullptr;
    uint64_t binMap_[kMapWords] = {};
    Chunk* bins_[kBins] = {};
};
