#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual3d.h"

class gaLevelWorld;
class gaShip;

// The 3D models that show the level in the main view: a sphere for each sun, planet and plasma,
// the station and rock models, and the ship. Each model follows its object every step and hides
// while the object is inactive. Objects are found again by their index in the world's lists each
// step, so that a world refilled by another level never leaves a model on a freed object.
class gaLevelModels {
public:
    gaLevelModels() = default;
    ~gaLevelModels() { release(); }
    gaLevelModels(const gaLevelModels&) = delete;
    gaLevelModels& operator=(const gaLevelModels&) = delete;

    void build(const gaLevelWorld& world);
    void update(const gaLevelWorld& world, const gaShip& ship);
    void release();

private:
    struct Entry {
        int32_t object;  // index in the world's objects; -1 for the ship
        int32_t rock;    // index of a belt's rock, or -1
        elSSP<elVisual3d> visual;
    };
    void add(int32_t object, int32_t rock, const char* model);

    std::vector<Entry> entries_;
};
