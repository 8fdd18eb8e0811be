#pragma once

#include <cstdint>

// The block pools warmed at start-up, in a fixed order: the graphics device's game-side start
// takes one block from each and gives it straight back, so that every pool takes its chunk then
// instead of in the middle of a level. A pooled class enters its pool under its place in the
// order (1 to kPlaces) with an elBlockPoolWarmEntry in its own source file. The list is
// constant-initialised, so entries made by static constructors in any order all count.
class elBlockPoolWarmList {
public:
    static constexpr uint32_t kPlaces = 22;
    using Warm = void (*)();

    // False for a place out of range or already taken.
    static bool add(uint32_t place, Warm warm);
    // Warms every entered pool in place order; only the first call does anything.
    static void warmAll();

private:
    static inline constinit Warm s_entries[kPlaces] = {};
    static inline constinit bool s_warmed = false;
};

// Enters a pool when the program starts: `const elBlockPoolWarmEntry kWarm{4, &elVisual3d::warm};`
struct elBlockPoolWarmEntry {
    elBlockPoolWarmEntry(uint32_t place, elBlockPoolWarmList::Warm warm) {
        elBlockPoolWarmList::add(place, warm);
    }
};
