#pragma once

#include <cstddef>

#include "engine/core/elHeapArena.h"

// The process heap: one 512 MiB arena behind the global allocation operators of the game build
// and the engine's own allocations. Usable from the first static constructor on; the region is
// reserved on first use.

inline constexpr size_t kHeapArenaBytes = 536870912;

// Reserves the region now; true when it exists.
bool heapReserve();
void* heapAlloc(size_t size);
void heapFree(void* block);
void* heapRealloc(void* block, size_t size);
void* heapAllocAligned(size_t size, size_t alignment);
elHeapStatistics heapStatistics();
