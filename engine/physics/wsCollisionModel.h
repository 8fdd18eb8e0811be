#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/files/elResourceFileInstance.h"
#include "engine/files/elResourceManager.h"
#include "engine/physics/elAlignedArray.h"
#include "engine/physics/elCollisionRay.h"
#include "engine/physics/elNamedReference.h"

// Three vertex indices of one triangle.
struct elTriangleIndices {
    uint16_t v[3];
};

// Which of a model's two visited-bit arrays a box or sphere query uses: the second belongs to
// the renderer's shadow and decal gathers, the first to everything else.
enum class elVisitedBits : uint8_t { first = 0, second = 1 };

// Static triangle geometry for the collision device's triangle meshes, read from the collision
// model file "graphics/<name>.hzc": vertices, 16-bit triangles, optional per-vertex colours and
// per-triangle surface ids, and a uniform grid listing the triangles that touch each cell. The
// model answers candidate-triangle queries (all, box, sphere, the cells a segment crosses), holds
// every triangle's unit normal and draws itself for debugging. A model whose file was missing or
// malformed is empty and not loaded, and stays so. Models are shared by name through the
// collision-model cache (wsCollisionModelCache). Queries share scratch state and run one at a
// time per visited array; nothing is locked.
class wsCollisionModel : public elResourceFileInstance<elModelResource> {
public:
    // The grid: cell (x, y, z) has index x + (y + z ny) nx.
    struct Grid {
        int32_t nx = 100;
        int32_t ny = 1;
        int32_t nz = 100;
        elVec3 origin;        // minimum corner
        elVec3 extent;        // size of the whole grid
        elVec3 cellsPerUnit;  // n / extent
        elVec3 cellSize;      // extent / n
    };

    ~wsCollisionModel() override = default;

    // The cache's creator: a model of that name, loaded at once (null without memory).
    static elSSP<wsCollisionModel> create(const elModelResource& name);

    // Reads "graphics/<name>.hzc" through the file manager.
    bool load(const char* name) override;
    // Parses a collision model file's bytes; a malformed file leaves the model empty.
    bool loadFromMemory(const uint8_t* data, size_t size);

    bool isLoaded() const { return loaded != 0; }

    // Candidate queries: each appends triangle indices to list; without a grid, all triangles.
    void queryAll(vectorfast<uint32_t>& list) const;
    // Each triangle once, in the order of the first cell (y, then x, then z) that lists it.
    void queryBox(const elVec3& minimum, const elVec3& maximum, vectorfast<uint32_t>& list,
                  elVisitedBits bits);
    void querySphere(const elVec3& centre, float radius, vectorfast<uint32_t>& list,
                     elVisitedBits bits);
    // The triangles of the cells the segment crosses, into the collision device's triangle
    // scratch list (each once).
    void querySegment(const elCollisionRay& ray);

    // Draws the triangles within 40 units of centre (model coordinates) under the transform,
    // and the grid with drawGrid.
    void debugDraw(const elMatrix34& transform, const elVec3& centre, bool drawGrid);
    void debugDrawGrid(const elMatrix34& transform, const elVec3& centre);

    // Sets the touched flag of a triangle when the flags exist (the debug draw sizes them).
    void markTouched(uint32_t triangle) {
        if (triangle < touched_.size()) touched_[triangle] = 1;
    }
    const vectorfast<uint8_t>& touchedFlags() const { return touched_; }

    int32_t vertexCount() const { return vertexCount_; }
    int32_t triangleCount() const { return static_cast<int32_t>(triangles_.size()); }
    const elVec3* vertices() const { return vertices_.data(); }
    const elTriangleIndices* triangles() const { return triangles_.data(); }
    const elVec3* unitNormals() const { return unitNormals_.data(); }
    const vectorfast<elVec3>& rawNormals() const { return rawNormals_; }
    // Null when the file has none.
    const int16_t* surfaceIds() const { return surfaceIds_.data(); }
    // One per vertex, or empty.
    const vectorfast<uint32_t>& colours() const { return colours_; }
    bool hasGrid() const { return cellTable_.data() != nullptr; }
    const Grid& grid() const { return grid_; }
    size_t visitedLength() const { return visitedLength_; }
    const vectorfast<elNamedReference>& namedReferences() const { return namedReferences_; }

    // The corners of a triangle.
    void corners(uint32_t triangle, elVec3& a, elVec3& b, elVec3& c) const;
    // The surface id of a triangle, 0 without ids.
    int32_t surfaceIdOf(uint32_t triangle) const {
        return surfaceIds_.data() ? surfaceIds_[triangle] : 0;
    }

private:
    void clear();
    // Appends the triangles of a cell that the output list does not hold yet.
    void visitCell(int32_t x, int32_t y, int32_t z);
    void walkSegment(const elVec3& start, const elVec3& end);
    int32_t cellIndexOf(float gridCoordinate, int32_t count) const;

    int32_t vertexCount_ = 0;
    elAlignedArray<elVec3> vertices_;
    vectorfast<uint8_t> touched_;
    vectorfast<elTriangleIndices> triangles_;
    vectorfast<uint32_t> colours_;
    elAlignedArray<int16_t> surfaceIds_;
    vectorfast<elNamedReference> namedReferences_;
    Grid grid_;
    vectorfast<uint16_t> cellLists_;
    elAlignedArray<uint32_t> cellTable_;
    elAlignedArray<uint8_t> visited_[2];
    size_t visitedLength_ = 0;
    vectorfast<uint32_t>* currentOutput_ = nullptr;
    vectorfast<elVec3> rawNormals_;
    elAlignedArray<elVec3> unitNormals_;
};

// The collision models in use, one slot per model name with its use count. A model is made and
// loaded on the first use of its name, and stays in its slot (also when its load failed) until a
// purge finds it unused.
using wsCollisionModelCache = elResourceManager<wsCollisionModel, elModelResource>;

// Drops every cached model nobody uses, with its name.
void purgeCollisionModels();
