#pragma once

#include <cstddef>
#include <cstdint>

// A texture pack file ("batchtextures.brres"), read in place: a 28-byte header ("TABT", version
// 4, entry count, byte sizes of the names blob and of the data blob), the 24-byte entries, the
// names blob of zero-terminated names and the data blob of whole DDS images. All numbers are
// little-endian 32-bit.
struct wsTexturePackEntry {
    uint32_t nameOffset;  // into the names blob
    uint32_t dataOffset;  // into the data blob
    uint32_t dataLength;
    uint32_t width;
    uint32_t height;
    uint32_t kind;  // 1 alpha-tested, 2 blended, other values neither
};

class wsTexturePack {
public:
    static constexpr uint32_t kMagic = 0x54424154;  // "TABT"
    static constexpr uint32_t kVersion = 4;
    static constexpr uint32_t kHeaderBytes = 28;
    static constexpr uint32_t kEntryBytes = 24;

    // Checks the whole file: magic and version, the blobs inside the file, every name inside
    // the names blob and ended there, every image inside the data blob. False for anything else;
    // the pack then holds nothing.
    bool parse(const uint8_t* file, size_t size);

    uint32_t entryCount() const { return entryCount_; }
    // Entry i (below entryCount) as stored.
    wsTexturePackEntry entry(uint32_t i) const;
    const char* name(const wsTexturePackEntry& entry) const;
    // Where the data blob starts in the file, and its size.
    uint64_t dataOffset() const { return dataOffset_; }
    uint32_t dataSize() const { return dataSize_; }

private:
    const uint8_t* file_ = nullptr;
    uint32_t entryCount_ = 0;
    uint32_t namesSize_ = 0;
    uint32_t dataSize_ = 0;
    uint64_t namesOffset_ = 0;
    uint64_t dataOffset_ = 0;
};
