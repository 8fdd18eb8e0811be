#include "engine/core/elHeap.h"

#include <type_traits>

namespace {

// Constant-initialised and never destroyed, so static constructors and destructors of any
// translation unit can use it.
constinit elHeapArena g_heapArena{kHeapArenaBytes};
static_assert(std::is_trivially_destructible_v<elHeapArena>);

}  // namespace

bool heapReserve() { return g_heapArena.reserve(); }

void* heapAlloc(size_t size) { return g_heapArena.allocate(size); }

void heapFree(void* block) { g_heapArena.free(block); }

void* heapRealloc(void* block, size_t size) { return g_heapArena.reallocate(block, size); }

void* heapAllocAligned(size_t size, size_t alignment) {
    return g_heapArena.allocateAligned(size, alignment);
}

elHeapStatistics heapStatistics() { return g_heapArena.statistics(); }
