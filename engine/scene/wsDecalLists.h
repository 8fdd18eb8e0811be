#pragma once

#include <cstdint>

#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionTriangle.h"

class wsDecalContext;

// The graphics device's decal bookkeeping: every live decal context in creation order, and the
// scratch arrays the render thread's triangle gathering fills, one decal at a time.
class wsDecalLists {
public:
    static void create();
    static void destroy();
    static wsDecalLists* get() { return s_lists; }

    // Level set-up: room for the level's decals and their candidates.
    void reserve(uint32_t live, uint32_t candidates, uint32_t indices);
    // Empties the three arrays and frees their storage.
    void releaseMemory();
    // The first occurrence of the context leaves the live list; the order of the rest is kept.
    void remove(wsDecalContext* context);

    vectorfast<wsDecalContext*> live;
    vectorfast<elCollisionTriangleWithNormal> candidates;
    vectorfast<uint32_t> candidateIndices;

private:
    static inline wsDecalLists* s_lists = nullptr;
};
