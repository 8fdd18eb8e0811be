/*
 * Provides file handles backed either by a registered in-memory file, which is looked up first, or
 * by a POSIX descriptor. Plain reads loop over read or pread. Overlapped reads go to a lazily
 * started pool of detached worker threads through a shared queue. Each worker completes a
 * pfOverlapped record by setting its result and its event together. Cancelling aborts a handle's
 * queued requests and waits for its running ones, which close relies on before releasing the
 * descriptor. Helpers open stdio streams, flush them to disk and rename files durably.
 */
#include "platform/files/pfFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/pfFolders.h"
#include "platform/files/pfMemoryFiles.h"
#include "platform/kernel/pfTestHooks.h"

namespace {

// Reads until count bytes arrived, the end of the file, or an error. Negative on an error.
int64_t readFully(int fd, void* buffer, uint32_t count, const uint64_t* offset) {
    uint32_t total = 0;
    while (total < count) {
        char* target = static_cast<char*>(buffer) + total;
        // pread leaves the descriptor's position alone. Short reads are resumed, EINTR is retried
        // and 0 means end of file. Example: asking for 4096 bytes with 1000 left returns 1000.
        ssize_t got = offset ? pread(fd, target, count - total, static_cast<off_t>(*offset + total))
                             : ::read(fd, target, count - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        total += static_cast<uint32_t>(got);
    }
    return total;
}

// Opens path without waiting (a pipe would wait for its other end) and keeps the descriptor only
// for a regular file, back in blocking mode. -1 otherwise.
int openRegular(const std::string& path, int flags, mode_t permissions = 0) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, permissions);
    if (fd < 0) return -1;
    struct stat info;
    // A non-regular file is closed and rejected. Clearing O_NONBLOCK makes later reads block
    // normally.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The outcome and the event change in one step, so no poll sees the read ended while its
// event is still clear.
void finishRead(pfOverlapped& record, pfOverlapped::Status status, uint32_t transferred) {
    record.event.setWith([&] {
        record.transferred.store(transferred);
        record.status.store(status);
    });
}

// Copies up to count bytes of a memory file at offset; the bytes copied.
uint32_t copyFromMemory(const std::string& bytes, uint64_t offset, void* buffer, uint32_t count) {
    // Example: 100 bytes, offset 90, count 50 copies 10 bytes. An offset at or past the end copies
    // 0.
    if (offset >= bytes.size()) return 0;
    const uint64_t got = std::min<uint64_t>(count, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, got);
    return static_cast<uint32_t>(got);
}

struct IoRequest {
    const pfFileHandle* owner;
    int fd;
    void* buffer;
    uint32_t count;
    uint64_t offset;
    pfOverlapped* record;
};

// The threads that carry out overlapped reads, in the order they were started. Made on first
// use and never destroyed: reads may still be cancelled while the process exits.
class IoWorkers {
public:
    static IoWorkers& get() {
        static IoWorkers* workers = new IoWorkers;
        return *workers;
    }

    void submit(const IoRequest& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Every worker is started on the first submit, and each is detached.
        if (threads_ == 0) {
            for (; threads_ < kThreads; ++threads_) std::thread([this] { work(); }).detach();
        }
        queue_.push_back(request);
        wake_.notify_one();
    }

    void cancel(const pfFileHandle* owner) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->owner != owner) {
                ++it;
                continue;
            }
            // The owner's queued requests end as aborted without reading anything.
            finishRead(*it->record, pfOverlapped::Status::aborted, 0);
            it = queue_.erase(it);
        }
        // Then waits until no worker is still reading for this owner.
        finished_.wait(lock, [&] { return !isRunning(owner); });
    }

private:
    static constexpr int kThreads = 2;

    bool isRunning(const pfFileHandle* owner) const {
        for (const pfFileHandle* running : running_) {
            if (running == owner) return true;
        }
        return false;
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            IoRequest request = queue_.front();
            queue_.pop_front();
            // The owner is registered as running before the lock is dropped, so cancel cannot miss
            // a read that is in flight.
            running_.push_back(request.owner);
            lock.unlock();
            // Test hooks can slow reads down or shorten them.
            if (int delay = pfTestHooks::overlappedReadDelayMs.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            }
            if (int cap = pfTestHooks::overlappedReadCapBytes.load(); cap > 0) {
                request.count = std::min<uint32_t>(request.count, static_cast<uint32_t>(cap));
            }
            int64_t got = readFully(request.fd, request.buffer, request.count, &request.offset);
            lock.lock();
            // Only one entry is erased, because several workers may be running requests for the
            // same owner.
            for (auto it = running_.begin(); it != running_.end(); ++it) {
                if (*it == request.owner) {
                    running_.erase(it);
                    break;
                }
            }
            if (got < 0) {
                finishRead(*request.record, pfOverlapped::Status::failed, 0);
            } else {
                finishRead(*request.record, pfOverlapped::Status::complete,
                           static_cast<uint32_t>(got));
            }
            // Wakes every cancel that is waiting for a read to finish.
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<IoRequest> queue_;
    std::vector<const pfFileHandle*> running_;
    int threads_ = 0;
};

}  // namespace

bool pfFileHandle::open(const char* path, bool overlapped) {
    close();
    if (pfTestHooks::consumeFailure(pfTestHooks::fileOpenFailures)) return false;
    // A memory file shadows a file on disk with the same path.
    if ((memory_ = pfFindMemoryFile(path))) {
        memoryPosition_ = 0;
        overlapped_ = overlapped;
        return true;
    }
    int fd = openRegular(pfNativePath(path), O_RDONLY);
    if (fd < 0) return false;
    fd_ = fd;
    overlapped_ = overlapped;
    return true;
}

