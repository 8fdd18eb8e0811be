/*
 * Builds collision model bytes for the physics tests. RawCollisionModel::bytes writes each field
 * in file order through put, cellRow fills a RawCollisionModel with a grid of one triangle per
 * cell, and randomSoup produces a seeded random model through the collision model writer. Values
 * are appended as their raw in-memory bytes, so the output follows the host's byte order and
 * layout.
 */
#include "collisionFixtures.h"

#include <random>

#include "tools/elCollisionModelWriter.h"

namespace {

// Appends sizeof(T) bytes copied straight from value's storage, with no conversion.
template <class T>
void put(std::vector<uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

std::vector<uint8_t> RawCollisionModel::bytes() const {
    std::vector<uint8_t> out;
    // The header is five 16-bit fields, and the fourth is always written as 0. The sizes are cut
    // to 16 bits, so the vertex, triangle and colour counts must stay below 65536.
    put(out, uint16_t{278});
    put(out, static_cast<uint16_t>(vertices.size()));
    put(out, static_cast<uint16_t>(triangles.size()));
    put(out, uint16_t{0});
    put(out, static_cast<uint16_t>(colours.size()));
    for (const elVec3& v : vertices) put(out, v);
    for (const auto& t : triangles) put(out, t);
    for (uint32_t c : colours) put(out, c);
    // When withGrid is false the bytes end after the colours, which lets a test build a model
    // without the grid section.
    if (withGrid) {
        // The grid section holds the cell table's size and entries, the three cell counts, the
        // origin and extent, then the length and contents of the cell lists, and finally the
        // surface ids, which get no count of their own.
        put(out, static_cast<uint32_t>(cellTable.size()));
        for (uint32_t start : cellTable) put(out, start);
        for (int32_t n : counts) put(out, n);
        put(out, origin);
        put(out, extent);
        put(out, static_cast<uint32_t>(cellLists.size()));
        for (uint16_t index : cellLists) put(out, index);
        for (int16_t id : surfaceIds) put(out, id);
    }
    return out;
}

RawCollisionModel cellRow(int cells) {
    RawCollisionModel model;
    model.counts[0] = cells;
    model.extent = elVec3(static_cast<float>(cells), 1.0f, 1.0f);
    for (int i = 0; i < cells; ++i) {
        const float x = static_cast<float>(i) + 0.5f;
        const auto first = static_cast<uint16_t>(model.vertices.size());
        model.vertices.push_back(elVec3(x - 0.1f, 0.5f, 0.4f));
        model.vertices.push_back(elVec3(x, 0.5f, 0.6f));
        model.vertices.push_back(elVec3(x + 0.1f, 0.5f, 0.4f));
        model.triangles.push_back(
            {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
        // Each table entry is the offset of that cell's list in cellLists, and each list ends with
        // 0xFFFF. For 2 cells the table is {0, 2} and the lists are {0, 0xFFFF, 1, 0xFFFF}.
        model.cellTable.push_back(static_cast<uint32_t>(model.cellLists.size()));
        model.cellLists.push_back(static_cast<uint16_t>(i));
        model.cellLists.push_back(0xFFFF);
    }
    return model;
}

std::vector<uint8_t> randomSoup(int triangles, float size, unsigned seed, float cellSize) {
    // The seed fixes the mt19937 sequence, so a call with the same arguments repeats its soup on a
    // given standard library.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(0.0f, size);
    // Each corner is offset from a uniformly placed centre by up to 5% of size on each axis.
    std::uniform_real_distribution<float> spread(-size * 0.05f, size * 0.05f);
    elCollisionModelWriter writer;
    writer.cellSize = cellSize;
    for (int i = 0; i < triangles; ++i) {
        const elVec3 centre(place(random), place(random), place(random));
        writer.addTriangle(centre + elVec3(spread(random), spread(random), spread(random)),
                           centre + elVec3(spread(random), spread(random), spread(random)),
                           centre + elVec3(spread(random), spread(random), spread(random)));
        // Surface ids cycle from 0 to 6, one per triangle in order.
        writer.surfaceIds.push_back(static_cast<int16_t>(i % 7));
    }
    return writer.write();
}
