// A collision model ("graphics/<name>.hzc") made by the collision-model cache's creator through
// the file manager, then queried as the collision device queries it: all triangles, boxes,
// spheres and segments over and across its grid.
#include "engine/physics/elCollisionScratch.h"
#include "engine/physics/wsCollisionModel.h"
#include "tests/support/memoryFileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFileManager files;
    files.add("graphics/fuzz.hzc", std::string(reinterpret_cast<const char*>(data), size));
    elSSP<wsCollisionModel> model = wsCollisionModel::create(elModelResource("fuzz"));
    if (!model || !model->isLoaded()) return 0;

    vectorfast<uint32_t> list;
    model->queryAll(list);
    for (uint32_t t : list) {
        elVec3 a, b, c;
        model->corners(t, a, b, c);
        model->markTouched(t);
        model->surfaceIdOf(t);
    }
    const wsCollisionModel::Grid& grid = model->grid();
    const elVec3 low = grid.origin;
    const elVec3 high = grid.origin + grid.extent;
    const elVec3 middle = (low + high) * 0.5f;
    list.clear();
    model->queryBox(low - grid.extent, high + grid.extent, list, elVisitedBits::first);
    list.clear();
    model->queryBox(middle, middle, list, elVisitedBits::second);
    list.clear();
    model->querySphere(middle, grid.cellSize.length(), list, elVisitedBits::first);

    // Segments along the grid's diagonal, from outside through it, and one that stays outside.
    const elVec3 diagonal = high - low;
    const float length = diagonal.length();
    const elCollisionRay rays[] = {
        {low, diagonal.normalisedSafe(), length},
        {low - diagonal, diagonal.normalisedSafe(), 3.0f * length},
        {high, elVec3(-1.0f, 0.0f, 0.0f), grid.extent.x * 0.5f},
        {middle, elVec3(0.0f, 1.0f, 0.0f), 0.0f},
        {high + diagonal, elVec3(0.0f, 0.0f, 1.0f), length},
    };
    for (const elCollisionRay& ray : rays) {
        collisionTriangleScratch().clear();
        model->querySegment(ray);
    }
    collisionTriangleScratch().clear();
    return 0;
}
