// Segment queries against a collision model of 50,244 triangles (a bumpy terrain of 159 x 160
// vertices over 1000 x 1000 units): 10,000 random segments find their nearest hit once through
// the model's grid (the cells each segment crosses, then the triangles listed there) and once by
// testing every triangle. Prints both times, the speed-up, and whether the answers agree.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/physics/elCollisionScratch.h"
#include "engine/physics/wsCollisionModel.h"
#include "engine/physics/wsTrimeshPrimitive.h"
#include "tools/elCollisionModelWriter.h"

namespace {

// 159 × 160 = 25,440 vertices, which fit the 16-bit indices; 158 × 159 cells with two triangles
// each give 50,244 triangles.
constexpr int kColumns = 159;
constexpr int kRows = 160;
constexpr float kSpan = 1000.0f;
constexpr int kQueries = 10000;

std::vector<uint8_t> terrain() {
    // A fixed seed here, and another for the segments, makes every run query the same terrain with
    // the same segments.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> bump(0.0f, 40.0f);
    elCollisionModelWriter writer;
    // With 16-unit cells the 1000-unit span takes 62.5 cells a side.
    writer.cellSize = 16.0f;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Columns lie about 6.33 units apart in x (1000 / 158), rows about 6.29 apart in z
            // (1000 / 159), and heights range from 0 to 40.
            writer.vertices.push_back(
                elVec3(column * kSpan / (kColumns - 1), bump(random), row * kSpan / (kRows - 1)));
        }
    }
    for (int row = 0; row + 1 < kRows; ++row) {
        for (int column = 0; column + 1 < kColumns; ++column) {
            // a is the vertex at this row and column, b the one to its right, c the one in the
            // next row, and d that row's next vertex; a square's two triangles share the edge from
            // b to c.
            const auto a = static_cast<uint16_t>(row * kColumns + column);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + kColumns);
            const auto d = static_cast<uint16_t>(c + 1);
            writer.triangles.push_back({a, c, b});  // facing up
            writer.triangles.push_back({b, c, d});
        }
    }
    return writer.write();
}

std::vector<elCollisionRay> segments() {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> across(0.0f, kSpan);
    std::uniform_real_distribution<float> height(0.0f, 120.0f);
    std::uniform_real_distribution<float> reach(5.0f, 80.0f);
    std::vector<elCollisionRay> rays;
    for (int i = 0; i < kQueries; ++i) {
        const elVec3 from(across(random), height(random), across(random));
        // Each reach() call is a separate draw: the sideways offsets fall between -35 and 40, and
        // the drop between 5 and 80. Starts range up to 120 high, so some segments end above the
        // terrain and miss.
        const elVec3 to =
            from + elVec3(reach(random) - 40.0f, -reach(random), reach(random) - 40.0f);
        rays.push_back({from, (to - from).normalisedSafe(), elVec3::distance(from, to)});
    }
    return rays;
}

// The nearest hit among the candidate triangles, or -1.
float nearest(const wsCollisionModel& model, const uint32_t* candidates, size_t count,
              const elCollisionRay& ray) {
    // -1 stands for no hit; while best is below zero the first hit found is taken.
    float best = -1.0f;
    for (size_t i = 0; i < count; ++i) {
        elVec3 a, b, c;
        model.corners(candidates[i], a, b, c);
        float distance;
        if (wsTrimeshPrimitive::intersectTriangle(a, b, c, ray, distance) &&
            (best < 0.0f || distance < best)) {
            best = distance;
        }
    }
    return best;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    const std::vector<uint8_t> file = terrain();
    wsCollisionModel model;
    if (!model.loadFromMemory(file.data(), file.size())) {
        std::fprintf(stderr, "the terrain did not load\n");
        return 1;
    }
    const std::vector<elCollisionRay> rays = segments();
    // Every triangle index, so the brute-force pass goes through the same nearest() over the whole
    // model.
    std::vector<uint32_t> all(static_cast<size_t>(model.triangleCount()));
    for (uint32_t t = 0; t < all.size(); ++t) all[t] = t;

    std::vector<float> viaGrid(rays.size());
    auto start = std::chrono::steady_clock::now();
    size_t candidates = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        // querySegment fills this shared scratch list, which is read after the call; it is cleared
        // before each segment so the previous candidates do not stay in it.
        vectorfast<uint32_t>& list = collisionTriangleScratch();
        list.clear();
        model.querySegment(rays[i]);
        // Summed for the average candidates per query printed below.
        candidates += list.size();
        viaGrid[i] = nearest(model, list.data(), list.size(), rays[i]);
    }
    const double gridSeconds = secondsSince(start);

    std::vector<float> viaAll(rays.size());
    start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < rays.size(); ++i) {
        viaAll[i] = nearest(model, all.data(), all.size(), rays[i]);
    }
    const double bruteSeconds = secondsSince(start);

    int hits = 0;
    int disagreements = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        hits += viaAll[i] >= 0.0f ? 1 : 0;
        // Exact equality holds: both passes run the same triangle test, so when the grid lists the
        // nearest triangle the distances match bit for bit, and a triangle the grid left out shows
        // up as a difference.
        disagreements += viaGrid[i] == viaAll[i] ? 0 : 1;
    }
    std::printf("collision model: %d triangles, grid %d x %d x %d\n", model.triangleCount(),
                model.grid().nx, model.grid().ny, model.grid().nz);
    std::printf("%d segment queries, %d hit, %.1f candidates per query through the grid\n",
                kQueries, hits, static_cast<double>(candidates) / kQueries);
    std::printf("through the grid:        %8.3f ms (%.2f us per query)\n", gridSeconds * 1e3,
                gridSeconds * 1e6 / kQueries);
    std::printf("brute force (all tris):  %8.3f ms (%.2f us per query)\n", bruteSeconds * 1e3,
                bruteSeconds * 1e6 / kQueries);
    std::printf("speed-up: %.0fx; answers that differ: %d\n", bruteSeconds / gridSeconds,
                disagreements);
    // Any disagreement exits with 1, as a terrain that failed to load does.
    return disagreements == 0 ? 0 : 1;
}
