#include "platform/kernel/pfHeapWarmup.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace {

constexpr size_t kBlockBytes = size_t(2) << 20;
constexpr size_t kPageBytes = 4096;
constexpr int kHeapBlockLimit = 32 << 20;
constexpr int kKeptTopBytes = 64 << 20;

}  // namespace

pfHeapWarmup::pfHeapWarmup(size_t bytes, unsigned helpers) {
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
    // Taken here, so that they come from this thread's heap; the helpers only write and free.
    // At most what the heap keeps free at its top anyway: a very large window does not leave
    // the process holding more.
    const size_t count = (std::min(bytes, size_t(kKeptTopBytes)) + kBlockBytes - 1) / kBlockBytes;
    blocks_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        void* block = std::malloc(kBlockBytes);
        if (!block) break;
        blocks_.push_back(block);
    }
    const size_t step = helpers == 0 ? 1 : helpers;
    for (size_t first = 0; first < step; ++first) {
        try {
            helpers_.emplace_back([this, first, step] { touchAndFree(first, step); });
        } catch (const std::system_error&) {
            // No helper for this share: it goes back untouched.
            for (size_t i = first; i < blocks_.size(); i += step) std::free(blocks_[i]);
        }
    }
}

pfHeapWarmup::~pfHeapWarmup() { wait(); }

void pfHeapWarmup::wait() {
    for (std::thread& helper : helpers_) {
        if (helper.joinable()) helper.join();
    }
}

void pfHeapWarmup::touchAndFree(size_t first, size_t step) {
    for (size_t i = first; i < blocks_.size(); i += step) {
        volatile char* bytes = static_cast<char*>(blocks_[i]);
        for (size_t offset = 0; offset < kBlockBytes; offset += kPageBytes) bytes[offset] = 0;
        std::free(blocks_[i]);
    }
}
