/*
 * Serializes a triangle list into a collision image: a header of five 16-bit values, the vertex
 * positions, triangle indices and colours, then a uniform grid whose table gives each cell the
 * start of a run of triangle indices in one shared list, each run ending in 0xFFFF, and last the
 * surface ids. addTriangle collects geometry; write checks every input before producing bytes and
 * returns an empty vector on any failure. layoutGrid fits the grid to the vertex bounds, and
 * cellRange maps each triangle's bounding box to the cells it touches.
 */
#include "tools/elCollisionModelWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint16_t kMagic = 278;
// Ends each triangle run in the list and marks an empty cell in the table.
constexpr uint16_t kRunEnd = 0xFFFF;
constexpr size_t kMaxCount = 0xFFFF;
// The largest grids the engine reads.
constexpr int32_t kMaxAxisCells = 65536;
constexpr size_t kMaxCells = size_t{1} << 24;

template <class T>
void put(std::vector<uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// The defaults describe a single unit cell at the origin, used as they are when there are no
// vertices.
struct GridLayout {
    int32_t counts[3] = {1, 1, 1};
    float origin[3] = {0.0f, 0.0f, 0.0f};
    float extent[3] = {1.0f, 1.0f, 1.0f};
    bool usable = true;  // false when the bounds are not finite or an axis is flat
};

// The model's bounds with a margin of a hundredth of a cell, so that no triangle lies on the
// grid's outer faces and no axis is flat.
GridLayout layoutGrid(const std::vector<elVec3>& vertices, float cellSize, int32_t maxCells) {
    GridLayout grid;
    if (vertices.empty()) return grid;
    const float margin = cellSize * 0.01f;
    for (int axis = 0; axis < 3; ++axis) {
        float low = vertices[0][axis];
        float high = low;
        for (const elVec3& v : vertices) {
            low = std::min(low, v[axis]);
            high = std::max(high, v[axis]);
        }
        grid.origin[axis] = low - margin;
        grid.extent[axis] = (high - low) + 2.0f * margin;
        grid.usable = grid.usable && std::isfinite(grid.origin[axis]) &&
                      std::isfinite(grid.extent[axis]) && grid.extent[axis] > 0.0f;
        // Bounds 0 to 10 with cell size 4 give extent 10.08 and ceil(2.52) = 3 cells; under the
        // cap, cells grow beyond cellSize, since cellRange divides the extent by the count.
        const float wanted = std::ceil(grid.extent[axis] / cellSize);
        grid.counts[axis] =
            static_cast<int32_t>(std::clamp(wanted, 1.0f, static_cast<float>(maxCells)));
    }
    return grid;
}

// The range of cells that [low, high] touches on one axis, widened by a little so that a
// triangle lying on a cell face is listed on both sides.
void cellRange(const GridLayout& grid, int axis, float low, float high, int32_t& first,
               int32_t& last) {
    const float scale = static_cast<float>(grid.counts[axis]) / grid.extent[axis];
    const float slack = 1e-3f;
    // The slack is a thousandth of a cell: a bound exactly on the face between cells 0 and 1 maps
    // to 1.0 and spans floor(0.999) = 0 to floor(1.001) = 1.
    first = static_cast<int32_t>(std::floor((low - grid.origin[axis]) * scale - slack));
    last = static_cast<int32_t>(std::floor((high - grid.origin[axis]) * scale + slack));
    first = std::clamp(first, 0, grid.counts[axis] - 1);
    last = std::clamp(last, 0, grid.counts[axis] - 1);
}

}  // namespace

