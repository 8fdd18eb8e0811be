#include "engine/core/wsMemory.h"

#include "engine/core/elHeap.h"

namespace {

// Holds the one instance without ever destroying it: threads that are never stopped may still
// reach it while the process exits.
union Instance {
    constexpr Instance() : memory() {}
    ~Instance() {}
    wsMemory memory;
};

constinit Instance s_instance;

}  // namespace

constinit elMemory* g_memory = &s_instance.memory;

bool wsMemory::startup() { return heapReserve(); }

size_t wsMemory::getTotalMemory() { return kHeapArenaBytes; }

size_t wsMemory::getFreeMemory() { return kHeapArenaBytes - heapStatistics().usedBytes; }

void* wsMemory::allocate(size_t size, size_t alignment) {
    return alignment == 0 ? heapAlloc(size) : heapAllocAligned(size, alignment);
}

void wsMemory::free(void* block) { heapFree(block); }
