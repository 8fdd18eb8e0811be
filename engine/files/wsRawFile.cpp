/*
 * Wraps a platform file handle as an engine file. Synchronous reads use the handle's own position.
 * Each asynchronous read is given an explicit offset taken from position_, which advances only
 * when finishAsyncRead sees the read done. pendingBuffer_ marks a read in flight, so a second one
 * cannot start.
 */
#include "engine/files/wsRawFile.h"

#include <cstdint>

wsRawFile::wsRawFile(bool asynchronous, const char* path) : asynchronous_(asynchronous) {
    uint64_t bytes = 0;
    if (!path || !handle_.open(path, asynchronous)) return;
    // Sizes are 32-bit: a larger file does not open.
    if (!handle_.size(bytes) || bytes > INT32_MAX) {
        handle_.close();
        return;
    }
    size_ = static_cast<int32_t>(bytes);
}

wsRawFile::~wsRawFile() { close(); }

int32_t wsRawFile::read(void* buffer, int32_t count) {
    if (!isOpen() || count < 0) return -1;
    if (!asynchronous_) {
        uint32_t got = 0;
        if (!handle_.read(buffer, static_cast<uint32_t>(count), got)) return -1;
        position_ += static_cast<int32_t>(got);
        return static_cast<int32_t>(got);
    }
    int32_t requested = beginAsyncRead(count, buffer);
    if (requested <= 0) return requested;
    // A 0 (nothing left) or -1 from beginAsyncRead returns before any wait; otherwise the call
    // blocks on the event, and finishAsyncRead settles the count.
    overlapped_.event.wait();
    finishAsyncRead();
    return lastAsyncCount_;
}

int32_t wsRawFile::beginAsyncRead(int32_t count, void* buffer) {
    if (!isOpen() || !asynchronous_ || pendingBuffer_ || count < 0) return -1;
    int32_t left = size_ - position_;
    // The count is clamped to the remaining bytes: with size 1000 and position 900, a request of
    // 500 reads 100; at position 1000 nothing starts and 0 is returned.
    if (count > left) count = left;
    if (count <= 0) return 0;
    overlapped_.offset = static_cast<uint32_t>(position_);
    if (!handle_.readOverlapped(buffer, static_cast<uint32_t>(count), overlapped_)) return -1;
    pendingBuffer_ = buffer;
    return count;
}

bool wsRawFile::finishAsyncRead() {
    if (!pendingBuffer_) return true;
    uint32_t transferred = 0;
    pfIoResult result = handle_.overlappedResult(overlapped_, transferred, false);
    if (result == pfIoResult::incomplete) return false;
    if (result == pfIoResult::complete) {
        // transferred is capped by what was left, so position_ never passes size_.
        int32_t left = size_ - position_;
        int32_t got = transferred > static_cast<uint32_t>(left) ? left
                                                                : static_cast<int32_t>(transferred);
        position_ += got;
        lastAsyncCount_ = got;
    } else {
        lastAsyncCount_ = -1;
    }
    pendingBuffer_ = nullptr;
    return true;
}

void wsRawFile::rewind() {
    position_ = 0;
    // Asynchronous reads carry their own offset, so only the synchronous handle needs seeking.
    if (!asynchronous_) handle_.seek(0, pfSeekOrigin::begin);
}

void wsRawFile::close() {
    if (!handle_.isOpen()) return;
    // Closing the handle cancels a read in flight; its buffer is no longer written after this.
    handle_.close();
    pendingBuffer_ = nullptr;
}
