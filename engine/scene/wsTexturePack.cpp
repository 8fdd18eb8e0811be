/*
 * Reads a pack in place: parse checks the header and every entry against the buffer's size and
 * keeps only offsets into the caller's buffer, so entry and name afterwards just copy from it or
 * point into it. The buffer must therefore outlive the pack, and entry and name are only
 * meaningful after a successful parse.
 */
#include "engine/scene/wsTexturePack.h"

#include <cstring>

namespace {

// memcpy allows an unaligned read and gives the word in host byte order.
uint32_t word(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

bool wsTexturePack::parse(const uint8_t* file, size_t size) {
    *this = wsTexturePack{};
    if (file == nullptr || size < kHeaderBytes) return false;
    if (word(file) != kMagic || word(file + 8) != kVersion) return false;
    const uint32_t count = word(file + 16);
    const uint32_t namesSize = word(file + 20);
    const uint32_t dataSize = word(file + 24);
    // Sizes in 64 bits: the header's counts come from the file.
    const uint64_t namesOffset = kHeaderBytes + uint64_t(count) * kEntryBytes;
    // For example, count 2 puts the names blob at 28 + 2 * 24 = 76.
    const uint64_t dataOffset = namesOffset + namesSize;
    if (dataOffset + dataSize > size) return false;

    file_ = file;
    entryCount_ = count;
    namesSize_ = namesSize;
    dataSize_ = dataSize;
    namesOffset_ = namesOffset;
    dataOffset_ = dataOffset;
    for (uint32_t i = 0; i < count; ++i) {
        const wsTexturePackEntry e = entry(i);
        const bool named =
            e.nameOffset < namesSize &&
            std::memchr(file + namesOffset + e.nameOffset, 0, namesSize - e.nameOffset) != nullptr;
        if (!named || uint64_t(e.dataOffset) + e.dataLength > dataSize) {
            *this = wsTexturePack{};
            return false;
        }
    }
    return true;
}

wsTexturePackEntry wsTexturePack::entry(uint32_t i) const {
    wsTexturePackEntry e;
    // Entry i starts at byte 28 + 24 * i.
    std::memcpy(&e, file_ + kHeaderBytes + uint64_t(i) * kEntryBytes, sizeof e);
    return e;
}

const char* wsTexturePack::name(const wsTexturePackEntry& entry) const {
    return reinterpret_cast<const char*>(file_ + namesOffset_ + entry.nameOffset);
}