void pfFileHandle::close() {
    memory_.reset();
    if (fd_ < 0) return;
    // Pending overlapped reads are cancelled before the descriptor is closed, so no worker reads a
    // closed or reused descriptor.
    if (overlapped_) cancelIo();
    ::close(fd_);
    fd_ = -1;
}

bool pfFileHandle::size(uint64_t& bytes) const {
    if (memory_) {
        bytes = memory_->size();
        return true;
    }
    struct stat info;
    if (fd_ < 0 || fstat(fd_, &info) != 0) return false;
    bytes = static_cast<uint64_t>(info.st_size);
    return true;
}

bool pfFileHandle::seek(int64_t distance, pfSeekOrigin origin, uint64_t* newPosition) {
    if (memory_) {
        const int64_t base = origin == pfSeekOrigin::begin     ? 0
                             : origin == pfSeekOrigin::current ? int64_t(memoryPosition_)
                                                               : int64_t(memory_->size());
        // Rejects a resulting position below zero; example: base 10, distance -11. Seeking past
        // the end is allowed, and reads there return 0 bytes.
        if (distance < -base) return false;
        memoryPosition_ = static_cast<uint64_t>(base + distance);
        if (newPosition) *newPosition = memoryPosition_;
        return true;
    }
    if (fd_ < 0) return false;
    int whence = origin == pfSeekOrigin::begin ? SEEK_SET
                 : origin == pfSeekOrigin::current ? SEEK_CUR
                                                   : SEEK_END;
    off_t position = lseek(fd_, static_cast<off_t>(distance), whence);
    if (position < 0) return false;
    if (newPosition) *newPosition = static_cast<uint64_t>(position);
    return true;
}

bool pfFileHandle::read(void* buffer, uint32_t count, uint32_t& got) {
    got = 0;
    if (memory_) {
        got = copyFromMemory(*memory_, memoryPosition_, buffer, count);
        memoryPosition_ += got;
        return true;
    }
    if (fd_ < 0) return false;
    int64_t total = readFully(fd_, buffer, count, nullptr);
    if (total < 0) return false;
    got = static_cast<uint32_t>(total);
    return true;
}

bool pfFileHandle::readOverlapped(void* buffer, uint32_t count, pfOverlapped& record) {
    // A record that is still pending cannot be reused.
    if (!isOpen() || !overlapped_ || record.status.load() == pfOverlapped::Status::pending)
        return false;
    // The event is cleared before the status turns pending, so a waiter cannot see the previous
    // completion.
    record.event.reset();
    record.transferred.store(0);
    record.status.store(pfOverlapped::Status::pending);
    if (memory_) {
        // Memory reads finish at once.
        finishRead(record, pfOverlapped::Status::complete,
                   copyFromMemory(*memory_, record.offset, buffer, count));
        return true;
    }
    // The offset comes from the record, and the handle's own position does not change.
    IoWorkers::get().submit({this, fd_, buffer, count, record.offset, &record});
    return true;
}

pfIoResult pfFileHandle::overlappedResult(pfOverlapped& record, uint32_t& transferred, bool wait) {
    transferred = 0;
    // An idle record was never started, so waiting on its event is skipped.
    if (wait && record.status.load() != pfOverlapped::Status::idle) record.event.wait();
    switch (record.status.load()) {
    case pfOverlapped::Status::pending: return pfIoResult::incomplete;
    case pfOverlapped::Status::complete:
        transferred = record.transferred.load();
        return pfIoResult::complete;
    case pfOverlapped::Status::aborted: return pfIoResult::aborted;
    case pfOverlapped::Status::idle:
    case pfOverlapped::Status::failed: break;
    }
    return pfIoResult::failed;
}

void pfFileHandle::cancelIo() { IoWorkers::get().cancel(this); }

FILE* pfOpenFileStream(const char* path, const char* mode) {
    struct Mode {
        const char* text;
        int flags;
    };
    // Only these four mode strings are accepted; any other returns null.
    static const Mode kModes[] = {{"rb", O_RDONLY},
                                  {"r+b", O_RDWR},
                                  {"wb", O_WRONLY | O_CREAT | O_TRUNC},
                                  {"w+b", O_RDWR | O_CREAT | O_TRUNC}};
    for (const Mode& known : kModes) {
        if (std::strcmp(mode, known.text) != 0) continue;
        // Created files get fopen's permissions, less the process's mask.
        int fd = openRegular(pfNativePath(path), known.flags, 0666);
        if (fd < 0) return nullptr;
        FILE* stream = fdopen(fd, mode);
        // If fdopen fails, the descriptor would otherwise leak.
        if (!stream) ::close(fd);
        return stream;
    }
    return nullptr;
}

bool pfFlushToDisk(FILE* stream) {
    if (!stream || fflush(stream) != 0) return false;
    // fflush hands stdio's buffer to the kernel; fsync then writes it to the device.
    return fsync(fileno(stream)) == 0;
}

bool pfReplaceFile(const char* from, const char* to) {
    std::string target = pfNativePath(to);
    if (rename(pfNativePath(from).c_str(), target.c_str()) != 0) return false;
    // The rename itself lives in the folder: make that durable too.
    size_t slash = target.rfind('/');
    // With no slash in the target, the folder is the current directory.
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = fsync(fd) == 0;
    ::close(fd);
    return synced;
}
