#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elMatrix34.h"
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

    // The ship's models are drawn this many units long.
    static constexpr float kShipLength = 1.2f;
    // The pose of a ship or station model for an object's orientation: the models lie in their
    // xy plane, nose or front along +y, while an object looks along its z row.
    static elMatrix34 modelPose(const elMatrix34& facing);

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
