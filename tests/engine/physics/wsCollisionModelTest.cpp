/*
 * Tests loading of the binary collision model format and the queries over its uniform cell grid.
 * Models are built with RawCollisionModel or elCollisionModelWriter, then loaded from memory. A
 * segment query leaves its candidate triangles in the shared scratch list. Box and sphere queries
 * append to the caller's list and use one of the visited bit sets so each triangle is listed once.
 * Cases cover optional sections, malformed and cut-short files, cell walk order, unbounded or
 * non-finite rays, and agreement with brute force over random triangle soups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "collisionFixtures.h"
#include "engine/physics/elCollisionScratch.h"
#include "engine/physics/wsCollisionModel.h"
#include "engine/physics/wsTrimeshPrimitive.h"
#include "tests/support/watchdog.h"
#include "tools/elCollisionModelWriter.h"

namespace {

// model is declared before loaded, so it is constructed before loadFromMemory runs on it in
// loaded's initialiser.
struct LoadedModel {
    wsCollisionModel model;
    bool loaded;
    explicit LoadedModel(const std::vector<uint8_t>& bytes)
        : loaded(model.loadFromMemory(bytes.data(), bytes.size())) {}
};

std::vector<uint32_t> segment(wsCollisionModel& model, const elVec3& from, const elVec3& direction,
                              float length) {
    // The scratch list is shared between queries, so it is emptied first; otherwise earlier
    // candidates would mix in.
    collisionTriangleScratch().clear();
    model.querySegment({from, direction, length});
    return std::vector<uint32_t>(collisionTriangleScratch().begin(),
                                 collisionTriangleScratch().end());
}

std::vector<uint32_t> box(wsCollisionModel& model, const elVec3& low, const elVec3& high) {
    vectorfast<uint32_t> list;
    // Uses the first visited bit set; the sphere queries below use the second.
    model.queryBox(low, high, list, elVisitedBits::first);
    return std::vector<uint32_t>(list.begin(), list.end());
}

using Indices = std::vector<uint32_t>;

}  // namespace

TEST(CollisionModel, LoadsEverySectionAndComputesNormals) {
    RawCollisionModel raw = cellRow(3);
    raw.vertices.push_back(elVec3(1, 1, 1));  // a degenerate triangle
    raw.triangles.push_back({9, 9, 9});
    raw.cellLists.insert(raw.cellLists.begin() + 5, 3);  // cell 2 lists triangles 2 and 3
    raw.colours.assign(raw.vertices.size(), 0xFF0000FFu);
    raw.surfaceIds = {4, 5, 6, 7};
    LoadedModel m(raw.bytes());
    ASSERT_TRUE(m.loaded);
    EXPECT_TRUE(m.model.isLoaded());
    // Nine vertices and three triangles from the row, plus the added vertex and degenerate
    // triangle.
    EXPECT_EQ(m.model.vertexCount(), 10);
    EXPECT_EQ(m.model.triangleCount(), 4);
    EXPECT_EQ(m.model.colours().size(), 10u);
    ASSERT_NE(m.model.surfaceIds(), nullptr);
    EXPECT_EQ(m.model.surfaceIdOf(3), 7);
    EXPECT_EQ(m.model.unitNormals()[0], elVec3(0, 1, 0));
    // The degenerate triangle's unit normal comes out as (0, 0, 1), not a zero vector.
    EXPECT_EQ(m.model.unitNormals()[3], elVec3(0, 0, 1));
    EXPECT_NEAR(m.model.rawNormals()[0].y, 0.04f, 1e-6f);
    EXPECT_EQ(m.model.grid().nx, 3);
    EXPECT_EQ(m.model.grid().cellsPerUnit, elVec3(1, 1, 1));
    // The downward segment at x 2.5 lies in cell 2, whose list now names triangles 2 and 3.
    EXPECT_EQ(segment(m.model, elVec3(2.5f, 2, 0.5f), elVec3(0, -1, 0), 4), (Indices{2, 3}));
}

TEST(CollisionModel, OptionalSectionsMayEndTheFile) {
    RawCollisionModel raw = cellRow(2);
    raw.surfaceIds = {1, 2};
    std::vector<uint8_t> bytes = raw.bytes();
    bytes.resize(bytes.size() - 1);  // ids cut short: none
    LoadedModel withoutIds(bytes);
    ASSERT_TRUE(withoutIds.loaded);
    EXPECT_EQ(withoutIds.model.surfaceIds(), nullptr);
    // Without ids, every triangle reports surface id 0.
    EXPECT_EQ(withoutIds.model.surfaceIdOf(1), 0);
    EXPECT_TRUE(withoutIds.model.hasGrid());

    raw.withGrid = false;
    LoadedModel withoutGrid(raw.bytes());
    ASSERT_TRUE(withoutGrid.loaded);
    EXPECT_FALSE(withoutGrid.model.hasGrid());
    // Without a grid, box and segment queries list every triangle, even far from the geometry.
    EXPECT_EQ(box(withoutGrid.model, elVec3(5, 5, 5), elVec3(6, 6, 6)), (Indices{0, 1}));
    EXPECT_EQ(segment(withoutGrid.model, elVec3(9, 9, 9), elVec3(1, 0, 0), 1), (Indices{0, 1}));

    // Colours of another count than the vertices are not used.
    raw.colours = {1, 2, 3};
    LoadedModel oddColours(raw.bytes());
    ASSERT_TRUE(oddColours.loaded);
    EXPECT_TRUE(oddColours.model.colours().empty());
}

TEST(CollisionModel, VisitedArraysHoldABitPerTriangle) {
    RawCollisionModel raw;
    raw.vertices = {elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(0, 0, 1)};
    raw.triangles.assign(100, {0, 1, 2});
    raw.withGrid = false;
    LoadedModel m(raw.bytes());
    ASSERT_TRUE(m.loaded);
    EXPECT_EQ(m.model.visitedLength(), 64u);
}

TEST(CollisionModel, MalformedFilesLeaveAnEmptyModel) {
    const RawCollisionModel good = cellRow(3);
    ASSERT_TRUE(LoadedModel(good.bytes()).loaded);
    struct Case {
        const char* what;
        void (*damage)(RawCollisionModel&);
    };
    // Each case damages one field of a good three-cell model. The case without a damage function
    // instead overwrites the first byte. In the cell table 0xFFFF marks an empty cell, and each
    // run in the cell lists ends with 0xFFFF.
    const Case cases[] = {
        {"magic", nullptr},
        {"vertex index", [](RawCollisionModel& m) { m.triangles[1][2] = 9; }},
        {"cell start past the lists", [](RawCollisionModel& m) { m.cellTable[2] = 6; }},
        {"run without its end", [](RawCollisionModel& m) { m.cellLists.back() = 0; }},
        {"run names a missing triangle", [](RawCollisionModel& m) { m.cellLists[2] = 3; }},
        {"cell counts against the table", [](RawCollisionModel& m) { m.counts[1] = 2; }},
        {"zero count", [](RawCollisionModel& m) { m.counts[2] = 0; }},
        {"flat grid", [](RawCollisionModel& m) { m.extent.y = 0.0f; }},
        {"negative extent", [](RawCollisionModel& m) { m.extent.x = -3.0f; }},
        {"origin not finite",
         [](RawCollisionModel& m) { m.origin.z = std::numeric_limits<float>::infinity(); }},
        {"huge grid",
         [](RawCollisionModel& m) {
             m.counts[0] = 1 << 20;
             m.counts[1] = 1;
             m.counts[2] = 1;
             // A 2^20 by 1 by 1 grid whose cells are all empty, which the loader must refuse.
             m.cellTable.assign(1 << 20, 0xFFFF);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawCollisionModel raw = good;
        std::vector<uint8_t> bytes;
        if (c.damage) {
            c.damage(raw);
            bytes = raw.bytes();
        } else {
            bytes = raw.bytes();
            bytes[0] = 17;
        }
        LoadedModel m(bytes);
        EXPECT_FALSE(m.loaded);
        EXPECT_FALSE(m.model.isLoaded());
        EXPECT_EQ(m.model.triangleCount(), 0);
        // A failed load leaves no vertices or triangles behind.
        EXPECT_EQ(m.model.vertexCount(), 0);
    }

    // Every truncation either loads whole sections or fails; none reads past the data.
    const std::vector<uint8_t> bytes = good.bytes();
    // 10 leading bytes, nine vertices of three 4-byte floats (108) and three triangles of three
    // 2-byte indices (18), 136 in all. A file cut there is a whole model without a grid, and every
    // other shorter cut must fail.
    const size_t gridStart = 10 + 9 * 12 + 3 * 6;
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        LoadedModel m(cut);
        EXPECT_EQ(m.loaded, length == gridStart) << length;
    }
}

TEST(CollisionModel, BoxListsEachTriangleOnceInCellOrder) {
    // Cells of a 2 x 2 x 2 grid; the box walks y, then x, then z.
    RawCollisionModel raw;
    raw.vertices = {elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(0, 0, 1)};
    raw.triangles.assign(4, {0, 1, 2});
    raw.counts[0] = raw.counts[1] = raw.counts[2] = 2;
    raw.extent = elVec3(2, 2, 2);
    // Cell index x + (y + 2 z) 2.
    raw.cellLists = {3, 0xFFFF, 2, 1, 0xFFFF, 0, 3, 0xFFFF, 1, 0xFFFF};
    raw.cellTable = {0xFFFF, 2, 5, 0xFFFF, 8, 0xFFFF, 0xFFFF, 0};
    LoadedModel m(raw.bytes());
    ASSERT_TRUE(m.loaded);
    // (x, y, z) order: (0,0,0) -, (0,0,1) [1], (1,0,0) [2 1], (1,0,1) -, (0,1,0) [0 3],
    // (0,1,1) -, (1,1,0) -, (1,1,1) [3].
    EXPECT_EQ(box(m.model, elVec3(-5, -5, -5), elVec3(5, 5, 5)), (Indices{1, 2, 0, 3}));
    // The box starts inside cell (1,1,1) and is clamped to the grid, so only that cell is read.
    EXPECT_EQ(box(m.model, elVec3(1.5f, 1.5f, 1.5f), elVec3(9, 9, 9)), (Indices{3}));
    vectorfast<uint32_t> list;
    // The sphere's bounds, 0.25 to 0.75 in x and z and 1.25 to 1.75 in y, lie in cell (0,1,0)
    // alone.
    m.model.querySphere(elVec3(0.5f, 1.5f, 0.5f), 0.25f, list, elVisitedBits::second);
    EXPECT_EQ(Indices(list.begin(), list.end()), (Indices{0, 3}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN bounds select no cell.
    EXPECT_EQ(box(m.model, elVec3(nan, nan, nan), elVec3(nan, nan, nan)), (Indices{}));
}

TEST(CollisionModel, SegmentWalkVisitsTheCellsItCrosses) {
    LoadedModel row(cellRow(5).bytes());
    ASSERT_TRUE(row.loaded);
    wsCollisionModel& m = row.model;
    const elVec3 plusX(1, 0, 0);
    const elVec3 minusX(-1, 0, 0);
    // From x 1.2 to 1.8 the segment stays in cell 1.
    EXPECT_EQ(segment(m, elVec3(1.2f, 0.5f, 0.5f), plusX, 0.6f), (Indices{1}));
    // From 0.5 to 2.5 it crosses cells 0, 1 and 2.
    EXPECT_EQ(segment(m, elVec3(0.5f, 0.5f, 0.5f), plusX, 2.0f), (Indices{0, 1, 2}));
    // Parallel to x: never leaves the row.
    EXPECT_EQ(segment(m, elVec3(0.5f, 0.99f, 0.01f), plusX, 3.4f), (Indices{0, 1, 2, 3}));
    // Stops when the walk leaves the grid on the negative side, or by distance past the far one.
    EXPECT_EQ(segment(m, elVec3(3.5f, 0.5f, 0.5f), minusX, 10.0f), (Indices{3, 2, 1, 0}));
    // Length 100 would run far past x = 5, but the walk stops at cell 4, the last cell.
    EXPECT_EQ(segment(m, elVec3(3.5f, 0.5f, 0.5f), plusX, 100.0f), (Indices{3, 4}));
    // A segment that ends exactly on a boundary reaches the next cell.
    EXPECT_EQ(segment(m, elVec3(0.5f, 0.5f, 0.5f), plusX, 1.5f), (Indices{0, 1, 2}));
    // A zero-length segment lists just the cell it starts in.
    EXPECT_EQ(segment(m, elVec3(2.5f, 0.5f, 0.5f), elVec3(0, 1, 0), 0.0f), (Indices{2}));
    // Entering from outside the grid.
    EXPECT_EQ(segment(m, elVec3(-50.0f, 0.5f, 0.5f), plusX, 51.2f), (Indices{0, 1}));
    // Coming from +x, it enters at x = 5 and stops at 50 - 46 = 4, listing only cell 4.
    EXPECT_EQ(segment(m, elVec3(50.0f, 0.5f, 0.5f), minusX, 46.0f), (Indices{4}));
    // The segment runs along the row at y = 5, outside the grid, so nothing is listed.
    EXPECT_EQ(segment(m, elVec3(2.5f, 5.0f, 0.5f), plusX, 10.0f), (Indices{}));
}

TEST(CollisionModel, HugeAndNonFiniteSegmentsEndPromptly) {
    Watchdog watchdog(60, "segment walk");
    LoadedModel soup(randomSoup(300, 100.0f, 7, 5.0f));
    ASSERT_TRUE(soup.loaded);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    // These rays are unbounded, start or point at non-finite values, or have a zero direction or a
    // negative length. The only check is that each query returns with at most the 300 triangles.
    const elCollisionRay rays[] = {
        {elVec3(50, 50, 50), elVec3(1, 0, 0), huge},
        {elVec3(50, 50, 50), elVec3(0.6f, 0.0f, -0.8f), 1e30f},
        {elVec3(-1e30f, 50, 50), elVec3(1, 0, 0), huge},
        {elVec3(1e30f, 1e30f, 1e30f), elVec3(-0.57735f, -0.57735f, -0.57735f), huge},
        {elVec3(50, 50, 50), elVec3(1, 0, 0), inf},
        {elVec3(50, 50, 50), elVec3(nan, 0, 0), 10.0f},
        {elVec3(nan, 50, 50), elVec3(1, 0, 0), 10.0f},
        {elVec3(50, 50, 50), elVec3(0, 0, 0), 10.0f},
        {elVec3(50, 50, 50), elVec3(1, 0, 0), -10.0f},
    };
    for (const elCollisionRay& ray : rays) {
        collisionTriangleScratch().clear();
        soup.model.querySegment(ray);
        EXPECT_LE(collisionTriangleScratch().size(), 300u);
    }
    // A far start still finds what lies on the way through the grid.
    const Indices far = segment(soup.model, elVec3(-1e6f, 50, 50), elVec3(1, 0, 0), 2e6f);
    // Starting a million units away must list the same candidates as starting just outside at x =
    // -1.
    EXPECT_EQ(far, segment(soup.model, elVec3(-1, 50, 50), elVec3(1, 0, 0), 102));
    EXPECT_FALSE(far.empty());
}

// Candidate queries against every triangle: a segment's candidates include every triangle it
// hits, a box's or a sphere's every triangle whose bounds meet the box (the sphere's bounding
// box), each once.
TEST(CollisionModel, GridQueriesAgreeWithBruteForce) {
    LoadedModel soup(randomSoup(600, 100.0f, 11, 6.0f));
    ASSERT_TRUE(soup.loaded);
    wsCollisionModel& m = soup.model;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-20.0f, 120.0f);
    std::uniform_real_distribution<float> extent(0.0f, 30.0f);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const elVec3 from(place(random), place(random), place(random));
        const elVec3 to(place(random), place(random), place(random));
        // The length is the full distance between the two random points, so the segment ends
        // exactly at to.
        const elCollisionRay ray{from, (to - from).normalisedSafe(), elVec3::distance(from, to)};
        const Indices candidates = segment(m, ray.origin, ray.direction, ray.length);
        const std::set<uint32_t> unique(candidates.begin(), candidates.end());
        // Equal sizes mean no triangle was listed twice.
        EXPECT_EQ(unique.size(), candidates.size());
        for (uint32_t t = 0; t < static_cast<uint32_t>(m.triangleCount()); ++t) {
            elVec3 a, b, c;
            m.corners(t, a, b, c);
            float distance;
            // Brute force over every triangle: each one the ray really hits must be among the
            // candidates.
            if (wsTrimeshPrimitive::intersectTriangle(a, b, c, ray, distance)) {
                ++hits;
                EXPECT_TRUE(unique.count(t)) << "ray " << i << " misses triangle " << t;
            }
        }

        // Boxes, and spheres through their bounding boxes.
        const elVec3 low(place(random), place(random), place(random));
        const elVec3 high = low + elVec3(extent(random), extent(random), extent(random));
        const float radius = extent(random);
        // The sphere is checked through its bounding box: centre low, half size radius on each
        // axis.
        const elVec3 reach(radius, radius, radius);
        vectorfast<uint32_t> inSphere;
        m.querySphere(low, radius, inSphere, elVisitedBits::second);
        struct Region {
            const char* kind;
            elVec3 low, high;
            Indices listed;
        };
        const Region regions[] = {
            {"box", low, high, box(m, low, high)},
            {"sphere", low - reach, low + reach, Indices(inSphere.begin(), inSphere.end())},
        };
        for (const Region& region : regions) {
            const std::set<uint32_t> listed(region.listed.begin(), region.listed.end());
            EXPECT_EQ(listed.size(), region.listed.size());
            for (uint32_t t = 0; t < static_cast<uint32_t>(m.triangleCount()); ++t) {
                elVec3 p[3];
                m.corners(t, p[0], p[1], p[2]);
                bool meets = true;
                for (int axis = 0; axis < 3; ++axis) {
                    const float lo = std::min({p[0][axis], p[1][axis], p[2][axis]});
                    const float hi = std::max({p[0][axis], p[1][axis], p[2][axis]});
                    // Overlap on all three axes, with touching counted as meeting.
                    meets = meets && hi >= region.low[axis] && lo <= region.high[axis];
                }
                if (meets) {
                    EXPECT_TRUE(listed.count(t))
                        << region.kind << " " << i << " misses triangle " << t;
                }
            }
        }
    }
    // Ensures the random rays hit enough triangles for the segment check to mean something.
    EXPECT_GT(hits, 20);
}

TEST(CollisionModelWriter, WritesOnlyWhatTheEngineReads) {
    struct Case {
        const char* what;
        void (*change)(elCollisionModelWriter&);
        bool written;
    };
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    // Each case changes one input after a single triangle is added. The writer must return no
    // bytes for anything the loader would reject, and whatever it writes must load.
    const Case cases[] = {
        {"as made", [](elCollisionModelWriter&) {}, true},
        {"vertex index", [](elCollisionModelWriter& w) { w.triangles[0][1] = 3; }, false},
        {"vertex not finite", [](elCollisionModelWriter& w) { w.vertices[2].y = kNan; }, false},
        {"colour count",
         [](elCollisionModelWriter& w) {
             // Two colours for the triangle's three vertices.
             w.colours = {1, 2};
         },
         false},
        {"surface id count",
         [](elCollisionModelWriter& w) {
             // Two surface ids for one triangle.
             w.surfaceIds = {1, 2};
         },
         false},
        {"cell size zero", [](elCollisionModelWriter& w) { w.cellSize = 0.0f; }, false},
        {"cell size not finite", [](elCollisionModelWriter& w) { w.cellSize = kNan; }, false},
        {"too many cells",
         [](elCollisionModelWriter& w) {
             w.cellSize = 1e-6f;
             // A cell size of 1e-6 over a one-unit triangle needs about a million cells per axis.
             w.maxCellsPerAxis = 1 << 20;
         },
         false},
        {"many cells without a grid",
         [](elCollisionModelWriter& w) {
             w.cellSize = 1e-6f;
             w.maxCellsPerAxis = 1 << 20;
             // Without a grid the cell size no longer matters, so the same settings are written.
             w.withGrid = false;
         },
         true},
        {"65535 triangles",
         [](elCollisionModelWriter& w) {
             // At 65535 triangles the writer refuses to write.
             w.triangles.resize(65535, {0, 1, 2});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        elCollisionModelWriter writer;
        writer.addTriangle(elVec3(0, 0, 0), elVec3(0, 0, 1), elVec3(1, 0, 0));
        c.change(writer);
        const std::vector<uint8_t> bytes = writer.write();
        EXPECT_EQ(!bytes.empty(), c.written);
        if (!bytes.empty()) {
            EXPECT_TRUE(LoadedModel(bytes).loaded);
        }
    }
}
