#include "engine/core/elHeapArena.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/kernel/pfArena.h"

// The helpers of the allocation and release paths are inlined into them: each operation is then
// one call, which matters at the rate small blocks come and go.
#define EL_HEAP_INLINE [[gnu::always_inline]] inline

// A chunk as laid out in the region. The payload starts at `next`; an in-use chunk also owns the
// following chunk's prevFoot, which is only meaningful while this chunk is free.
struct elHeapChunk {
    size_t prevFoot;    // size of the previous chunk while that one is free
    size_t head;        // size | flags
    elHeapChunk* next;  // list links of a free chunk
    elHeapChunk* prev;
};

namespace {

using Chunk = elHeapChunk;

constexpr size_t kPrevInUse = 1;
constexpr size_t kInUse = 2;
constexpr size_t kFlags = 15;
constexpr size_t kPayloadOffset = 16;
constexpr size_t kMinChunk = 32;
constexpr size_t kSmallLimit = 1024;

size_t sizeOf(const Chunk* chunk) { return chunk->head & ~kFlags; }

Chunk* offset(Chunk* chunk, size_t bytes) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(chunk) + bytes);
}

Chunk* chunkBefore(Chunk* chunk, size_t bytes) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(chunk) - bytes);
}

void* payload(Chunk* chunk) { return reinterpret_cast<char*>(chunk) + kPayloadOffset; }

// The chunk that holds `size` bytes: payload plus the 8-byte header (the next chunk's prevFoot
// is part of the payload), rounded to 16.
size_t chunkSizeFor(size_t size) {
    size_t bytes = (size + 8 + 15) & ~size_t{15};
    return bytes < kMinChunk ? kMinChunk : bytes;
}

unsigned binIndex(size_t size) {
    if (size < kSmallLimit) return static_cast<unsigned>(size >> 4);
    unsigned high = 63 - static_cast<unsigned>(__builtin_clzll(size));
    unsigned quarter = static_cast<unsigned>(size >> (high - 2)) & 3;
    return 64 + (high - 10) * 4 + quarter;
}

[[noreturn]] void corrupted() {
    std::fputs("heap: freed block not in use or not from this heap\n", stderr);
    std::abort();
}

}  // namespace

bool elHeapArena::reserve() {
    std::lock_guard<elSpinLock> guard(lock_);
    return ensureRegion();
}

bool elHeapArena::ensureRegion() {
    if (base_) return true;
    if (regionBytes_ < kMinChunk) return false;
    char* region = static_cast<char*>(pfReserveArena(regionBytes_));
    if (!region) return false;
    base_ = region;
    top_ = reinterpret_cast<Chunk*>(region);
    // Nothing lies before the first chunk, so it never merges backwards.
    top_->head = regionBytes_ | kPrevInUse;
    return true;
}

void* elHeapArena::allocate(size_t size) {
    if (size >= kRequestLimit) return nullptr;
    size_t chunkSize = chunkSizeFor(size);
    std::lock_guard<elSpinLock> guard(lock_);
    if (!ensureRegion()) return nullptr;
    Chunk* chunk = allocateChunk(chunkSize);
    return chunk ? payload(chunk) : nullptr;
}

void elHeapArena::free(void* block) {
    if (!block) return;
    std::lock_guard<elSpinLock> guard(lock_);
    freeChunk(checkedChunk(block));
}

void* elHeapArena::reallocate(void* block, size_t size) {
    if (!block) return allocate(size);
    if (size >= kRequestLimit) return nullptr;
    size_t chunkSize = chunkSizeFor(size);
    std::lock_guard<elSpinLock> guard(lock_);
    Chunk* chunk = checkedChunk(block);
    size_t oldSize = sizeOf(chunk);
    if (oldSize >= chunkSize) {
        trim(chunk, chunkSize);
        return block;
    }
    if (offset(chunk, oldSize) == top_ && oldSize + sizeOf(top_) >= chunkSize + kMinChunk) {
        size_t rest = oldSize + sizeOf(top_) - chunkSize;
        chunk->head = chunkSize | kInUse | (chunk->head & kPrevInUse);
        top_ = offset(chunk, chunkSize);
        top_->head = rest | kPrevInUse;
        return block;
    }
    Chunk* moved = allocateChunk(chunkSize);
    if (!moved) return nullptr;
    std::memcpy(payload(moved), block, std::min(oldSize - 8, size));
    freeChunk(chunk);
    return payload(moved);
}

