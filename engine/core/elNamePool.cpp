/*
 * Manages a single byte pool laid out as adjacent blocks, each headed by a packed word holding its
 * size, its predecessor's size and two flags. allocate walks the blocks first-fit from offset 0
 * and splits off any surplus. free clears the in-use bit, merges with free neighbours on both
 * sides and repairs the next block's preceding size, so the walk in both directions stays valid.
 * elPoolString holds only an offset and calls allocate and free from its constructors, assignments
 * and destructor.
 */
#include "engine/core/elNamePool.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Stays null until create succeeds and is never released.
unsigned char* g_pool = nullptr;

constexpr uint32_t kFlagsMask = elNamePool::kLastBit | elNamePool::kInUseBit;

uint32_t readHeader(int32_t offset) {
    uint32_t value;
    std::memcpy(&value, g_pool + offset, sizeof value);
    return value;
}

void writeHeader(int32_t offset, uint32_t value) {
    std::memcpy(g_pool + offset, &value, sizeof value);
}

uint32_t sizeOf(uint32_t header) { return header & elNamePool::kSizeMask; }

uint32_t precedingOf(uint32_t header) {
    return (header >> elNamePool::kPrecedingShift) & elNamePool::kSizeMask;
}

bool isLast(uint32_t header) { return (header & elNamePool::kLastBit) != 0; }

bool inUse(uint32_t header) { return (header & elNamePool::kInUseBit) != 0; }

// preceding and size must fit in 15 bits; kUnits is 12288, so every size fits.
uint32_t makeHeader(uint32_t flags, uint32_t preceding, uint32_t size) {
    return flags | (preceding << elNamePool::kPrecedingShift) | size;
}

void setPreceding(int32_t offset, uint32_t preceding) {
    const uint32_t header = readHeader(offset);
    // Only the preceding field changes; the flags and the size are kept.
    writeHeader(offset, makeHeader(header & kFlagsMask, preceding, sizeOf(header)));
}

}  // namespace

bool elNamePool::create() {
    if (g_pool != nullptr) return true;
    void* block = ::operator new(kBytes, std::nothrow);
    if (block == nullptr) return false;
    g_pool = static_cast<unsigned char*>(block);
    // Zeroing the pool gives block 0's text byte the value NUL.
    std::memset(g_pool, 0, kBytes);
    // The permanent empty name, then one free block over the rest of the pool.
    writeHeader(0, makeHeader(kInUseBit, 0, 1));
    // The rest of the pool is kUnits - 1 = 12287 units, with a preceding size of 1.
    writeHeader(kUnitBytes, makeHeader(kLastBit, 1, kUnits - 1));
    return true;
}

bool elNamePool::allocate(const char* text, elPoolString& target) {
    // Null text and "" both map to the shared empty block.
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    if (length == 0) {
        target.offset_ = 0;
        return true;
    }
    if (!create() || length > static_cast<size_t>(kBytes)) return false;
    // Header, text and NUL, rounded up to whole units.
    const auto need = static_cast<uint32_t>((length + 1 + 4 + kUnitBytes - 1) / kUnitBytes);

    int32_t offset = 0;
    uint32_t header = readHeader(0);
    // Block 0 is in use, so the walk always skips it; reaching the last block without a fit fails.
    while (inUse(header) || sizeOf(header) < need) {
        if (isLast(header)) return false;
        offset += static_cast<int32_t>(sizeOf(header)) * kUnitBytes;
        header = readHeader(offset);
    }

    const uint32_t size = sizeOf(header);
    if (size == need) {
        // An exact fit keeps the block's preceding size and its last flag.
        writeHeader(offset, header | kInUseBit);
    } else {
        // The rest stays free as a block of its own and takes over the last flag.
        writeHeader(offset, makeHeader(kInUseBit, precedingOf(header), need));
        const int32_t rest = offset + static_cast<int32_t>(need) * kUnitBytes;
        // For a free block of 10 units and a need of 2, a 2-unit used block is followed by an
        // 8-unit free block with a preceding size of 2, and the block after that gets a preceding
        // size of 8.
        writeHeader(rest, makeHeader(header & kLastBit, need, size - need));
        if (!isLast(header))
            setPreceding(offset + static_cast<int32_t>(size) * kUnitBytes, size - need);
    }
    std::memcpy(g_pool + offset + 4, text, length + 1);
    target.offset_ = offset;
    return true;
}

void elNamePool::free(elPoolString& target) {
    int32_t offset = target.offset_;
    // The offset is cleared before anything else, so freeing twice does nothing the second time.
    target.offset_ = 0;
    if (offset == 0 || g_pool == nullptr) return;

    uint32_t header = readHeader(offset) & ~kInUseBit;
    uint32_t size = sizeOf(header);
    uint32_t last = header & kLastBit;
    if (!last) {
        const uint32_t next = readHeader(offset + static_cast<int32_t>(size) * kUnitBytes);
        if (!inUse(next)) {
            size += sizeOf(next);
            // The merged block inherits the next block's last flag.
            last = next & kLastBit;
        }
    }
    uint32_t preceding = precedingOf(header);
    const int32_t before = offset - static_cast<int32_t>(preceding) * kUnitBytes;
    // before is 0 only for the permanent empty block, which is never merged.
    if (before != 0) {
        const uint32_t beforeHeader = readHeader(before);
        if (!inUse(beforeHeader)) {
            offset = before;
            size += sizeOf(beforeHeader);
            preceding = precedingOf(beforeHeader);
        }
    }
    // The headers of absorbed blocks stay in memory but are skipped, because the merged size steps
    // over them.
    writeHeader(offset, makeHeader(last, preceding, size));
    if (!last) setPreceding(offset + static_cast<int32_t>(size) * kUnitBytes, size);
}

const char* elNamePool::text(int32_t offset) {
    if (g_pool == nullptr) return "";
    return reinterpret_cast<const char*>(g_pool + offset + 4);
}

uint32_t elNamePool::header(int32_t offset) { return g_pool == nullptr ? 0 : readHeader(offset); }

elPoolString::elPoolString() noexcept { elNamePool::create(); }

// If allocation fails, offset_ keeps its initial 0 and the string is empty.
elPoolString::elPoolString(const char* text) { elNamePool::allocate(text, *this); }

elPoolString::elPoolString(const elPoolString& other) {
    elNamePool::allocate(other.c_str(), *this);
}

elPoolString::elPoolString(elPoolString&& other) noexcept
    : offset_(std::exchange(other.offset_, 0)) {}

elPoolString& elPoolString::operator=(const elPoolString& other) {
    // Skipping self-assignment avoids a pointless copy of the same text.
    if (this != &other) assign(other.c_str());
    return *this;
}

elPoolString& elPoolString::operator=(elPoolString&& other) noexcept {
    if (this != &other) {
        elNamePool::free(*this);
        offset_ = std::exchange(other.offset_, 0);
    }
    return *this;
}

elPoolString::~elPoolString() { elNamePool::free(*this); }

bool elPoolString::assign(const char* text) {
    // Copy first: text may lie in this string's own block.
    elPoolString copy;
    const bool copied = elNamePool::allocate(text, copy);
    elNamePool::free(*this);
    // On failure copy still holds 0, so this string ends up empty after its old block is freed.
    offset_ = std::exchange(copy.offset_, 0);
    return copied;
}
