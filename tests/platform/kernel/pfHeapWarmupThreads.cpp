#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "platform/kernel/pfHeapWarmup.h"

// The sanitizers bring their own allocators, which keep freed blocks aside.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTAVO_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTAVO_SANITIZER_HEAP 1
#endif
#endif

// The calling thread goes on allocating while the helpers write; once they are done, the blocks
// are free memory of the heap, ready for the next large allocations. Under a sanitizer the test
// checks only that nothing leaks or races.
TEST(pfHeapWarmup, HandsTheWarmedBlocksBackToTheHeap) {
    constexpr size_t bytes = size_t(8) << 20;
    pfHeapWarmup warmup(bytes, 2);
    std::vector<std::unique_ptr<char[]>> kept;
    for (size_t i = 0; i < 256; ++i) kept.emplace_back(new char[4096 + i]);
    warmup.wait();
#if !defined(KESTAVO_SANITIZER_HEAP)
    EXPECT_GE(size_t(mallinfo2().fordblks), bytes);
#endif
    std::unique_ptr<char[]> large(new char[bytes / 2]);
    large[bytes / 2 - 1] = 1;
}
