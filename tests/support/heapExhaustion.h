#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/elHeap.h"
#include "engine/core/elSSP.h"

// Takes every block the engine's heap arena has left while it lives, so that a pooled allocation
// beyond its pool's chunk fails as it does when the game's heap is full. Only for programs whose
// global allocation operators do not use the arena (the test programs): their own containers go
// on working.
class HeapExhaustion {
public:
    HeapExhaustion() {
        for (size_t size = size_t{64} << 20; size >= 8; size /= 2) {
            while (void* block = heapAlloc(size)) blocks_.push_back(block);
        }
    }
    ~HeapExhaustion() {
        for (void* block : blocks_) heapFree(block);
    }
    HeapExhaustion(const HeapExhaustion&) = delete;
    HeapExhaustion& operator=(const HeapExhaustion&) = delete;

    // Takes the free blocks of T's pool too, holding them until the exhaustion ends.
    template <class T>
    void drainPool() {
        while (T* object = new T()) held_.push_back(elSSP<elSSPBase>(object));
    }

private:
    std::vector<elSSP<elSSPBase>> held_;
    std::vector<void*> blocks_;
};
