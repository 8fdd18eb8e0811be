#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/elVec3.h"

// A collision model file laid out field by field, for tests that need a grid of their own.
struct RawCollisionModel {
    std::vector<elVec3> vertices;
    std::vector<std::array<uint16_t, 3>> triangles;
    std::vector<uint32_t> colours;
    bool withGrid = true;
    std::vector<uint32_t> cellTable;
    int32_t counts[3] = {1, 1, 1};
    elVec3 origin;
    elVec3 extent{1.0f, 1.0f, 1.0f};
    std::vector<uint16_t> cellLists;
    std::vector<int16_t> surfaceIds;

    std::vector<uint8_t> bytes() const;
};

// A row of cells along x, one unit wide each, where cell i lists triangle i only; triangle i is
// a small upward-facing triangle at the centre of its cell.
RawCollisionModel cellRow(int cells);

// A random triangle soup in [0, size]^3 written by the collision model writer.
std::vector<uint8_t> randomSoup(int triangles, float size, unsigned seed, float cellSize);
