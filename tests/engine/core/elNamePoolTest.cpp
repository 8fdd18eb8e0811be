#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/elNamePool.h"
#include "tests/engine/core/namePoolWalk.h"

namespace {

constexpr uint32_t kInUse = elNamePool::kInUseBit;
constexpr uint32_t kLast = elNamePool::kLastBit;

uint32_t header(uint32_t flags, uint32_t preceding, uint32_t size) {
    return flags | (preceding << 15) | size;
}

// Every test starts and ends with every block but the permanent one free, so the offsets below
// are those of a fresh pool.
class elNamePoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(namePoolIsFresh()) << "an earlier test kept names"; }
    void TearDown() override {
        EXPECT_EQ(walkNamePool().fault, "");
        EXPECT_TRUE(namePoolIsFresh());
    }
};

TEST_F(elNamePoolTest, freshPoolHasTheEmptyBlockAndOneFreeBlock) {
    EXPECT_EQ(elNamePool::header(0), 0x80000001u);
    EXPECT_EQ(elNamePool::header(8), 0x4000AFFFu);
    EXPECT_STREQ(elNamePool::text(0), "");
    EXPECT_EQ(walkNamePool().blocks, 2);
}

TEST_F(elNamePoolTest, firstNameLandsAtOffset8InWholeUnits) {
    struct Case {
        const char* text;
        int32_t offset;
        uint32_t units;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"a", 8, 1},
        {"abc", 8, 1},
        {"abcd", 8, 2},
        {"abcdefghijk", 8, 2},
        {"abcdefghijkl", 8, 3},
        {"\xC3\xA9t\xC3\xA9", 8, 2},
    };
    for (const Case& c : cases) {
        elPoolString name(c.text);
        EXPECT_EQ(name.offset(), c.offset) << c.text;
        EXPECT_STREQ(name.c_str(), c.text);
        if (c.units == 0) continue;
        EXPECT_EQ(elNamePool::header(8), header(kInUse, 1, c.units)) << c.text;
        const int32_t rest = 8 + static_cast<int32_t>(c.units) * 8;
        EXPECT_EQ(elNamePool::header(rest), header(kLast, c.units, 12287 - c.units)) << c.text;
    }
}

TEST_F(elNamePoolTest, freeingMergesWithFreeNeighboursButNeverWithOffsetZero) {
    elPoolString a("aaa"), b("bbb"), c("ccc"), d("ddd");
    ASSERT_EQ(a.offset(), 8);
    ASSERT_EQ(d.offset(), 32);

    elNamePool::free(a);  // right after the permanent block: stays a block of its own
    EXPECT_EQ(a.offset(), 0);
    EXPECT_EQ(elNamePool::header(0), 0x80000001u);
    EXPECT_EQ(elNamePool::header(8), header(0, 1, 1));

    elNamePool::free(c);  // both neighbours in use
    EXPECT_EQ(elNamePool::header(24), header(0, 1, 1));

    elNamePool::free(b);  // between two free blocks: one block spanning all three
    EXPECT_EQ(elNamePool::header(8), header(0, 1, 3));
    EXPECT_EQ(elNamePool::header(32), header(kInUse, 3, 1));
    EXPECT_EQ(walkNamePool().fault, "");
    EXPECT_EQ(walkNamePool().blocks, 4);

    elNamePool::free(d);  // joins the block before it and the free rest of the pool
    EXPECT_EQ(elNamePool::header(8), 0x4000AFFFu);
}

TEST_F(elNamePoolTest, allocationTakesTheFirstFreeBlockThatFits) {
    elPoolString a("aaa"), b("bbbbbbbbbb"), c("ccc");  // 1, 2 and 1 units at 8, 16, 32
    elNamePool::free(b);
    elPoolString wide("wwwwwwwwwwwwwwww");  // 3 units: not in the hole of 2
    EXPECT_EQ(wide.offset(), 40);
    elPoolString first("xxx");  // splits the hole
    EXPECT_EQ(first.offset(), 16);
    EXPECT_EQ(elNamePool::header(24), header(0, 1, 1));
    elPoolString second("yyy");  // takes the rest of the hole exactly
    EXPECT_EQ(second.offset(), 24);
    EXPECT_EQ(elNamePool::header(24), header(kInUse, 1, 1));
    EXPECT_EQ(elNamePool::header(32), header(kInUse, 1, 1));
    EXPECT_EQ(walkNamePool().fault, "");
}

TEST_F(elNamePoolTest, poolStringsHoldTheirOwnCopies) {
    elPoolString original("Ship");
    elPoolString copy(original);
    EXPECT_NE(copy.offset(), original.offset());
    EXPECT_STREQ(copy.c_str(), "Ship");

    copy.assign(copy.c_str() + 1);  // text from its own block
    EXPECT_STREQ(copy.c_str(), "hip");
    copy = original;
    EXPECT_STREQ(copy.c_str(), "Ship");
    copy = copy;
    EXPECT_STREQ(copy.c_str(), "Ship");

    const int32_t used = walkNamePool().usedUnits;
    elPoolString moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    EXPECT_STREQ(moved.c_str(), "Ship");
    EXPECT_EQ(walkNamePool().usedUnits, used);

    EXPECT_TRUE(moved.assign(""));
    EXPECT_EQ(moved.offset(), 0);
    EXPECT_EQ(walkNamePool().usedUnits, used - 2);  // "Ship" took two units
}

TEST_F(elNamePoolTest, fullPoolRefusesNewTextAndKeepsEverythingElse) {
    const std::string whole(12287 * 8 - 5, 'w');
    {
        elPoolString all(whole.c_str());  // the exact fit keeps the last flag
        EXPECT_EQ(all.offset(), 8);
        EXPECT_EQ(elNamePool::header(8), header(kInUse | kLast, 1, 12287));

        elPoolString target;
        EXPECT_FALSE(elNamePool::allocate("a", target));
        EXPECT_EQ(target.offset(), 0);
        EXPECT_TRUE(elNamePool::allocate("", target));

        elPoolString held(std::move(all));  // moving needs no space
        EXPECT_EQ(held.offset(), 8);
        EXPECT_FALSE(held.assign("short"));  // no room for the copy: the string ends empty
        EXPECT_TRUE(held.empty());
        EXPECT_TRUE(namePoolIsFresh());
        EXPECT_TRUE(held.assign("short"));
    }
    elPoolString tooLong(std::string(12287 * 8 - 4, 't').c_str());
    EXPECT_TRUE(tooLong.empty());

    std::vector<elPoolString> holders;
    fillNamePool(holders);
    EXPECT_EQ(walkNamePool().largestFree, 0);
    EXPECT_EQ(walkNamePool().fault, "");
    elPoolString kept("abc");
    EXPECT_TRUE(kept.empty());
}

}  // namespace
