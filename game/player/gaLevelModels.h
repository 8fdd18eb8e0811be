#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/scene/elVisual3d.h"

class gaLevelObject;
class gaLevelWorld;
class gaShip;

// The 3D models that show the level in the main view: each sun, planet, plasma and rock with the
// model its level entry names (a sphere or the rock model when it names none the data holds),
// and the ship. Each model follows its object every step and hides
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

    // The model an object is drawn with: its own, lower-cased, when it names one that the data
    // holds; otherwise the fallback, so that an object never goes unseen for want of a model.
    static std::string chooseModel(const gaLevelObject& object, const char* fallback);

    void build(const gaLevelWorld& world);
    void update(const gaLevelWorld& world, const gaShip& ship);
    void release();
    // The model drawn for the world's object at the index (with a belt, for its rock at the
    // index); null when there is none.
    const elVisual3d* visualOf(int32_t object, int32_t rock = -1) const;

private:
    struct Entry {
        int32_t object;  // index in the world's objects; -1 for the ship
        int32_t rock;    // index of a belt's rock, or -1
        elSSP<elVisual3d> visual;
    };
    void add(int32_t object, int32_t rock, const std::string& model);

    std::vector<Entry> entries_;
};
