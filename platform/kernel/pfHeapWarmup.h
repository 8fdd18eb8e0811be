#pragma once

#include <cstddef>
#include <thread>
#include <vector>

// Readies heap memory for the large buffers a graphics driver makes and clears as the device
// starts. On virtual machines the first write to each fresh page of memory costs several times
// the write itself, and a device's targets and scratch buffers are tens of megabytes, all
// cleared as soon as they are made. The warm-up takes that many bytes from the heap on the
// calling thread, writes to every page of them on helper threads (while the calling thread
// goes on, loading the driver) and hands them back to the heap, which keeps them: the calling
// thread's later large allocations reuse pages already in place.
//
// To that end it sets two process-wide heap limits: blocks up to 32 MiB come from the heap
// rather than from mappings of their own (the most the C library would raise that limit to
// by itself once a few large blocks have come and gone), and the heap keeps up to 64 MiB of
// free memory at its top rather than giving it back. The warm-up takes no more than those
// 64 MiB.
class pfHeapWarmup {
public:
    pfHeapWarmup(size_t bytes, unsigned helpers);
    // Waits for the helpers.
    ~pfHeapWarmup();
    pfHeapWarmup(const pfHeapWarmup&) = delete;
    pfHeapWarmup& operator=(const pfHeapWarmup&) = delete;

    // Returns once every block has been written and handed back.
    void wait();

private:
    void touchAndFree(size_t first, size_t step);

    std::vector<void*> blocks_;
    std::vector<std::thread> helpers_;
};
