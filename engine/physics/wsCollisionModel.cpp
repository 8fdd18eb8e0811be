/*
 * Parses a collision model file image into vertices, 16-bit triangles, optional per-vertex
 * colours, per-triangle normals and surface ids, and a uniform grid whose cell table points at
 * runs of triangle indices in one shared list. It then answers candidate-triangle queries from
 * that grid. loadFromMemory rebuilds all state after clear(), and every query reads that state.
 * Box and sphere queries remove duplicates with a visited-bit array that the caller picks. Segment
 * queries clip the segment to the grid, walk the cells it crosses, and remove duplicates by
 * searching the scratch output list. The debug draw reuses the sphere query and the touched flags.
 */
#include "engine/physics/wsCollisionModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/elVec4.h"
#include "engine/graphics/elDrawPrim.h"
#include "engine/physics/elCollisionScratch.h"
#include "engine/physics/elReadWholeFile.h"

namespace {

constexpr uint16_t kMagic = 278;
// Five 16-bit header words: the magic, the vertex count, the triangle count, a word not read here,
// and the colour count.
constexpr size_t kHeaderBytes = 10;
// Ends a cell's run of triangle indices; as a cell's start it marks an empty cell.
constexpr uint16_t kRunEnd = 0xFFFF;
// A next-boundary distance that no segment reaches, for axes the segment does not move along.
constexpr float kNeverReached = 2147483648.0f;
// Walks go a little past the segment's end, so that an end on a boundary still counts.
constexpr float kWalkSlack = 0.001f;
// The debug draw shows triangles within this many units of its centre, and grid corners within
// kDebugGridRange of it; filled triangles are lifted by kDebugLift along their normal so they do
// not hide the edges.
constexpr float kDebugRadius = 40.0f;
constexpr float kDebugGridRange = 150.0f;
constexpr float kDebugLift = 0.01f;
// Limits of a grid: beyond them a segment walk would lose precision in 32-bit floats.
constexpr int32_t kMaxCellsPerAxis = 65536;
// That is 16777216 cells in all.
constexpr uint32_t kMaxCells = 1u << 24;

// The file bytes are copied straight into arrays of these types, so their sizes must match the
// file layout exactly.
static_assert(sizeof(elVec3) == 12 && sizeof(elTriangleIndices) == 6);

// Colours of surface ids 0 to 14 in the debug draw; other ids use the last.
constexpr float kSurfacePalette[15][3] = {
    {0.55f, 0.55f, 0.55f}, {0.65f, 0.65f, 0.35f}, {0.65f, 0.45f, 0.25f}, {0.75f, 0.0f, 0.75f},
    {0.35f, 0.75f, 0.35f}, {0.0f, 0.75f, 0.0f},   {0.75f, 0.0f, 0.0f},   {0.0f, 0.0f, 0.75f},
    {0.35f, 0.35f, 0.75f}, {0.75f, 0.55f, 0.55f}, {0.55f, 0.15f, 0.55f}, {0.75f, 0.55f, 0.35f},
    {0.75f, 0.75f, 0.65f}, {0.7f, 0.7f, 0.99f},   {0.99f, 0.0f, 0.99f},
};

// Bounds-checked little-endian reads over a file image.
class ByteReader {
public:
    // at_ is the read cursor into data_, which must stay alive while the reader is used.
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - at_; }

    // Copies and advances only when every byte fits, so a failed read leaves the cursor unchanged.
    // A zero-byte read succeeds without calling memcpy, because out may then be the null data
    // pointer of an empty array.
    bool read(void* out, size_t bytes) {
        if (bytes > remaining()) return false;
        if (bytes == 0) return true;
        std::memcpy(out, data_ + at_, bytes);
        at_ += bytes;
        return true;
    }