bool elCollisionModelWriter::addTriangle(const elVec3& a, const elVec3& b, const elVec3& c) {
    // Keeps at most 65535 vertices and 65534 triangles, the limits write enforces.
    if (vertices.size() + 3 > kMaxCount || triangles.size() + 1 > kMaxCount - 1) return false;
    const auto first = static_cast<uint16_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    triangles.push_back(
        {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
    return true;
}

std::vector<uint8_t> elCollisionModelWriter::write() const {
    // A triangle index of 0xFFFF would read as the end of a cell's run.
    if (vertices.size() > kMaxCount || triangles.size() >= kMaxCount) return {};
    if (!colours.empty() && colours.size() != vertices.size()) return {};
    if (!surfaceIds.empty() && surfaceIds.size() != triangles.size()) return {};
    // The negated test also rejects a NaN cell size.
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) return {};
    // Indices are checked before the grid loop reads vertices through them.
    for (const auto& triangle : triangles) {
        for (uint16_t index : triangle) {
            if (index >= vertices.size()) return {};
        }
    }
    for (const elVec3& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return {};
    }

    std::vector<uint8_t> out;
    put(out, kMagic);
    put(out, static_cast<uint16_t>(vertices.size()));
    put(out, static_cast<uint16_t>(triangles.size()));
    put(out, uint16_t{0});
    put(out, static_cast<uint16_t>(colours.size()));
    for (const elVec3& v : vertices) {
        put(out, v.x);
        put(out, v.y);
        put(out, v.z);
    }
    for (const auto& triangle : triangles) {
        for (uint16_t index : triangle) put(out, index);
    }
    for (uint32_t colour : colours) put(out, colour);

    // The layout is computed and written even when no grid is wanted.
    GridLayout grid = layoutGrid(vertices, cellSize, std::clamp(maxCellsPerAxis, 1, kMaxAxisCells));
    const size_t cells = static_cast<size_t>(grid.counts[0]) * grid.counts[1] * grid.counts[2];
    if (withGrid && (!grid.usable || cells > kMaxCells)) return {};
    std::vector<uint32_t> table;
    std::vector<uint16_t> lists;
    if (withGrid && !vertices.empty()) {
        const int32_t nx = grid.counts[0];
        const int32_t ny = grid.counts[1];
        std::vector<std::vector<uint16_t>> cellTriangles(cells);
        for (size_t t = 0; t < triangles.size(); ++t) {
            int32_t first[3];
            int32_t last[3];
            for (int axis = 0; axis < 3; ++axis) {
                float low = vertices[triangles[t][0]][axis];
                float high = low;
                for (uint16_t index : triangles[t]) {
                    low = std::min(low, vertices[index][axis]);
                    high = std::max(high, vertices[index][axis]);
                }
                cellRange(grid, axis, low, high, first[axis], last[axis]);
            }
            for (int32_t z = first[2]; z <= last[2]; ++z) {
                for (int32_t y = first[1]; y <= last[1]; ++y) {
                    for (int32_t x = first[0]; x <= last[0]; ++x) {
                        // x runs fastest: with nx 3 and ny 2, cell (1, 1, 1) is 1 + (1 + 2) x 3 =
                        // 10.
                        cellTriangles[static_cast<size_t>(x + (y + z * ny) * nx)].push_back(
                            static_cast<uint16_t>(t));
                    }
                }
            }
        }
        for (const std::vector<uint16_t>& run : cellTriangles) {
            if (run.empty()) {
                table.push_back(kRunEnd);  // an empty cell
                continue;
            }
            // A run may not start at 0xFFFF, which marks an empty cell: an empty run fills it.
            if (lists.size() == kRunEnd) lists.push_back(kRunEnd);
            // Starts are 32-bit, so the list may outgrow 16 bits. Example: cells {}, {4, 7}, {7}
            // give the table 0xFFFF, 0, 3 and the list 4, 7, 0xFFFF, 7, 0xFFFF.
            table.push_back(static_cast<uint32_t>(lists.size()));
            lists.insert(lists.end(), run.begin(), run.end());
            lists.push_back(kRunEnd);
        }
    }
    put(out, static_cast<uint32_t>(table.size()));
    for (uint32_t start : table) put(out, start);
    for (int32_t count : grid.counts) put(out, count);
    for (float value : grid.origin) put(out, value);
    for (float value : grid.extent) put(out, value);
    put(out, static_cast<uint32_t>(lists.size()));
    for (uint16_t index : lists) put(out, index);
    // Surface ids carry no count of their own: there is one per triangle, or none.
    for (int16_t id : surfaceIds) put(out, id);
    return out;
}
