#pragma once

#include <cstdint>

class elPoolString;

// The one fixed block that holds the text of every interned name. It is taken from the heap on
// first use and never freed or grown. Space is counted in 8-byte units; the pool is a sequence of
// blocks that cover it exactly, each a 32-bit header followed by a NUL-terminated text. The
// block at offset 0 is the shared empty name: it is never freed, merged or handed out.
// Used on one thread at a time; nothing here locks.
class elNamePool {
public:
    static constexpr int32_t kBytes = 98304;
    static constexpr int32_t kUnitBytes = 8;
    static constexpr int32_t kUnits = kBytes / kUnitBytes;

    // Header bits: size in units (0-14), preceding block's size in units (15-29), last block
    // (30), in use (31).
    static constexpr uint32_t kSizeMask = 0x7FFF;
    static constexpr int kPrecedingShift = 15;
    static constexpr uint32_t kLastBit = 0x40000000;
    static constexpr uint32_t kInUseBit = 0x80000000;

    // Copies text into the first free block that holds it and points target at that block;
    // empty (or null) text takes no block and gives offset 0. When no block is large enough (or the
    // heap had no room for the pool) nothing is written, target keeps its value and the result is
    // false. Target's old block is not freed here.
    static bool allocate(const char* text, elPoolString& target);

    // Frees target's block, merging it with free neighbours, and sets target to offset 0.
    static void free(elPoolString& target);

    // The text of the block at offset ("" for offset 0, also before the pool exists).
    static const char* text(int32_t offset);

    // The header of the block at offset, for walking the blocks; 0 while the pool does not exist.
    static uint32_t header(int32_t offset);

    // Creates the pool unless it exists; false when the heap has no room for it.
    static bool create();
};

// A name held in the pool: the byte offset of its block, 0 for the empty name. Value semantics:
// every copy holds its own block, and destruction frees it.
class elPoolString {
public:
    elPoolString() noexcept;
    // Empty when the pool has no room for the text.
    explicit elPoolString(const char* text);
    elPoolString(const elPoolString& other);
    elPoolString(elPoolString&& other) noexcept;
    elPoolString& operator=(const elPoolString& other);
    // Takes over the other's block; the other becomes empty. Needs no pool space.
    elPoolString& operator=(elPoolString&& other) noexcept;
    ~elPoolString();

    // Replaces the text with a copy of text (which may point into this string's own block).
    // When the pool has no room the string becomes empty and the result is false.
    bool assign(const char* text);

    const char* c_str() const { return elNamePool::text(offset_); }
    int32_t offset() const { return offset_; }
    bool empty() const { return offset_ == 0; }

private:
    friend class elNamePool;
    int32_t offset_ = 0;
};