    // Reads a value as its raw bytes; for example, a uint32_t takes four bytes.
    template <class T>
    bool read(T& value) {
        return read(&value, sizeof(T));
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

bool isFinite(const elVec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The top byte is red and the lowest is alpha; for example, 0xFF000080 gives (1, 0, 0, 0.502).
elVec4 unpackColour(uint32_t packed) {
    return elVec4(static_cast<float>((packed >> 24) & 0xFF) / 255.0f,
                  static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(packed & 0xFF) / 255.0f);
}

// Negative ids and ids above 14 both take entry 14.
elVec4 paletteColour(int32_t surfaceId) {
    const float* rgb = kSurfacePalette[(surfaceId >= 0 && surfaceId <= 14) ? surfaceId : 14];
    return elVec4(rgb[0], rgb[1], rgb[2], 1.0f);
}

elVec3 transformed(const elVec3& point, const elMatrix34& transform) {
    elVec3 p = point;
    elMatrix34::transformPoint(p, transform);
    return p;
}

elVec3 componentProduct(const elVec3& a, const elVec3& b) {
    return elVec3(a.x * b.x, a.y * b.y, a.z * b.z);
}

}  // namespace

// Returns null only when allocation fails. When the load fails, it still returns the empty,
// unloaded model.
elSSP<wsCollisionModel> wsCollisionModel::create(const elModelResource& name) {
    elSSP<wsCollisionModel> model = new (std::nothrow) wsCollisionModel();
    if (model) {
        model->name = name;
        model->load(name.getString());
        model->pending = 0;
    }
    return model;
}

// Hands each slot index, from 0 up to the slot count, to purgeEntry.
void purgeCollisionModels() {
    wsCollisionModelCache& cache = wsCollisionModelCache::instance();
    for (size_t slot = 0; slot < cache.slotCount(); ++slot) {
        cache.purgeEntry(static_cast<int32_t>(slot));
    }
}

// For example, "rock" reads "graphics/rock.hzc". A failed read leaves the model empty; otherwise
// loadFromMemory decides.
bool wsCollisionModel::load(const char* name) {
    const std::string path = std::string("graphics/") + name + ".hzc";
    vectorfast<uint8_t> bytes;
    if (!readWholeFile(path.c_str(), bytes)) {
        clear();
        return false;
    }
    return loadFromMemory(bytes.data(), bytes.size());
}

// Resets every array, the vertex count and the visited length, and restores the default Grid.
// Because cellTable_ is reset, hasGrid() reads false until a grid is parsed again.
void wsCollisionModel::clear() {
    loaded = 0;
    vertexCount_ = 0;
    vertices_.reset();
    touched_ = vectorfast<uint8_t>();
    triangles_ = vectorfast<elTriangleIndices>();
    colours_ = vectorfast<uint32_t>();
    surfaceIds_.reset();
    grid_ = Grid();
    cellLists_ = vectorfast<uint16_t>();
    cellTable_.reset();
    visited_[0].reset();
    visited_[1].reset();
    visitedLength_ = 0;
    rawNormals_ = vectorfast<elVec3>();
    unitNormals_.reset();
}

// Every count and offset is checked against the file. Sections end the file whole: the grid and
// the surface ids may be missing, but a section cut short, a triangle naming a missing vertex or
// a grid whose cells or runs point outside their arrays make the file malformed.
bool wsCollisionModel::loadFromMemory(const uint8_t* data, size_t size) {
    // Starts from nothing so that a refused file never leaves parts of an earlier model behind.
    clear();
    ByteReader reader(data, size);
    uint16_t header[5];
    if (!reader.read(header, kHeaderBytes) || header[0] != kMagic) return false;
    const size_t vertices = header[1];
    const size_t triangles = header[2];
    const size_t colourCount = header[4];
    // The counts come from the file: sections they do not fit in are refused before anything is
    // allocated for them.
    if (vertices * 12 + triangles * sizeof(elTriangleIndices) + colourCount * 4 >
        reader.remaining()) {
        return false;
    }

    // One visited bit per triangle, rounded to a multiple of 32 bytes with room to spare. For
    // example, 100 triangles give (12 + 65) & ~31 = 64 bytes, while at least 13 are needed; no
    // triangles still give 64.
    visitedLength_ = (triangles / 8 + 65) & ~size_t{31};
    if (!vertices_.allocate(vertices) || !reader.read(vertices_.data(), vertices * 12) ||
        !visited_[0].allocate(visitedLength_) || !visited_[1].allocate(visitedLength_) ||
        !unitNormals_.allocate(triangles)) {
        clear();
        return false;
    }
    // Set only once the vertices are in place.
    vertexCount_ = static_cast<int32_t>(vertices);
    triangles_.resize(triangles);
    if (!reader.read(triangles_.data(), triangles * sizeof(elTriangleIndices))) {
        clear();
        return false;
    }
    // Each index must name an existing vertex, so that corners() and the colour lookups can index
    // without checks.
    for (const elTriangleIndices& triangle : triangles_) {
        for (uint16_t index : triangle.v) {
            if (index >= vertices) {
                clear();
                return false;
            }
        }
    }
    // Colours are per vertex; a list of another length is not used.
    vectorfast<uint32_t> colours(colourCount);
    // The colours are read even when they go unused, so that the reader lands on the grid section.
    if (!reader.read(colours.data(), colourCount * 4)) {
        clear();
        return false;
    }
    if (colourCount == vertices) colours_ = std::move(colours);

    // The raw normal is cross(b - a, c - a), whose length is twice the triangle's area. For
    // example, a = (0,0,0), b = (1,0,0), c = (0,1,0) give (0,0,1).
    rawNormals_.reserve(triangles);
    for (uint32_t t = 0; t < triangles; ++t) {
        elVec3 a;
        elVec3 b;
        elVec3 c;
        corners(t, a, b, c);
        elVec3 raw;
        raw.cross(b - a, c - a);
        rawNormals_.push_back(raw);
        unitNormals_[t] = raw.normalisedSafe();
    }

    // Any bytes left after the colours start the grid section: a u32 cell count, that many u32
    // cell starts, three int32 counts, a float origin, a float extent, a u32 list size, and then
    // the u16 list.
    if (reader.remaining() > 0) {
        uint32_t cells = 0;
        int32_t counts[3];
        float origin[3];
        float extent[3];
        uint32_t listSize = 0;
        // Sizes are checked against the file before anything is allocated for them.
        if (!reader.read(cells) || size_t{cells} * 4 > reader.remaining() ||
            !cellTable_.allocate(cells) || !reader.read(cellTable_.data(), size_t{cells} * 4) ||
            !reader.read(counts, 12) || !reader.read(origin, 12) || !reader.read(extent, 12) ||
            !reader.read(listSize) || size_t{listSize} * 2 > reader.remaining()) {
            clear();
            return false;
        }
        cellLists_.resize(listSize);
        if (!reader.read(cellLists_.data(), size_t{listSize} * 2)) {
            clear();
            return false;
        }
        // A zero cell count means the file has no grid.
        if (cells > 0) {
            grid_.nx = counts[0];
            grid_.ny = counts[1];
            grid_.nz = counts[2];
            grid_.origin = elVec3(origin[0], origin[1], origin[2]);
            grid_.extent = elVec3(extent[0], extent[1], extent[2]);
            for (int axis = 0; axis < 3; ++axis) {
                const float n = static_cast<float>(counts[axis]);
                // For example, extent 200 with 100 cells gives 0.5 cells per unit and a cell size
                // of 2. Division by a zero or negative extent is caught by the checks below.
                grid_.cellsPerUnit[axis] = n / extent[axis];
                grid_.cellSize[axis] = extent[axis] / n;
            }
            // The counts are widened to 64 bits because three counts of up to 65536 can multiply
            // to 2^48.
            bool countsMatch = cells <= kMaxCells;
            for (int32_t count : counts) {
                countsMatch = countsMatch && count > 0 && count <= kMaxCellsPerAxis;
            }
            countsMatch =
                countsMatch && int64_t{counts[0]} * counts[1] * counts[2] == int64_t{cells};
            bool valid = countsMatch && isFinite(grid_.origin) && extent[0] > 0.0f &&
                         extent[1] > 0.0f && extent[2] > 0.0f && isFinite(grid_.extent) &&
                         isFinite(grid_.cellsPerUnit) && isFinite(grid_.cellSize);
            // Each cell start is either an empty marker or an index inside the lists.
            for (uint32_t i = 0; valid && i < cells; ++i) {
                valid = cellTable_[i] == kRunEnd || cellTable_[i] < listSize;
            }
            // Every run ends inside the lists when the lists end with a terminator.
            valid = valid && (listSize == 0 || cellLists_[listSize - 1] == kRunEnd);
            // Each list entry is either a terminator or an existing triangle, so every run read by
            // the queries names valid triangles.
            for (uint32_t i = 0; valid && i < listSize; ++i) {
                valid = cellLists_[i] == kRunEnd || cellLists_[i] < triangles;
            }
            if (!valid) {
                clear();
                return false;
            }
        } else {
            // With no cells, hasGrid() stays false and every query returns all triangles.
            cellTable_.reset();
        }
    }

    // Surface ids are read only when at least two bytes per triangle remain; otherwise they stay
    // null and surfaceIdOf gives 0. Bytes after them are ignored.
    if (reader.remaining() >= triangles * 2) {
        if (!surfaceIds_.allocate(triangles) || !reader.read(surfaceIds_.data(), triangles * 2)) {
            clear();
            return false;
        }
    }
    // Set only after every section has passed, so isLoaded() never reports a partly parsed model.
    loaded = 1;
    return true;
}

// Nothing checks triangle here; it must be below triangleCount().
void wsCollisionModel::corners(uint32_t triangle, elVec3& a, elVec3& b, elVec3& c) const {
    const elTriangleIndices& t = triangles_[triangle];
    a = vertices_[t.v[0]];
    b = vertices_[t.v[1]];
    c = vertices_[t.v[2]];
}

// Appends 0 to count - 1 without clearing the list first.
void wsCollisionModel::queryAll(vectorfast<uint32_t>& list) const {
    for (uint32_t t = 0; t < triangles_.size(); ++t) list.push_back(t);
}

// Clamps a grid coordinate to a cell index. Negatives and NaN fail the test and give 0. For
// example, with count 100: 42.7 gives 42, -3 gives 0 and 250 gives 99.
int32_t wsCollisionModel::cellIndexOf(float gridCoordinate, int32_t count) const {
    if (!(gridCoordinate > 0.0f)) return 0;
    if (gridCoordinate >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int32_t>(gridCoordinate);
}

// The box is clamped to the grid, so a box lying wholly outside still yields the triangles of the
// nearest edge cells.
void wsCollisionModel::queryBox(const elVec3& minimum, const elVec3& maximum,
                                vectorfast<uint32_t>& list, elVisitedBits bits) {
    if (!hasGrid()) {
        queryAll(list);
        return;
    }
    const int32_t n[3] = {grid_.nx, grid_.ny, grid_.nz};
    int32_t low[3];
    int32_t high[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float scale = grid_.cellsPerUnit[axis];
        low[axis] = cellIndexOf((minimum[axis] - grid_.origin[axis]) * scale, n[axis]);
        high[axis] = cellIndexOf((maximum[axis] - grid_.origin[axis]) * scale, n[axis]);
    }
    // Clearing the visited array on every call means two queries on the same bits cannot run
    // interleaved.
    uint8_t* visited = visited_[static_cast<int>(bits)].data();
    std::memset(visited, 0, visitedLength_);
    for (int32_t y = low[1]; y <= high[1]; ++y) {
        for (int32_t x = low[0]; x <= high[0]; ++x) {
            for (int32_t z = low[2]; z <= high[2]; ++z) {
                // For example, with nx 100 and ny 1, cell (3, 0, 2) has index 3 + (0 + 2 * 1) *
                // 100 = 203.
                const uint32_t start = cellTable_[static_cast<size_t>(x + (y + z * n[1]) * n[0])];
                if (start == kRunEnd) continue;
                for (size_t at = start; cellLists_[at] != kRunEnd; ++at) {
                    const uint16_t t = cellLists_[at];
                    // Triangle t owns bit t & 7 of byte t >> 3; for example, triangle 19 is bit 3
                    // of byte 2.
                    const uint8_t bit = static_cast<uint8_t>(1u << (t & 7));
                    if ((visited[t >> 3] & bit) != 0) continue;
                    visited[t >> 3] |= bit;
                    list.push_back(t);
                }
            }
        }
    }
}

// Queries the sphere's bounding box, so the result can include triangles that lie only in the
// box's corners.
void wsCollisionModel::querySphere(const elVec3& centre, float radius, vectorfast<uint32_t>& list,
                                   elVisitedBits bits) {
    const elVec3 reach(radius, radius, radius);
    queryBox(centre - reach, centre + reach, list, bits);
}

// The scratch list is not cleared here. currentOutput_ tells visitCell where to append. A
// non-finite ray returns with the list untouched.
void wsCollisionModel::querySegment(const elCollisionRay& ray) {
    vectorfast<uint32_t>& output = collisionTriangleScratch();
    currentOutput_ = &output;
    if (!hasGrid()) {
        queryAll(output);
        return;
    }
    if (!isFinite(ray.origin) || !isFinite(ray.direction) || !std::isfinite(ray.length)) return;

    // The walk runs in grid coordinates, where cells are unit cubes from 0 to n. A segment that
    // reaches outside the grid is first clipped to it: the cells beyond hold nothing, and a walk
    // through them could take practically for ever.
    const elVec3 end = ray.end();
    // The float grid coordinates drive the walk. The double copies below are used only to test
    // whether the segment lies inside the grid and to clip it.
    const elVec3 start = componentProduct(ray.origin - grid_.origin, grid_.cellsPerUnit);
    const elVec3 finish = componentProduct(end - grid_.origin, grid_.cellsPerUnit);
    const double n[3] = {double(grid_.nx), double(grid_.ny), double(grid_.nz)};
    double s[3];
    double e[3];
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        const double scale = grid_.cellsPerUnit[axis];
        const double o = double(ray.origin[axis]) - grid_.origin[axis];
        s[axis] = o * scale;
        e[axis] = (o + double(ray.direction[axis]) * ray.length) * scale;
        inside = inside && s[axis] >= 0.0 && s[axis] <= n[axis] && e[axis] >= 0.0 &&
                 e[axis] <= n[axis] && std::isfinite(start[axis]) && std::isfinite(finish[axis]);
    }
    // Inside means both ends lie within [0, n] on every axis.
    if (inside) {
        walkSegment(start, finish);
        return;
    }
    // Slab clipping: enter and leave are fractions of the segment, from 0 to 1. For example, s.x
    // -10, e.x 10 and n 20 give t0 0.5 and t1 1.5, so x is clipped to run from 0 to 10.
    double enter = 0.0;
    double leave = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double d = e[axis] - s[axis];
        // A segment that does not move along this axis and lies outside its slab crosses no cell.
        if (d == 0.0) {
            if (s[axis] < 0.0 || s[axis] > n[axis]) return;
            continue;
        }
        double t0 = (0.0 - s[axis]) / d;
        double t1 = (n[axis] - s[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // This also returns when enter or leave is NaN.
    if (!(enter <= leave)) return;
    // Rounding can leave the clipped points a little outside (far outside for rays that start
    // absurdly far away, which cannot be placed on the grid more precisely anyway).
    elVec3 clippedStart;
    elVec3 clippedEnd;
    for (int axis = 0; axis < 3; ++axis) {
        const double d = e[axis] - s[axis];
        clippedStart[axis] = static_cast<float>(std::clamp(s[axis] + d * enter, 0.0, n[axis]));
        clippedEnd[axis] = static_cast<float>(std::clamp(s[axis] + d * leave, 0.0, n[axis]));
    }
    walkSegment(clippedStart, clippedEnd);
}

void wsCollisionModel::walkSegment(const elVec3& start, const elVec3& end) {
    const elVec3 delta = end - start;
    float length = delta.length();
    const elVec3 direction = delta.normalisedSafe();
    int32_t cell[3];
    int32_t endCell[3];
    int32_t step[3];
    float next[3];
    float advance[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Cells are floored and kept at least 0; cells at or above n are skipped by visitCell.
        cell[axis] = std::max(0, static_cast<int32_t>(std::floor(start[axis])));
        endCell[axis] = std::max(0, static_cast<int32_t>(std::floor(end[axis])));
        // An axis with zero direction gets step -1, but it never moves because its next boundary
        // is never reached.
        step[axis] = direction[axis] > 0.0f ? 1 : -1;
        if (direction[axis] == 0.0f) {
            next[axis] = kNeverReached;
            advance[axis] = 0.0f;
        } else {
            const float boundary = static_cast<float>(step[axis] > 0 ? cell[axis] + 1 : cell[axis]);
            next[axis] = (boundary - start[axis]) / direction[axis];
            advance[axis] = static_cast<float>(step[axis]) / direction[axis];
        }
    }
    visitCell(cell[0], cell[1], cell[2]);
    length += kWalkSlack;
    for (;;) {
        // The walk stops on reaching the end cell, or when every next boundary lies beyond the
        // segment's slackened length.
        if (cell[0] == endCell[0] && cell[1] == endCell[1] && cell[2] == endCell[2]) break;
        if (next[0] > length && next[1] > length && next[2] > length) break;
        bool move[3] = {false, false, false};
        // The nearest boundary's axis moves. A tie of x with y moves x alone, and a tie of x with
        // z moves z alone.
        if (next[0] <= next[1] && next[0] < next[2]) {
            move[0] = true;
        } else if (next[1] <= next[0] && next[1] < next[2]) {
            move[1] = true;
        } else if (next[2] <= next[0] && next[2] < next[1]) {
            move[2] = true;
        } else {
            // Two or three axes tie for the nearest boundary (y with z, or all three).
            move[1] = true;
            move[2] = true;
            move[0] = next[0] == next[1];
        }
        for (int axis = 0; axis < 3; ++axis) {
            if (!move[axis]) continue;
            cell[axis] += step[axis];
            next[axis] += advance[axis];
        }
        // Stepping below zero leaves the grid, and no later cell can come back.
        if (cell[0] < 0 || cell[1] < 0 || cell[2] < 0) break;
        visitCell(cell[0], cell[1], cell[2]);
    }
}

// Removes duplicates by scanning the whole output list, so triangles already in it before the
// query are not added again. The cost grows with the list's length.
void wsCollisionModel::visitCell(int32_t x, int32_t y, int32_t z) {
    if (x >= grid_.nx || y >= grid_.ny || z >= grid_.nz) return;
    const uint32_t start = cellTable_[static_cast<size_t>(x + (y + z * grid_.ny) * grid_.nx)];
    if (start == kRunEnd) return;
    vectorfast<uint32_t>& output = *currentOutput_;
    for (size_t at = start; cellLists_[at] != kRunEnd; ++at) {
        const uint32_t t = cellLists_[at];
        bool held = false;
        for (uint32_t existing : output) {
            if (existing == t) {
                held = true;
                break;
            }
        }
        if (!held) output.push_back(t);
    }
}

// The touched flags are sized to the triangle count here, so markTouched takes effect only after a
// first draw. The flags are cleared at the end, so each draw shows the triangles marked since the
// previous one. The candidates use the first visited array and the shared scratch list.
void wsCollisionModel::debugDraw(const elMatrix34& transform, const elVec3& centre, bool drawGrid) {
    elDrawPrim* draw = elDrawPrim::getInstance();
    if (draw == nullptr || !isLoaded()) return;
    vectorfast<uint32_t>& candidates = collisionTriangleScratch();
    candidates.clear();
    querySphere(centre, kDebugRadius, candidates, elVisitedBits::first);
    touched_.resize(triangles_.size());

    const elVec4 edgeColour(1.0f, 0.0f, 0.0f, 0.75f);
    draw->setColour(edgeColour);
    for (uint32_t t : candidates) {
        elVec3 p[3];
        corners(t, p[0], p[1], p[2]);
        for (elVec3& corner : p) corner = transformed(corner, transform);
        draw->drawLine(p[0], p[1]);
        draw->drawLine(p[1], p[2]);
        draw->drawLine(p[2], p[0]);
        // The lift uses the model-space unit normal and is added after the transform.
        const elVec3 lift = unitNormals_[t] * kDebugLift;
        for (elVec3& corner : p) corner += lift;
        // Green when the triangle is touched, dark red otherwise.
        draw->setColour(touched_[t] != 0 ? elVec4(0.5f, 0.8f, 0.0f, 0.55f)
                                         : elVec4(0.5f, 0.0f, 0.0f, 0.55f));
        elVec4 colour[3];
        for (int corner = 0; corner < 3; ++corner) {
            // Uses vertex colours when the file had a list matching the vertex count; otherwise
            // all three corners take the palette colour of the triangle's surface id.
            colour[corner] = colours_.empty() ? paletteColour(surfaceIdOf(t))
                                              : unpackColour(colours_[triangles_[t].v[corner]]);
        }
        draw->drawTriangleColoured(p[0], p[1], p[2], colour[0], colour[1], colour[2]);
        draw->setColour(edgeColour);
    }
    if (drawGrid) debugDrawGrid(transform, centre);
    for (uint8_t& flag : touched_) flag = 0;
}

// Draws the lattice corners near centre, three edges from each, and a box for each cell that has
// triangles.
void wsCollisionModel::debugDrawGrid(const elMatrix34& transform, const elVec3& centre) {
    elDrawPrim* draw = elDrawPrim::getInstance();
    if (draw == nullptr || !hasGrid()) return;
    draw->setColour(elVec4(0.1f, 1.0f, 0.1f, 0.5f));
    const elVec3& size = grid_.cellSize;
    int32_t count[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Rounds extent / size to the nearest whole number; for example, (200 - 1) / 2 = 99.5
        // truncates to 99, plus 1 gives 100.
        count[axis] =
            static_cast<int32_t>((grid_.extent[axis] - size[axis] / 2.0f) / size[axis]) + 1;
    }
    const size_t cells = cellTable_.size();
    for (int32_t x = 0; x < count[0]; ++x) {
        for (int32_t y = 0; y < count[1]; ++y) {
            for (int32_t z = 0; z < count[2]; ++z) {
                const elVec3 corner =
                    grid_.origin + componentProduct(elVec3(float(x), float(y), float(z)), size);
                const elVec3 worldCorner = transformed(corner, transform);
                // The transformed corner is compared with centre, so corners beyond 150 units, or
                // at a non-finite distance, are skipped.
                if (!(elVec3::distance(worldCorner, centre) < kDebugGridRange)) continue;
                const size_t index = static_cast<size_t>(x) +
                                     (static_cast<size_t>(y) + static_cast<size_t>(z) * grid_.ny) *
                                         static_cast<size_t>(grid_.nx);
                // The box's rows are the transform's axes scaled by half the cell size, and it is
                // centred on the transformed centre of the cell.
                if (index < cells && cellTable_[index] != kRunEnd) {
                    elMatrix34 box = transform;
                    box.rows[0] *= size.x * 0.5f;
                    box.rows[1] *= size.y * 0.5f;
                    box.rows[2] *= size.z * 0.5f;
                    box.translation() = transformed(corner + size * 0.5f, transform);
                    draw->drawBox(box);
                }
                draw->drawLine(worldCorner, transformed(corner + elVec3(size.x, 0, 0), transform));
                draw->drawLine(worldCorner, transformed(corner + elVec3(0, size.y, 0), transform));
                draw->drawLine(worldCorner, transformed(corner + elVec3(0, 0, size.z), transform));
            }
        }
    }
}