void* elHeapArena::allocateAligned(size_t size, size_t alignment) {
    if (alignment <= kAlignment) return allocate(size);
    if ((alignment & (alignment - 1)) != 0) return nullptr;
    if (size >= kRequestLimit || alignment >= kRequestLimit) return nullptr;
    size_t chunkSize = chunkSizeFor(size);
    std::lock_guard<elSpinLock> guard(lock_);
    if (!ensureRegion()) return nullptr;
    // Room for the block at any alignment, after a lead that can stand as a free chunk.
    Chunk* chunk = allocateChunk(chunkSize + alignment + kMinChunk);
    if (!chunk) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(payload(chunk));
    if (start % alignment != 0) {
        uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
        if (aligned - start < kMinChunk) aligned += alignment;
        size_t lead = aligned - start;
        Chunk* inner = offset(chunk, lead);
        inner->head = (sizeOf(chunk) - lead) | kInUse | kPrevInUse;
        chunk->head = lead | kInUse | (chunk->head & kPrevInUse);
        freeChunk(chunk);
        chunk = inner;
    }
    trim(chunk, chunkSize);
    return payload(chunk);
}

elHeapStatistics elHeapArena::statistics() {
    std::lock_guard<elSpinLock> guard(lock_);
    elHeapStatistics stats{};
    if (!ensureRegion()) return stats;
    size_t freeBytes = 0;
    uint32_t freeChunks = 0;
    for (Chunk* chunk = reinterpret_cast<Chunk*>(base_); chunk != top_;
         chunk = offset(chunk, sizeOf(chunk))) {
        if (!(chunk->head & kInUse)) {
            ++freeChunks;
            freeBytes += sizeOf(chunk);
        }
    }
    size_t topSize = sizeOf(top_);
    size_t chunkBytes = static_cast<size_t>(reinterpret_cast<char*>(top_) - base_) + topSize;
    freeBytes += topSize;
    stats.chunkBytes = static_cast<uint32_t>(chunkBytes);
    stats.freeChunks = freeChunks + 1;
    stats.outsideBytes = static_cast<uint32_t>(regionBytes_ - chunkBytes);
    stats.maxFootprint = static_cast<uint32_t>(regionBytes_);
    stats.usedBytes = static_cast<uint32_t>(regionBytes_ - freeBytes);
    stats.freeBytes = static_cast<uint32_t>(freeBytes);
    return stats;
}

// The chunk of a block handed out by this arena; anything else is fatal.
EL_HEAP_INLINE elHeapArena::Chunk* elHeapArena::checkedChunk(void* block) const {
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    uintptr_t first = reinterpret_cast<uintptr_t>(base_) + kPayloadOffset;
    if (!base_ || address < first || address >= reinterpret_cast<uintptr_t>(top_) ||
        address % kAlignment != 0) {
        corrupted();
    }
    Chunk* chunk = reinterpret_cast<Chunk*>(address - kPayloadOffset);
    if (!(chunk->head & kInUse)) corrupted();
    return chunk;
}

// Best fitting free chunk, else the top chunk: an exact list for small sizes, the first chunk
// that fits in the request's own size class for larger ones, then the smallest non-empty list
// above, whose every chunk fits.
EL_HEAP_INLINE elHeapArena::Chunk* elHeapArena::allocateChunk(size_t chunkSize) {
    if (chunkSize >= regionBytes_) return nullptr;
    unsigned bin = binIndex(chunkSize);
    if (Chunk* chunk = bins_[bin]) {
        if (chunkSize < kSmallLimit) {
            unlinkFree(chunk, chunkSize);
            return carve(chunk, chunkSize);
        }
        for (; chunk; chunk = chunk->next) {
            if (sizeOf(chunk) >= chunkSize) {
                unlinkFree(chunk, sizeOf(chunk));
                return carve(chunk, chunkSize);
            }
        }
    }
    unsigned above = findBin(bin + 1);
    if (above < kBins) {
        Chunk* chunk = bins_[above];
        unlinkFree(chunk, sizeOf(chunk));
        return carve(chunk, chunkSize);
    }
    return takeFromTop(chunkSize);
}

