#pragma once

#include <cstdint>

#include "engine/core/elFile.h"
#include "platform/files/pfFile.h"

// A loose file. In synchronous mode reads block at the file's position; in asynchronous mode
// (music streaming) a read runs beside the caller: beginAsyncRead starts it, finishAsyncRead
// tests for its end without waiting. A file that did not open reads -1 and has size 0.
class wsRawFile : public elFile {
public:
    // path is a full engine path; null makes a file that is not open.
    wsRawFile(bool asynchronous, const char* path);
    ~wsRawFile() override;

    bool isOpen() override { return handle_.isOpen(); }
    // Synchronous: the bytes read (0 at the end), -1 on failure. Asynchronous: starts a read,
    // waits for it and returns the bytes that arrived (0 at the end), -1 on failure.
    int32_t read(void* buffer, int32_t count) override;
    void close() override;
    int32_t size() override { return size_; }

    // Starts a read of up to count bytes at the position, clamped to what is left, and returns
    // that count; 0 starts nothing. -1 when no read could start (not open, not asynchronous,
    // or a read still in flight).
    int32_t beginAsyncRead(int32_t count, void* buffer);
    // False while the read runs; once it has ended the position advances by the bytes that
    // arrived and the result is true (lastAsyncCount tells what arrived).
    bool finishAsyncRead();
    // The bytes the last finished asynchronous read delivered, -1 when it failed.
    int32_t lastAsyncCount() const { return lastAsyncCount_; }
    void rewind();
    int32_t position() const { return position_; }

private:
    pfFileHandle handle_;
    int32_t position_ = 0;
    int32_t size_ = 0;
    pfOverlapped overlapped_;
    void* pendingBuffer_ = nullptr;
    bool asynchronous_;
    int32_t lastAsyncCount_ = 0;
};
