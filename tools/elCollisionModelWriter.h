#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/elVec3.h"

// Writes collision model files (".hzc") from a triangle list: the vertices, 16-bit triangles,
// optional per-vertex colours (0xRRGGBBAA) and per-triangle surface ids, and a uniform grid
// over the model's bounds that lists, per cell, every triangle whose bounds touch the cell.
class elCollisionModelWriter {
public:
    std::vector<elVec3> vertices;
    std::vector<std::array<uint16_t, 3>> triangles;
    std::vector<uint32_t> colours;    // empty, or one per vertex
    std::vector<int16_t> surfaceIds;  // empty (none written), or one per triangle

    bool withGrid = true;   // false writes an empty grid section
    float cellSize = 4.0f;  // wanted cell edge, in model units
    int32_t maxCellsPerAxis = 64;

    // Adds a triangle with three new vertices; false when the vertices would not fit.
    bool addTriangle(const elVec3& a, const elVec3& b, const elVec3& c);

    // The file image; empty when the model cannot be written: more than 65535 vertices or
    // 65534 triangles, a vertex index out of range, a vertex that is not finite, colours or ids
    // of the wrong count, a cell size that is not positive, or a grid larger than the engine
    // reads (65536 cells on an axis, 2^24 cells in all).
    std::vector<uint8_t> write() const;
};
