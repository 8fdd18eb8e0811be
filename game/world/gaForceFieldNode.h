#pragma once

#include <cstdint>
#include <vector>

#include "game/world/gaLevelObject.h"

// One end of a force field: a static object with an id and the ids of the nodes it links to.
// The world makes a beam (gaEnergyLink) for each link when the level loads.
class gaForceFieldNode : public gaLevelObject {
public:
    // Bad values are reported through the reader.
    gaForceFieldNode(const elScriptValue& entry, gaLevelReader& reader, int32_t worldIndex);

    bool isPlanet() const override { return false; }
    bool canBeCaptured() const override { return false; }
    bool isStatic() const override { return true; }
    float getEnergy() const override { return 0.0f; }

    std::vector<int32_t> targets;
    int32_t nodeId = 0;
    // Its beams also throw back plasma, and add speed to what they throw back.
    bool reboundAll = false;
};
