#pragma once

#include <cstddef>
#include <cstdint>

// The platform's memory interface: totals, allocation, and hooks that other platforms use around
// memory-phase changes. The loading screen calls hook7, hook2 and hook1, in that order, when it
// switches between front end and back end.
class elMemory {
public:
    virtual void hook1(uint8_t value) = 0;
    virtual void hook2() = 0;
    virtual void hook3() = 0;
    virtual void hook4() = 0;
    virtual bool query1() = 0;
    virtual void hook5() = 0;
    virtual void hook6() = 0;
    virtual void hook7() = 0;
    virtual size_t getTotalMemory() = 0;
    virtual size_t getFreeMemory() = 0;
    virtual void* query2() = 0;
    virtual void* query3() = 0;
    virtual void* query4() = 0;
    virtual void* query5() = 0;
    // Alignment 0 means the heap's natural alignment.
    virtual void* allocate(size_t size, size_t alignment) = 0;
    virtual void free(void* block) = 0;
    virtual uint32_t query6() = 0;
    virtual ~elMemory() = default;
};

// The process's memory interface; set before any static constructor runs.
extern elMemory* g_memory;
