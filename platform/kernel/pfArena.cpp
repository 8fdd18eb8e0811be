/*
 * Reserves anonymous private read-write memory without swap reservation, returning null instead of
 * MAP_FAILED.
 */
#include "platform/kernel/pfArena.h"

#include <sys/mman.h>

void* pfReserveArena(size_t bytes) {
    void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return region == MAP_FAILED ? nullptr : region;
}
