// The game's global allocation operators: every one of them ends in the heap arena. Sanitizer
// builds leave them out, so the sanitizers see every allocation.

#include <cstddef>
#include <new>

#include "engine/core/elHeap.h"

namespace {

// The throwing forms: the arena never grows, but a new-handler may still free memory.
template <class Allocate>
void* allocateOrThrow(Allocate allocate) {
    // Loops until an allocation succeeds. Each failure runs the installed new-handler, which may
    // free memory or throw, and bad_alloc is thrown only when no handler is installed.
    for (;;) {
        if (void* block = allocate()) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* plain(size_t size) {
    // The lambda wraps the arena call so that allocateOrThrow can repeat it after each new-handler
    // run.
    return allocateOrThrow([size] { return heapAlloc(size); });
}

void* aligned(size_t size, std::align_val_t alignment) {
    return allocateOrThrow(
        [size, alignment] { return heapAllocAligned(size, static_cast<size_t>(alignment)); });
}

}  // namespace

// Single-object and array forms share one path, and the arena sees only the byte count.
void* operator new(size_t size) { return plain(size); }
void* operator new[](size_t size) { return plain(size); }
void* operator new(size_t size, std::align_val_t alignment) { return aligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return aligned(size, alignment); }

// The nothrow forms return the arena's result directly, null included, without running the
// new-handler.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return heapAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return heapAlloc(size); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return heapAllocAligned(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return heapAllocAligned(size, static_cast<size_t>(alignment));
}

// Every delete form hands only the block to heapFree; the size and alignment arguments are
// ignored, so aligned and plain blocks are released the same way.
void operator delete(void* block) noexcept { heapFree(block); }
void operator delete[](void* block) noexcept { heapFree(block); }
void operator delete(void* block, size_t) noexcept { heapFree(block); }
void operator delete[](void* block, size_t) noexcept { heapFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { heapFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { heapFree(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { heapFree(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { heapFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { heapFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { heapFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    heapFree(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    heapFree(block);
}
