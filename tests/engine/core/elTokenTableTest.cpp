/*
 * Tests elTokenTable, which maps normalised names to integer ids with a reference count per entry
 * and keeps the names in a shared name pool. The constructor's traits set normalisation: case
 * sensitivity, whether backslashes are converted, and the character they become. Live entries sit
 * in dense slots; removing one moves the last slot's entry into the hole, and freed ids are reused
 * most recently freed first. SetUp requires a fresh pool and TearDown walks it for faults, so each
 * test releases every id it acquires.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/elTokenTable.h"
#include "tests/engine/core/namePoolWalk.h"

namespace {

class elTokenTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(namePoolIsFresh()) << "an earlier test kept names"; }
    void TearDown() override {
        table.resetIfEmpty();
        holders.clear();
        EXPECT_EQ(walkNamePool().fault, "");
    }

    // Case-insensitive, with backslashes converted to a backslash, so separators stay as written.
    elTokenTable table{false, true, '\\', "test"};
    std::vector<elPoolString> holders;
};

TEST_F(elTokenTableTest, normalisesByItsTraits) {
    struct Case {
        bool caseSensitive;
        bool convertBackslash;
        char replacement;
        const char* text;
        const char* expected;
    };
    // With conversion on, a backslash becomes the replacement; with it off, the replacement is
    // unused.
    const Case cases[] = {
        {false, true, '\\', "Data\\Ship_01.X", "data\\ship_01.x"},
        {false, true, '/', "Data\\Ship", "data/ship"},
        {true, false, '/', "Data\\Ship", "Data\\Ship"},
        {false, false, '/', "A\\B", "a\\b"},
        // Bytes above 0x7F, Latin-1 capitals among them, pass unchanged.
        {false, true, '\\', "\xC0\xC9Z\xFF\x80", "\xC0\xC9z\xFF\x80"},
    };
    for (const Case& c : cases) {
        const elTokenTable traits(c.caseSensitive, c.convertBackslash, c.replacement, "t");
        EXPECT_EQ(traits.normalise(c.text), c.expected) << c.text;
    }
}

TEST_F(elTokenTableTest, reusesTheMostRecentlyFreedIdFirst) {
    for (int i = 0; i < 6; ++i) {
        // Ids start at 0 and grow by one per new name.
        EXPECT_EQ(table.acquire(("n" + std::to_string(i)).c_str()), i);
    }
    table.release(3);
    table.release(5);
    // 5 was freed after 3, so it comes back first.
    EXPECT_EQ(table.acquire("again5"), 5);
    EXPECT_EQ(table.acquire("again3"), 3);
    EXPECT_EQ(table.acquire("new"), 6);
    EXPECT_EQ(table.nextId(), 7);
    EXPECT_EQ(table.count(), 7);
    for (int id = 0; id < 7; ++id) table.release(id);
}

TEST_F(elTokenTableTest, removalMovesTheLastEntryIntoTheFreedSlot) {
    const int32_t a = table.acquire("a");
    const int32_t b = table.acquire("b");
    const int32_t c = table.acquire("c");
    // c now has three references, so it outlives a single release.
    table.addRef(c);
    table.addRef(c);

    table.release(a);
    EXPECT_EQ(table.count(), 2);
    // a's slot 0 is refilled by c, the entry from the last slot, and the lookups follow it there.
    EXPECT_EQ(table.slotOf(c), 0);
    EXPECT_EQ(table.idAt(0), c);
    EXPECT_STREQ(table.entry(c).name.c_str(), "c");
    EXPECT_EQ(table.entry(c).refCount, 3);
    EXPECT_EQ(table.find("c"), c);
    EXPECT_EQ(table.find("a"), -1);
    EXPECT_EQ(table.slotOf(b), 1);

    table.release(b);  // the last slot: nothing moves
    EXPECT_EQ(table.slotOf(c), 0);
    EXPECT_EQ(table.count(), 1);
    // One release per reference taken.
    for (int i = 0; i < 3; ++i) table.release(c);
    EXPECT_EQ(table.count(), 0);
}

TEST_F(elTokenTableTest, resetIfEmptyRestartsIdsOnlyWithoutLiveEntries) {
    const int32_t first = table.acquire("first");
    const int32_t second = table.acquire("second");
    table.release(first);
    table.resetIfEmpty();  // one live entry: nothing changes
    EXPECT_EQ(table.nextId(), 2);
    EXPECT_STREQ(table.entry(second).name.c_str(), "second");

    table.release(second);
    table.resetIfEmpty();
    EXPECT_EQ(table.nextId(), 0);
    EXPECT_EQ(table.acquire("third"), 0);
    table.release(0);
}

TEST_F(elTokenTableTest, insertWithoutPoolRoomFailsAndChangesNothing) {
    // fillNamePool takes the remaining pool space, so a new name cannot be stored.
    fillNamePool(holders);
    EXPECT_EQ(table.acquire("ship"), -1);
    EXPECT_EQ(table.count(), 0);
    // The failed acquire uses up no id.
    EXPECT_EQ(table.nextId(), 0);

    const int32_t empty = table.acquire("");  // the empty name takes no pool space
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(table.acquire(""), empty);
    EXPECT_EQ(table.entry(empty).refCount, 2);

    // Freeing one holder's space leaves room for "ship", which gets id 1 because the empty name
    // holds 0.
    holders.pop_back();
    EXPECT_EQ(table.acquire("ship"), 1);
    table.release(1);
    table.release(empty);
    table.release(empty);
}

TEST_F(elTokenTableTest, removalInAFullPoolKeepsTheMovedText) {
    const std::string longName(300, 'l');
    const int32_t shortId = table.acquire("s");
    const int32_t middle = table.acquire("m");
    const int32_t longId = table.acquire(longName.c_str());
    fillNamePool(holders);

    table.release(shortId);  // its one unit is too small for a copy of the long name
    EXPECT_EQ(table.slotOf(longId), 0);
    EXPECT_EQ(table.entry(longId).name.c_str(), longName);
    EXPECT_EQ(table.find(longName.c_str()), longId);
    const PoolWalk walk = walkNamePool();
    EXPECT_EQ(walk.fault, "");
    // Only the freed short name's unit is free, so the long name kept its own pool text rather
    // than being copied.
    EXPECT_EQ(walk.largestFree, 1);

    table.release(middle);
    table.release(longId);
}

}  // namespace