// Marks an unlinked free chunk in use; a surplus that can stand alone goes back to the lists.
EL_HEAP_INLINE elHeapArena::Chunk* elHeapArena::carve(Chunk* chunk, size_t chunkSize) {
    size_t size = sizeOf(chunk);
    size_t rest = size - chunkSize;
    if (rest >= kMinChunk) {
        chunk->head = chunkSize | kInUse | kPrevInUse;
        Chunk* remainder = offset(chunk, chunkSize);
        remainder->head = rest | kPrevInUse;
        offset(remainder, rest)->prevFoot = rest;
        insertFree(remainder, rest);
    } else {
        chunk->head |= kInUse;
        offset(chunk, size)->head |= kPrevInUse;
    }
    return chunk;
}

// The top chunk always keeps at least a minimum chunk, so it exists even when the region is
// exhausted.
EL_HEAP_INLINE elHeapArena::Chunk* elHeapArena::takeFromTop(size_t chunkSize) {
    size_t topSize = sizeOf(top_);
    if (topSize < chunkSize + kMinChunk) return nullptr;
    Chunk* chunk = top_;
    top_ = offset(chunk, chunkSize);
    top_->head = (topSize - chunkSize) | kPrevInUse;
    chunk->head = chunkSize | kInUse | kPrevInUse;
    return chunk;
}

// Cuts an in-use chunk down to chunkSize when the surplus makes a chunk, and frees the surplus.
void elHeapArena::trim(Chunk* chunk, size_t chunkSize) {
    size_t rest = sizeOf(chunk) - chunkSize;
    if (rest < kMinChunk) return;
    chunk->head = chunkSize | kInUse | (chunk->head & kPrevInUse);
    Chunk* surplus = offset(chunk, chunkSize);
    surplus->head = rest | kInUse | kPrevInUse;
    freeChunk(surplus);
}

EL_HEAP_INLINE void elHeapArena::freeChunk(Chunk* chunk) {
    // Cleared first: when the chunk merges into its free predecessor its header is left behind
    // inside the merged chunk, and must not pass for a block in use if it is freed again.
    chunk->head &= ~kInUse;
    size_t size = sizeOf(chunk);
    Chunk* next = offset(chunk, size);
    if (!(chunk->head & kPrevInUse)) {
        size_t prevSize = chunk->prevFoot;
        chunk = chunkBefore(chunk, prevSize);
        unlinkFree(chunk, prevSize);
        size += prevSize;
    }
    if (next == top_) {
        top_ = chunk;
        top_->head = (size + sizeOf(next)) | kPrevInUse;
        return;
    }
    if (!(next->head & kInUse)) {
        size_t nextSize = sizeOf(next);
        unlinkFree(next, nextSize);
        size += nextSize;
        next = offset(next, nextSize);
    }
    chunk->head = size | kPrevInUse;
    next->prevFoot = size;
    next->head &= ~kPrevInUse;
    insertFree(chunk, size);
}

// The first chunk of a list is the one its list head points to; its prev link is not kept, so
// taking it touches no other chunk.
EL_HEAP_INLINE void elHeapArena::insertFree(Chunk* chunk, size_t size) {
    unsigned bin = binIndex(size);
    Chunk* first = bins_[bin];
    chunk->next = first;
    if (first) {
        first->prev = chunk;
    } else {
        binMap_[bin >> 6] |= uint64_t{1} << (bin & 63);
    }
    bins_[bin] = chunk;
}

EL_HEAP_INLINE void elHeapArena::unlinkFree(Chunk* chunk, size_t size) {
    unsigned bin = binIndex(size);
    if (bins_[bin] == chunk) {
        bins_[bin] = chunk->next;
        if (!chunk->next) binMap_[bin >> 6] &= ~(uint64_t{1} << (bin & 63));
        return;
    }
    chunk->prev->next = chunk->next;
    if (chunk->next) chunk->next->prev = chunk->prev;
}

// The first non-empty list at or above `from`, or kBins when there is none.
EL_HEAP_INLINE unsigned elHeapArena::findBin(unsigned from) const {
    for (unsigned word = from >> 6; word < kMapWords; ++word) {
        uint64_t bits = binMap_[word];
        if (word == from >> 6) bits &= ~uint64_t{0} << (from & 63);
        if (bits) return word * 64 + static_cast<unsigned>(__builtin_ctzll(bits));
    }
    return kBins;
}
