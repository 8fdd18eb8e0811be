/*
 * Tests elTokenT, a handle that holds one reference on an entry of a table chosen by its tag:
 * constructing with a name, copying or setName finds or inserts the entry, and release,
 * destruction or reassignment drops the reference. Each token type has its own table, reached
 * through getTable, and its own traits; among the shown types only elLinkName keeps case, the rest
 * fold ASCII letters. The tests cover null and empty names, reference counts, self-assignment, id
 * restarts, a full name pool, and a long random run checked against a reference-count model and a
 * walk of the pool. SetUp needs a fresh pool; TearDown needs both test tables empty and the pool
 * fresh again.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/elToken.h"
#include "tests/engine/core/namePoolWalk.h"

namespace {

// Tags of this test's own, so their tables start empty.
struct plainTag : elTokenDefaultTraits {};
// A constexpr array at namespace scope has static storage, so it can be passed as the template
// argument.
constexpr char kPlainName[] = "plainTest";
using PlainToken = elTokenT<plainTag, kPlainName>;

// Derives from the link-name tag to take its case-sensitive traits, but gets its own table.
struct linkTag : elLinkName_tokenTag {};
constexpr char kLinkName[] = "linkTest";
using LinkToken = elTokenT<linkTag, kLinkName>;

class elTokenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(namePoolIsFresh()) << "an earlier test kept names"; }
    void TearDown() override {
        holders.clear();
        EXPECT_EQ(PlainToken::getTable().count(), 0);
        EXPECT_EQ(LinkToken::getTable().count(), 0);
        EXPECT_EQ(walkNamePool().fault, "");
        EXPECT_TRUE(namePoolIsFresh());
    }

    std::vector<elPoolString> holders;
};

TEST_F(elTokenTest, nullGivesNoNameAndEmptyTextAnInvalidName) {
    PlainToken none(nullptr);
    // A null name holds no entry: id -1 and an empty string.
    EXPECT_EQ(none.getId(), -1);
    EXPECT_STREQ(none.getString(), "");
    EXPECT_FALSE(none.isValid());

    PlainToken empty("");
    PlainToken empty2("");
    // The empty name gets a real id and is shared, yet isValid still reports false.
    EXPECT_NE(empty.getId(), -1);
    EXPECT_EQ(empty, empty2);
    EXPECT_STREQ(empty.getString(), "");
    EXPECT_FALSE(empty.isValid());

    PlainToken ship("ship");
    EXPECT_TRUE(ship.isValid());
    ship.setName(nullptr);
    EXPECT_EQ(ship.getId(), -1);
    // ship's entry goes; the one left is the empty name held by empty and empty2.
    EXPECT_EQ(PlainToken::getTable().count(), 1);
}

TEST_F(elTokenTest, caseFoldsExceptForLinkNames) {
    PlainToken upper("Data\\Models\\SHIP");
    PlainToken lower("data\\models\\ship");
    EXPECT_EQ(upper, lower);
    // The stored text is the folded form, not the text passed in.
    EXPECT_STREQ(upper.getString(), "data\\models\\ship");

    LinkToken node("Node\\Arm");
    LinkToken other("node\\arm");
    // Link names keep case, so the two spellings are separate entries.
    EXPECT_NE(node.getId(), other.getId());
    EXPECT_STREQ(node.getString(), "Node\\Arm");

    PlainToken accented("\xC9T\xC9");  // bytes above 0x7F are not letters to fold
    EXPECT_STREQ(accented.getString(), "\xC9t\xC9");
}

TEST_F(elTokenTest, entryLivesUntilItsLastTokenGoes) {
    PlainToken first("ship");
    PlainToken second(first);
    PlainToken third;
    third = second;
    const int32_t id = first.getId();
    // The copy constructor and the assignment each add a reference to the same entry.
    EXPECT_EQ(PlainToken::getEntry(id).refCount, 3);

    first.release();
    second.release();
    // A released token goes back to id -1.
    EXPECT_EQ(first.getId(), -1);
    EXPECT_EQ(PlainToken::getEntry(id).refCount, 1);
    EXPECT_STREQ(third.getString(), "ship");

    third.release();
    EXPECT_EQ(PlainToken::getTable().count(), 0);
    EXPECT_EQ(PlainToken::getTable().find("ship"), -1);
    {
        PlainToken scoped("scoped");
        EXPECT_EQ(PlainToken::getTable().count(), 1);
    }
    EXPECT_EQ(PlainToken::getTable().count(), 0);
}

TEST_F(elTokenTest, reassigningTheSameNameChangesNoCount) {
    PlainToken ship("ship");
    const int32_t id = ship.getId();
    PlainToken& alias = ship;
    // Self-assignment through a reference and a setName that folds to the same name leave the
    // count alone.
    ship = alias;
    ship.setName("SHIP");
    PlainToken copy(ship);
    ship = copy;
    EXPECT_EQ(ship.getId(), id);
    // Two references: ship and copy.
    EXPECT_EQ(PlainToken::getEntry(id).refCount, 2);

    ship.setName("sun");  // found nowhere: inserted; the old entry keeps the copy's reference
    EXPECT_STREQ(ship.getString(), "sun");
    EXPECT_EQ(PlainToken::getEntry(id).refCount, 1);
    copy.setName("sun");  // found: the last reference of "ship" goes
    EXPECT_EQ(copy, ship);
    EXPECT_EQ(PlainToken::getTable().count(), 1);
    EXPECT_EQ(PlainToken::getEntry(ship.getId()).refCount, 2);
}

TEST_F(elTokenTest, resetIfEmptyStartsIdsAgain) {
    elTokenTable& table = PlainToken::getTable();
    {
        PlainToken a("a"), b("b");
        table.resetIfEmpty();
        // With entries live, resetIfEmpty changes nothing.
        EXPECT_STREQ(b.getString(), "b");
    }
    table.resetIfEmpty();
    PlainToken c("c");
    // After a and b are gone the reset restarts ids at 0.
    EXPECT_EQ(c.getId(), 0);
}

TEST_F(elTokenTest, everyTagHasItsTableAndTraits) {
    // The token type is taken from the argument, so one lambda checks every type's table and
    // traits.
    auto check = [](auto token, const char* debugName, bool caseSensitive) {
        using Token = decltype(token);
        EXPECT_STREQ(Token::getTable().debugName(), debugName);
        Token mixed("Ab\\C");
        Token lower("ab\\c");
        EXPECT_EQ(mixed == lower, !caseSensitive) << debugName;
        EXPECT_STREQ(mixed.getString(), caseSensitive ? "Ab\\C" : "ab\\c") << debugName;
    };
    check(elToken(), "elToken", false);
    check(elName(), "elName", false);
    check(elResource(), "elResource", false);
    check(elInstance(), "elInstance", false);
    check(elAudioName(), "elAudioName", false);
    check(elModelResource(), "elModelResource", false);
    check(elAnimationResource(), "elAnimationResource", false);
    check(elTextureResource(), "elTextureResource", false);
    check(elPhysResource(), "elPhysResource", false);
    check(elPhysName(), "elPhysName", false);
    check(elLinkName(), "elLinkName", true);
    check(elXmlName(), "elXmlName", false);
}

TEST_F(elTokenTest, fullPoolLeavesNewNamesUnsetAndKeepsExistingOnes) {
    PlainToken kept("kept");
    PlainToken moving("moving");
    fillNamePool(holders);

    PlainToken fresh("fresh");
    // The pool cannot hold the new name, so the token is left unset and no entry is added.
    EXPECT_EQ(fresh.getId(), -1);
    EXPECT_FALSE(fresh.isValid());
    EXPECT_EQ(PlainToken::getTable().count(), 2);

    PlainToken again("KEPT");  // found without any pool space
    EXPECT_EQ(again, kept);
    PlainToken empty("");
    // The empty name needs no pool space, so it still gets an id.
    EXPECT_NE(empty.getId(), -1);

    // "moving" goes before the insert; its two units are too few for "another name".
    moving.setName("another name");
    // The old name was released before the insert failed, so moving is left unset and "moving" is
    // gone.
    EXPECT_EQ(moving.getId(), -1);
    EXPECT_EQ(PlainToken::getTable().find("moving"), -1);

    // Dropping the holders frees the pool, and the same insert now succeeds.
    holders.clear();
    moving.setName("another name");
    EXPECT_STREQ(moving.getString(), "another name");
}

// A random run of token operations against a model that counts references per name, with the
// pool filling up now and then. After every step each token must show its name, the table must
// hold exactly the model's names with their counts, and the pool's blocks must be consistent and
// hold exactly the live names.
template <class Token>
void runAgainstModel(unsigned seed, bool caseSensitive) {
    // Fixed seeds make each run repeatable.
    std::mt19937 random(seed);
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };

    std::vector<std::string> vocabulary;
    // Letters include both separators and bytes above 0x7F, which are not folded.
    const std::string letters = "abcXYZ\\/_.\xC3\xA9";
    for (int i = 0; i < 80; ++i) {
        const size_t kind = below(10);
        // Four in ten names are 0 to 6 bytes, four in ten 7 to 40, and two in ten 2000 to 11999,
        // which fill the pool now and then.
        const size_t length = kind < 4 ? below(7) : kind < 8 ? 7 + below(34) : 2000 + below(10000);
        std::string name;
        for (size_t k = 0; k < length; ++k) name += letters[below(letters.size())];
        vocabulary.push_back(name);
    }
    auto rawName = [&] {
        std::string name = vocabulary[below(vocabulary.size())];
        for (char& c : name) {
            // Upper-cases about a third of the lower-case ASCII letters, so folding is exercised.
            if (c >= 'a' && c <= 'z' && below(3) == 0) c = static_cast<char>(c - 32);
        }
        return name;
    };
    // Mirrors the traits used here: only A to Z fold, and only when not case-sensitive;
    // backslashes stay.
    auto normalised = [&](std::string name) {
        if (!caseSensitive) {
            for (char& c : name) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            }
        }
        return name;
    };

    // Maps each live normalised name to the number of tokens holding it; expected[k] is the name
    // token k should show, or none.
    std::map<std::string, int> references;
    std::vector<Token> tokens;
    std::vector<std::optional<std::string>> expected;
    auto drop = [&](const std::optional<std::string>& name) {
        if (name && --references[*name] == 0) references.erase(*name);
    };
    auto take = [&](const std::optional<std::string>& name) {
        if (name) ++references[*name];
    };
    // A failed insert must mean that no free block could hold the name.
    auto checkOutcome = [&](const Token& token,
                            const std::string& name) -> std::optional<std::string> {
        if (token.getId() != -1) return name;
        // Empty names take no pool space and live names are found without any, so neither may
        // fail.
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(references.count(name), 0u);
        EXPECT_GT(unitsFor(name.size()), walkNamePool().largestFree);
        return std::nullopt;
    };

    elTokenTable& table = Token::getTable();
    for (int step = 0; step < 3000; ++step) {
        // Past 150 tokens every step removes one; with none, the only choice is creating one.
        const size_t op = tokens.size() > 150 ? 3 : below(tokens.empty() ? 1 : 7);
        const size_t i = tokens.empty() ? 0 : below(tokens.size());
        const size_t j = tokens.empty() ? 0 : below(tokens.size());
        switch (op) {
            case 0: {
                const std::string raw = rawName();
                tokens.emplace_back(raw.c_str());
                expected.push_back(checkOutcome(tokens.back(), normalised(raw)));
                take(expected.back());
                break;
            }
            case 1:
                // The copy is made before push_back, so a reallocation cannot leave tokens[i]
                // dangling while it is read.
                tokens.push_back(Token(tokens[i]));
                expected.push_back(expected[i]);
                take(expected.back());
                break;
            case 2:
                tokens[i].release();
                drop(expected[i]);
                expected[i].reset();
                break;
            case 3:
                // Swapping to the back and popping destroys token i, which drops its reference.
                std::swap(tokens[i], tokens.back());
                std::swap(expected[i], expected.back());
                tokens.pop_back();
                drop(expected.back());
                expected.pop_back();
                break;
            case 4:
            case 5: {
                const std::string raw = rawName();
                tokens[i].setName(raw.c_str());
                // The old name is dropped before checkOutcome, matching the table, which releases
                // it before the insert.
                drop(expected[i]);
                expected[i] = checkOutcome(tokens[i], normalised(raw));
                take(expected[i]);
                break;
            }
            case 6:
                // i may equal j, which also tests self-assignment.
                tokens[i] = tokens[j];
                drop(expected[i]);
                expected[i] = expected[j];
                take(expected[i]);
                break;
        }

        for (size_t k = 0; k < tokens.size(); ++k) {
            ASSERT_EQ(tokens[k].getId() != -1, expected[k].has_value()) << "step " << step;
            if (expected[k]) {
                ASSERT_EQ(tokens[k].getString(), *expected[k]) << "step " << step;
            }
        }
        // The table holds one entry per distinct live name.
        ASSERT_EQ(table.count(), static_cast<int32_t>(references.size())) << "step " << step;
        int expectedUnits = 0;
        for (const auto& [name, count] : references) {
            const int32_t id = table.find(name.c_str());
            ASSERT_NE(id, -1) << "step " << step;
            // slotOf and idAt must be inverses for every live id.
            ASSERT_EQ(table.idAt(table.slotOf(id)), id);
            ASSERT_EQ(Token::getEntry(id).refCount, count) << "step " << step;
            // The empty name uses no pool units.
            if (!name.empty()) expectedUnits += unitsFor(name.size());
        }
        const PoolWalk walk = walkNamePool();
        ASSERT_EQ(walk.fault, "") << "step " << step;
        // The pool's used units equal those of the live names, so nothing is leaked or freed
        // twice.
        ASSERT_EQ(walk.usedUnits, expectedUnits) << "step " << step;
    }
    tokens.clear();
    // Destroying every token empties the table.
    EXPECT_EQ(table.count(), 0);
}

TEST_F(elTokenTest, randomOperationsMatchAReferenceCountModel) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        runAgainstModel<PlainToken>(seed, false);
        // Link tokens run with other seeds and as case-sensitive.
        runAgainstModel<LinkToken>(seed + 10, true);
    }
}

}  // namespace
