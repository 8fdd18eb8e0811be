#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/kernel/pfEvent.h"

enum class pfSeekOrigin { begin, current, end };

// How an overlapped read ended, as its owner sees it.
enum class pfIoResult { complete, incomplete, failed, aborted };

// The record of one overlapped read: the file offset it reads at, and a manual-reset event,
// clear while the read runs and set when it ends (completed, failed or cancelled).
class pfOverlapped {
public:
    pfOverlapped() = default;
    pfOverlapped(const pfOverlapped&) = delete;
    pfOverlapped& operator=(const pfOverlapped&) = delete;

    uint64_t offset = 0;
    pfEvent event{true, false};

    enum class Status : uint8_t { idle, pending, complete, failed, aborted };
    std::atomic<Status> status{Status::idle};
    std::atomic<uint32_t> transferred{0};
};

// A read-only handle on an existing regular file, opened with shared read access. A handle
// opened for overlapped reads also serves reads that run beside the caller and can be polled
// and cancelled; those run on the platform's I/O workers. A memory file (pfMemoryFiles.h) at
// the path is opened instead of the disk's; its overlapped reads complete as they start.
class pfFileHandle {
public:
    pfFileHandle() = default;
    ~pfFileHandle() { close(); }
    pfFileHandle(const pfFileHandle&) = delete;
    pfFileHandle& operator=(const pfFileHandle&) = delete;

    // False for a missing file, anything that is not a regular file (a folder, a pipe, a
    // device: refused without waiting for a writer), or a failure injected by
    // pfTestHooks::fileOpenFailures.
    bool open(const char* path, bool overlapped);
    bool isOpen() const { return fd_ >= 0 || memory_; }
    // Cancels this handle's overlapped reads, then closes it.
    void close();

    bool size(uint64_t& bytes) const;
    bool seek(int64_t distance, pfSeekOrigin origin, uint64_t* newPosition = nullptr);
    // Reads at the file position and advances it; fewer than count bytes only at the end.
    bool read(void* buffer, uint32_t count, uint32_t& got);

    // Starts a read of count bytes at record.offset into buffer, which must stay valid until
    // the read has ended. False when it could not start (not an overlapped handle, or the
    // record's previous read still runs).
    bool readOverlapped(void* buffer, uint32_t count, pfOverlapped& record);
    // The outcome of the record's read; with wait, blocks until it has ended. transferred is
    // set for a complete read (fewer bytes than asked for only at the end of the file).
    pfIoResult overlappedResult(pfOverlapped& record, uint32_t& transferred, bool wait);
    // Reads not yet started end as aborted; a running one is waited for. Once this returns, no
    // read of this handle touches its buffer again.
    void cancelIo();

private:
    int fd_ = -1;
    bool overlapped_ = false;
    std::shared_ptr<const std::string> memory_;
    uint64_t memoryPosition_ = 0;
};

// A C library stream on a regular file, in fopen's binary modes ("rb", "r+b", "wb", "w+b"): the
// read modes open an existing file, the write modes create or empty one. Null for anything that
// is not a regular file (a pipe is refused without waiting for its other end) or an unknown mode.
FILE* pfOpenFileStream(const char* path, const char* mode);
// Flushes a stream written by the C library through to the disk. False when either step fails.
bool pfFlushToDisk(FILE* stream);
// Puts the file `from` in place of `to` in one step, and makes the change durable.
bool pfReplaceFile(const char* from, const char* to);
