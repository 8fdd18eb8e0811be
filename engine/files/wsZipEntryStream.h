#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "engine/files/wsPackIndex.h"

class wsZipChannel;

// The decoder of one open packed file: copies a stored entry or inflates a raw-deflated one,
// taking the compressed bytes from the channel in pieces of up to 128 KiB. The entry's CRC-32 is
// kept over every byte produced; the read that produces the last byte fails when it disagrees
// with the index's.
class wsZipEntryStream {
public:
    static constexpr uint32_t kInputBytes = 131072;
    // What read returns when the whole entry was produced and its CRC-32 is not the index's.
    static constexpr int32_t kChecksumMismatch = -1000;

    wsZipEntryStream() = default;
    ~wsZipEntryStream();
    wsZipEntryStream(const wsZipEntryStream&) = delete;
    wsZipEntryStream& operator=(const wsZipEntryStream&) = delete;

    // dataPosition is where the entry's bytes begin, counted from the start of the archive.
    bool open(wsZipChannel* channel, const wsPackEntry& entry, uint64_t dataPosition,
              uint64_t bytesBefore);
    // Fills up to count bytes; the bytes produced (0 once the entry is used up), or negative on
    // a read error, an inflate error, compressed data that ends before its stated size, or
    // (kChecksumMismatch) whole data that fails its check.
    int32_t read(void* destination, uint32_t count);

private:
    bool fillInput();
    // read without the check: the bytes produced, or negative on an error.
    int32_t produce(unsigned char* target, uint32_t count);

    std::unique_ptr<unsigned char[]> input_;
    uint32_t inputPosition_ = 0;
    uint32_t inputAvailable_ = 0;
    z_stream inflater_{};
    uint64_t dataPosition_ = 0;
    bool inflateReady_ = false;
    uint32_t compressedLeft_ = 0;
    uint32_t uncompressedLeft_ = 0;
    wsZipChannel* channel_ = nullptr;
    uint32_t method_ = 0;
    uint64_t bytesBefore_ = 0;
    uint32_t checksum_ = 0;
    uint32_t expectedChecksum_ = 0;
};
