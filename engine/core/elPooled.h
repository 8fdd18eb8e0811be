#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/elBlockPool.h"

// Gives a class its own block pool: `class elVisual3d : public elPooled<elVisual3d, 6144>`.
// Objects of exactly that class come from the pool; a derived class of another size inherits
// the operators and is served by the heap through the same pool. The operators are noexcept, so
// a failed allocation yields null and skips the constructor; `new (std::nothrow)` works as well.
// Release through a base pointer needs a virtual destructor so that the size is the object's own.
// A pooled class derived from another pooled class names its own operators with using-declarations.
template <class T, uint32_t Capacity>
class elPooled {
public:
    static void* operator new(size_t size) noexcept { return s_pool.allocate(size, elementSize()); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept {
        return s_pool.allocate(size, elementSize());
    }
    static void operator delete(void* block, size_t size) noexcept {
        s_pool.free(block, size, elementSize());
    }
    // Used only when a constructor run through `new (std::nothrow)` throws.
    static void operator delete(void* block, const std::nothrow_t&) noexcept {
        s_pool.free(block, s_pool.holds(block) ? elementSize() : 0, elementSize());
    }

    static elBlockPool& pool() { return s_pool; }
    // Takes one block and gives it back: the pool takes its chunk now.
    static void warm() { operator delete(operator new(elementSize()), elementSize()); }

private:
    static constexpr uint32_t elementSize() { return static_cast<uint32_t>(sizeof(T)); }

    static inline constinit elBlockPool s_pool{Capacity};
};
