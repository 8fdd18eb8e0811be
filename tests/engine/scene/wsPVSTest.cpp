/*
 * Writes visibility sets with elWritePvs into an in-memory file set and checks how wsPVS loads
 * them and keeps per-view visibility. A set holds part names and box cells, each cell listing the
 * parts it sees; updateVisibility takes a view and an eye position and rewrites that view's
 * visible bits. The tests cover part naming, the union of overlapping cells, the nearest-cell hold
 * when the eye is outside every cell, and the rejection of damaged files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/scene/wsPVS.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elPvsWriter.h"

namespace {

// Two overlapping boxes along x and a third far away: cell 0 spans x 0..10 and sees parts 0
// and 1, cell 1 spans x 5..15 and sees part 2, cell 2 spans x 100..110 and sees part 3.
elPvsDesc scenery() {
    elPvsDesc set;
    set.name = "scenery";
    set.parts = {"rock", "tree", "hut", "tower"};
    set.cells = {elPvsBoxCell({0, 0, 0}, {10, 10, 10}, {1, 1, 0, 0}),
                 elPvsBoxCell({5, 0, 0}, {15, 10, 10}, {0, 0, 1, 0}),
                 elPvsBoxCell({100, 0, 0}, {110, 10, 10}, {0, 0, 0, 1})};
    return set;
}

struct PVS : testing::Test {
    // The set is written under graphics/ with a .p extension and created by the same name without
    // folder and extension.
    elSSP<wsPVS> load(const elPvsDesc& desc, const char* name = "levels/scenery") {
        std::string error;
        files.add(std::string("graphics/") + name + ".p", elWritePvs(desc, error));
        return wsPVS::create(elModelResource(name));
    }
    // One character per part, part 0 first: '1' where the view's visible bit is set.
    static std::string seen(const wsPVS& set, uint32_t view = 0) {
        std::string bits;
        for (uint32_t i = 0; i < set.partCount; ++i)
            bits += set.viewStates[view].visible.test(i) ? '1' : '0';
        return bits;
    }
    MemoryFileManager files;
};

}  // namespace

TEST_F(PVS, LoadsItsPartsUnderTheSetsFolder) {
    // Three and four parts share a stride of 160; five parts take 164.
    EXPECT_EQ(wsPVS::strideFor(3), 160u);
    EXPECT_EQ(wsPVS::strideFor(4), 160u);
    EXPECT_EQ(wsPVS::strideFor(5), 164u);
    elSSP<wsPVS> set = load(scenery());
    ASSERT_EQ(set->loaded, 1);
    EXPECT_FALSE(set->isPending());
    ASSERT_EQ(set->parts.size(), 4u);
    // A set in levels/ puts levels/ before its part names; the set at the top level keeps them
    // bare.
    EXPECT_STREQ(set->parts[0].getString(), "levels/rock");
    EXPECT_EQ(set->cellCount, 3u);
    // View 11 exists and holds one bit per part.
    EXPECT_EQ(set->viewStates[11].visible.bitCount(), 4u);
    elSSP<wsPVS> plain = load(scenery(), "plain");
    EXPECT_STREQ(plain->parts[3].getString(), "tower");
}

TEST_F(PVS, AnEyeSeesTheUnionOfItsCellsAndOutsideKeepsWhatItSaw) {
    elSSP<wsPVS> set = load(scenery());
    set->updateVisibility(0, {7, 5, 5});
    EXPECT_EQ(seen(*set), "1110") << "inside both overlapping cells";
    set->updateVisibility(0, {12, 5, 5});
    EXPECT_EQ(seen(*set), "0010");
    set->updateVisibility(0, {12, -5, 5});
    EXPECT_EQ(seen(*set), "0010") << "outside every cell: what it saw last";
    set->updateVisibility(0, {10, 5, 5});
    EXPECT_EQ(seen(*set), "0010") << "the high face is outside, the low face inside";
    set->updateVisibility(12, {7, 5, 5});
    EXPECT_EQ(seen(*set, 1), "0000") << "views are apart; a view past 11 changes nothing";
}

TEST_F(PVS, OutsideEveryCellTheNearestCountsForTwoTestsAfterAStartOrAJump) {
    elSSP<wsPVS> set = load(scenery());
    set->updateVisibility(0, {120, 5, 5});
    EXPECT_EQ(seen(*set), "0001") << "first test after creation";
    set->updateVisibility(0, {-20, 5, 5});
    EXPECT_EQ(seen(*set), "1101") << "second test: cell 0 is nearest, added to what was seen";
    set->updateVisibility(0, {-20, 5, 5});
    set->updateVisibility(0, {-20, 5, 5});
    EXPECT_EQ(seen(*set), "1101") << "the hold has run out";
    // The move from x -20 to 30 is exactly 50; the next test moves 50.01 along z, and cell 1 (x
    // 5..15) is then nearer than cell 0 (x 0..10), adding part 2.
    set->updateVisibility(0, {30, 5, 5});
    EXPECT_EQ(seen(*set), "1101") << "a move of exactly 50 does not re-arm";
    set->updateVisibility(0, {30, 5, 55.01f});
    EXPECT_EQ(seen(*set), "1111") << "a move of just over 50 does; cell 1 is nearest";
}

// Every damaged file is rejected; nothing outside it is read.
TEST_F(PVS, DamagedFilesAreRejected) {
    std::string error;
    const std::string good = elWritePvs(scenery(), error);
    // The test places a 12-byte header, then four 4-byte part name offsets ending at 28, then
    // three 160-byte cells ending at 508, where the strings start.
    const size_t cellsAt = 12 + 4 * 4, stringsAt = cellsAt + 3 * 160;
    auto put = [](std::string& b, size_t at, uint32_t value) { std::memcpy(&b[at], &value, 4); };
    struct Case {
        std::string what;
        std::function<void(std::string&)> damage;
    };
    // The cases change byte 0, the part count in bytes 4 and 5, the cell count in byte 6, the
    // first name offset at 12, and drop the last string byte.
    std::vector<Case> cases = {
        {"version 0x201", [](std::string& b) { b[0] = 1; }},
        {"more cells than the file holds", [](std::string& b) { b[6] = 4; }},
        {"65535 parts", [](std::string& b) { b[4] = b[5] = char(0xFF); }},
        {"a name offset past the strings", [&](std::string& b) { put(b, 12, 4000); }},
        {"a name that does not end", [&](std::string& b) { b.resize(b.size() - 1); }},
    };
    // Truncations at zero, on either side of the header's end, and at and just before the starts
    // of the cells and of the strings.
    for (size_t end :
         {size_t(0), size_t(11), size_t(12), cellsAt - 1, cellsAt, stringsAt - 1, stringsAt}) {
        cases.push_back(
            {"cut at " + std::to_string(end), [end](std::string& b) { b.resize(end); }});
    }
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        files.add("graphics/bad.p", bytes);
        elSSP<wsPVS> set = wsPVS::create(elModelResource("bad"));
        EXPECT_EQ(set->loaded, 0) << c.what;
        EXPECT_FALSE(set->isPending()) << c.what;
        EXPECT_EQ(set->parts.size(), 0u) << c.what;
        // updateVisibility is still called on each rejected set.
        set->updateVisibility(0, {5, 5, 5});
    }
    // A name with no file behind it is rejected too.
    EXPECT_EQ(wsPVS::create(elModelResource("missing"))->loaded, 0);
}
