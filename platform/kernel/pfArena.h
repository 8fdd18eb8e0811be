#pragma once

#include <cstddef>

// Reserves a private read-write region of the given size. Pages are committed by the kernel
// on first touch, so a large arena costs nothing until it is used. Null on failure.
void* pfReserveArena(size_t bytes);
