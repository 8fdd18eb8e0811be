#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/elNamePool.h"

// What a walk over the name pool's blocks found.
struct PoolWalk {
    std::string fault;  // empty when the blocks are consistent
    int blocks = 0;
    int usedUnits = 0;  // in blocks in use, the permanent empty block left out
    int largestFree = 0;
};

// Units a text takes: header, text and NUL rounded up to 8 bytes.
inline int unitsFor(size_t length) { return static_cast<int>((length + 5 + 7) / 8); }

// Walks the blocks from offset 0 and checks that they cover the pool exactly, that every
// block's preceding size is right, that no two free blocks touch, and that a block in use is
// exactly as large as its text needs.
inline PoolWalk walkNamePool() {
    PoolWalk walk;
    elNamePool::create();
    if (elNamePool::header(0) != 0x80000001u) walk.fault = "the empty block at 0 changed";
    int32_t offset = 0;
    uint32_t precedingSize = 0;
    bool precedingFree = false;
    for (;;) {
        const uint32_t header = elNamePool::header(offset);
        const auto size = static_cast<int>(header & elNamePool::kSizeMask);
        const uint32_t preceding = (header >> elNamePool::kPrecedingShift) & elNamePool::kSizeMask;
        const bool inUse = (header & elNamePool::kInUseBit) != 0;
        const std::string at = " at " + std::to_string(offset);
        ++walk.blocks;
        if (size == 0) {
            walk.fault = "empty block" + at;
            return walk;
        }
        if (preceding != precedingSize) walk.fault = "wrong preceding size" + at;
        if (!inUse && precedingFree) walk.fault = "two free blocks touch" + at;
        if (inUse && offset != 0) {
            walk.usedUnits += size;
            if (unitsFor(std::strlen(elNamePool::text(offset))) != size) {
                walk.fault = "block size differs from its text" + at;
            }
        }
        if (!inUse && size > walk.largestFree) walk.largestFree = size;
        precedingSize = static_cast<uint32_t>(size);
        precedingFree = !inUse;
        offset += size * elNamePool::kUnitBytes;
        if ((header & elNamePool::kLastBit) != 0) break;
        if (offset >= elNamePool::kBytes) {
            walk.fault = "no last block";
            return walk;
        }
    }
    if (offset != elNamePool::kBytes) walk.fault = "blocks do not cover the pool";
    return walk;
}

// True when every block but the permanent one is free again.
inline bool namePoolIsFresh() {
    elNamePool::create();
    return elNamePool::header(elNamePool::kUnitBytes) == 0x4000AFFFu;
}

// Takes every free unit of the pool, largest blocks first, into strings the caller holds.
inline void fillNamePool(std::vector<elPoolString>& holders) {
    for (int units = walkNamePool().largestFree; units > 0; units = walkNamePool().largestFree) {
        const std::string text(static_cast<size_t>(units * 8 - 5), 'f');
        holders.emplace_back();
        elNamePool::allocate(text.c_str(), holders.back());
    }
}
