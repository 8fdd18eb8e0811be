/*
 * Holds one process-wide wsDecalLists. create makes it on demand and leaves it null if allocation
 * fails, destroy deletes it and resets the pointer, and callers check get() for null.
 */
#include "engine/scene/wsDecalLists.h"

#include <new>

void wsDecalLists::create() {
    // A second create keeps the existing instance.
    if (!s_lists) s_lists = new (std::nothrow) wsDecalLists();
}

void wsDecalLists::destroy() {
    delete s_lists;
    s_lists = nullptr;
}

void wsDecalLists::reserve(uint32_t liveRoom, uint32_t candidateRoom, uint32_t indexRoom) {
    live.reserve(liveRoom);
    candidates.reserve(candidateRoom);
    candidateIndices.reserve(indexRoom);
}

void wsDecalLists::releaseMemory() {
    live = vectorfast<wsDecalContext*>();
    candidates = vectorfast<elCollisionTriangleWithNormal>();
    candidateIndices = vectorfast<uint32_t>();
}

void wsDecalLists::remove(wsDecalContext* context) {
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i] != context) continue;
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}
