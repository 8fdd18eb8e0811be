/*
 * Serves reads of an archive through two buffers of at most 128 KiB. window_ holds the bytes
 * readBuffered copies from. prefetch_ receives an overlapped read of the bytes just past the last
 * readAt. readAt uses that read-ahead when its offset matches and then starts the next one, so
 * sequential reads find their bytes already loaded. refill moves the window by way of readAt.
 */
#include "engine/files/wsZipChannel.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr std::align_val_t kBufferAlignment{256};
constexpr uint64_t kLargestArchive = 0xFFFFFFFFull;
}  // namespace

// The block came from the aligned array new in allocateBuffer, so it is freed with the same
// alignment.
void wsZipChannel::AlignedFree::operator()(unsigned char* block) const {
    ::operator delete[](block, kBufferAlignment);
}

wsZipChannel::Buffer wsZipChannel::allocateBuffer(uint32_t bytes) {
    return Buffer(
        static_cast<unsigned char*>(::operator new[](bytes, kBufferAlignment, std::nothrow)));
}

wsZipChannel::wsZipChannel() = default;

wsZipChannel::~wsZipChannel() { close(); }

bool wsZipChannel::open(const char* path) {
    if (!plain_.open(path, false) || !overlappedHandle_.open(path, true) || !plain_.size(size_) ||
        size_ > kLargestArchive) {
        close();
        return false;
    }
    // No window or read-ahead holds more than the archive: a small archive takes small buffers.
    const auto bufferBytes = static_cast<uint32_t>(std::clamp<uint64_t>(size_, 1, kWindowBytes));
    window_ = allocateBuffer(bufferBytes);
    prefetch_ = allocateBuffer(bufferBytes);
    if (!window_ || !prefetch_) {
        close();
        return false;
    }
    windowSize_ = kWindowBytes;
    return true;
}

void wsZipChannel::close() {
    // The overlapped handle cancels its read-ahead before the prefetch buffer goes.
    overlappedHandle_.close();
    plain_.close();
    prefetchPending_ = false;
    window_.reset();
    prefetch_.reset();
    windowStart_ = windowEnd_ = 0;
}

bool wsZipChannel::readDirect(uint64_t offset, uint32_t length, void* destination,
                              uint32_t& got) {
    got = 0;
    return isOpen() && plain_.seek(static_cast<int64_t>(offset), pfSeekOrigin::begin) &&
           plain_.read(destination, length, got);
}

int64_t wsZipChannel::readAt(uint64_t offset, uint32_t length, void* destination) {
    if (!isOpen()) return -1;
    uint32_t copied = 0;
    if (prefetchPending_) {
        uint32_t transferred = 0;
        // A pending read-ahead is waited for even when it will not be used, because the next
        // read-ahead reuses overlapped_ and prefetch_.
        pfIoResult result = overlappedHandle_.overlappedResult(overlapped_, transferred, true);
        prefetchPending_ = false;
        if (result != pfIoResult::complete) return -1;
        // The read-ahead's bytes count only when it began exactly at offset; otherwise the whole
        // length is read through the plain handle.
        if (prefetchPosition_ == offset) {
            copied = std::min(transferred, length);
            memcpy(destination, prefetch_.get(), copied);
        }
    }
    if (copied < length) {
        uint32_t got = 0;
        if (!readDirect(offset + copied, length - copied,
                        static_cast<unsigned char*>(destination) + copied, got))
            return -1;
        copied += got;
    }
    uint64_t next = offset + length;
    if (next < size_) {
        prefetchPosition_ = next;
        // In a 300000-byte archive, readAt(0, 131072) starts a 131072-byte read-ahead at 131072.
        // The next readAt(131072, 131072) copies those bytes, and the read-ahead after it covers
        // the last 37856 bytes.
        prefetchLength_ = static_cast<uint32_t>(
            std::min<uint64_t>(std::min<int64_t>(windowSize_, kWindowBytes), size_ - next));
        overlapped_.offset = next;
        if (!overlappedHandle_.readOverlapped(prefetch_.get(), prefetchLength_, overlapped_))
            return -1;
        prefetchPending_ = true;
    }
    return copied;
}

bool wsZipChannel::refill() {
    uint32_t fill = static_cast<uint32_t>(std::clamp<int32_t>(windowSize_, 1, kWindowBytes));
    uint64_t start = position_;
    // A position inside the pending read-ahead moves the fill back to that read-ahead's start so
    // it is used: with one at 131072 of length 131072, position 140000 fills the window from
    // 131072.
    if (prefetchPending_ && position_ >= prefetchPosition_ &&
        position_ < prefetchPosition_ + prefetchLength_) {
        start = prefetchPosition_;
    }
    if (start >= size_) return false;
    fill = static_cast<uint32_t>(std::min<uint64_t>(fill, size_ - start));
    int64_t got = readAt(start, fill, window_.get());
    if (got <= 0) return false;
    windowStart_ = start;
    windowEnd_ = start + static_cast<uint64_t>(got);
    return true;
}

int32_t wsZipChannel::readBuffered(uint32_t count, void* destination) {
    if (!isOpen()) return -1;
    auto* target = static_cast<unsigned char*>(destination);
    uint32_t done = 0;
    while (done < count) {
        if (position_ >= windowStart_ && position_ < windowEnd_) {
            uint32_t take = static_cast<uint32_t>(
                std::min<uint64_t>(count - done, windowEnd_ - position_));
            memcpy(target + done, window_.get() + (position_ - windowStart_), take);
            done += take;
            position_ += take;
        } else if (!refill()) {
            return -1;
        }
    }
    return static_cast<int32_t>(done);
}
