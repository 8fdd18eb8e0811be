#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/elSSP.h"
#include "platform/files/pfFile.h"

// The buffered file channel of one zip reader: a window of file bytes filled through a plain
// handle, and a read-ahead of the next window on a second, overlapped handle, so that reading
// a large entry overlaps file access with decoding. Used by one thread at a time. Packed files
// hold a reference so that a file kept past the unmount fails its reads instead of touching
// freed buffers.
class wsZipChannel : public elSSPBase {
public:
    static constexpr uint32_t kWindowBytes = 131072;

    wsZipChannel();
    ~wsZipChannel() override;

    // Opens the file twice and takes both buffers. False when anything fails or the file is
    // 4 GiB or larger.
    bool open(const char* path);
    // Closes both handles and frees the buffers; later reads fail.
    void close();
    bool isOpen() const { return window_ != nullptr; }

    uint64_t size() const { return size_; }
    uint64_t position() const { return position_; }
    void setPosition(uint64_t position) { position_ = position; }
    int32_t windowSize() const { return windowSize_; }
    void setWindowSize(int32_t bytes) { windowSize_ = bytes; }

    // Reads length bytes at offset through the read-ahead and the plain handle, then starts
    // the read-ahead of the next window. The bytes read (fewer at the end of the file), or -1.
    int64_t readAt(uint64_t offset, uint32_t length, void* destination);
    // Copies count bytes from the position onward through the window, refilling it as needed,
    // and advances the position. Negative when the bytes cannot all be read.
    int32_t readBuffered(uint32_t count, void* destination);
    // A plain read that bypasses the window and the read-ahead.
    bool readDirect(uint64_t offset, uint32_t length, void* destination, uint32_t& got);

private:
    bool refill();

    struct AlignedFree {
        void operator()(unsigned char* block) const;
    };
    using Buffer = std::unique_ptr<unsigned char[], AlignedFree>;
    static Buffer allocateBuffer(uint32_t bytes);

    pfFileHandle plain_;
    uint64_t size_ = 0;
    Buffer window_;
    uint64_t windowStart_ = 0;
    uint64_t windowEnd_ = 0;
    uint64_t position_ = 0;
    Buffer prefetch_;
    pfFileHandle overlappedHandle_;
    pfOverlapped overlapped_;
    bool prefetchPending_ = false;
    uint64_t prefetchPosition_ = 0;
    uint32_t prefetchLength_ = 0;
    int32_t windowSize_ = kWindowBytes;
};
