/*
 * Checks vectorfast against std::vector by running the same steps on both containers. After each
 * step it compares size, contents and live element counts. This is done for an element that moves
 * without throwing and for one that can only be copied. Item keeps counts of its live instances
 * and its copies in static fields, and it can be made to throw on a chosen copy. That exposes
 * leaks, double destruction and state left behind by a failed growth. Separate tests pin down the
 * growth rule, max_size, the length and range errors with their messages, and that growth moves
 * elements when moving cannot throw.
 */
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/vectorfast.h"

namespace {

// An element that counts its live instances and can be told to fail a later copy. With
// NothrowMove false it has no move constructor, so every transfer to a new block copies.
template <bool NothrowMove>
struct Item {
    // Shared by every instance of one Item type. expectSame compares it with the element counts of
    // both containers, and it must be back at 0 once both are destroyed.
    static inline int live = 0;
    static inline int copiesBeforeThrow = -1;  // -1: copies never fail
    // Counts only successful copies; a copy that throws is not counted.
    static inline int copies = 0;

    std::string text;

    Item() { ++live; }
    // Implicit so that a std::string converts, as the brace lists and emplace_back pass plain
    // strings.
    Item(std::string value) : text(std::move(value)) { ++live; }  // implicit on purpose
    Item(const Item& other) : text(other.text) {
        countCopy();
        ++live;
    }
    // The requires clause removes this constructor from CopyOnlyItem, so there every rvalue falls
    // back to the copy constructor and its failure countdown.
    Item(Item&& other) noexcept requires NothrowMove : text(std::move(other.text)) { ++live; }
    Item& operator=(const Item& other) {
        countCopy();
        text = other.text;
        return *this;
    }
    Item& operator=(Item&& other) noexcept requires NothrowMove {
        text = std::move(other.text);
        return *this;
    }
    ~Item() { --live; }

    bool operator==(const Item& other) const { return text == other.text; }

    static void countCopy() {
        // Once the countdown reaches 0, every copy throws until the test sets it back to -1. A
        // positive value lets that many copies succeed first.
        if (copiesBeforeThrow == 0) throw std::runtime_error("copy failed");
        if (copiesBeforeThrow > 0) --copiesBeforeThrow;
        ++copies;
    }
};

using MovableItem = Item<true>;
using CopyOnlyItem = Item<false>;

// One step of an operation table, applied alike to a vectorfast and to a std::vector.
struct Step {
    // Selects a case in apply's switch, from 0 to kOpCount - 1.
    int op;
    // a and b are raw numbers that apply reduces modulo the current size or a small limit. Only
    // the at() step may leave one past the end.
    size_t a;
    size_t b;
    // Becomes the element's text.
    int value;
};
// Must equal the number of cases in apply, or randomSteps would skip operations or pick ones that
// do nothing.
constexpr int kOpCount = 23;

// Applies a step and reports whether it threw out_of_range (the one throw a step may cause).
template <class V>
bool apply(const Step& step, V& v) {
    using T = typename V::value_type;
    // Built through the implicit string constructor, so the element's text is the step's value
    // written out in digits.
    const T value(std::to_string(step.value));
    // The position runs from 0 to size inclusive, so an insert may land at the end, and an empty
    // container always gets 0.
    const size_t pos = v.empty() ? 0 : step.a % (v.size() + 1);
    switch (step.op) {
        case 0: v.push_back(value); break;
        case 1:  // an element of its own
            // This pushes a reference into the container itself. It stays correct only if the
            // value is taken before any reallocation releases the old block.
            if (!v.empty()) v.push_back(v[step.a % v.size()]);
            break;
        case 2: v.emplace_back(std::to_string(step.value)); break;
        case 3:
            if (!v.empty()) v.pop_back();
            break;
        case 4: v.insert(v.begin() + pos, value); break;
        case 5:
            if (!v.empty()) v.insert(v.begin() + pos, v[step.b % v.size()]);
            break;
        // Inserts 0 to 4 copies; a count of zero must change nothing.
        case 6: v.insert(v.begin() + pos, step.b % 5, value); break;
        case 7:
            if (!v.empty()) v.insert(v.begin() + pos, step.b % 5, v[step.b % v.size()]);
            break;
        case 8: {
            const std::array<T, 4> range{T("r0"), T("r1"), T("r2"), T("r3")};
            // A forward range of 0 to 4 elements, whose length is known before the insert.
            v.insert(v.begin() + pos, range.begin(), range.begin() + step.b % 5);
            break;
        }
        case 9: {
            std::istringstream words("w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12");
            std::istream_iterator<std::string> from(words);
            for (size_t i = step.b % 13; i > 0; --i) ++from;  // leaves 1 to 13 words
            // istream_iterator is single-pass, so the number of words is not known until they have
            // all been read.
            v.insert(v.begin() + pos, from, std::istream_iterator<std::string>());
            break;
        }
        case 10:
            if (!v.empty()) v.erase(v.begin() + step.a % v.size());
            break;
        case 11: {
            const size_t from = v.empty() ? 0 : step.a % (v.size() + 1);
            // to stays between from and size, so when from equals size the range is empty.
            const size_t to = from + (v.size() == from ? 0 : step.b % (v.size() - from + 1));
            v.erase(v.begin() + from, v.begin() + to);
            break;
        }
        case 12: v.resize(step.a % 12); break;
        case 13: v.resize(step.a % 12, value); break;
        case 14:  // an element of its own
            // Grows by 0 to 5 copies of the first element, which is another reference into the
            // container itself.
            if (!v.empty()) v.resize(v.size() + step.b % 6, v[0]);
            break;
        // A reserve below the current capacity must change nothing that expectSame can see.
        case 15: v.reserve(step.a % 20); break;
        case 16:
            if (step.b % 4 == 0) v.clear();
            break;
        case 17: {
            // Covers copy construction and copy assignment onto a target of a different size. v
            // ends up holding its old contents plus value.
            V copy(v);
            copy.push_back(value);
            V target{T("x"), T("y")};
            target = copy;
            v = target;
            break;
        }
        case 18: {
            // Moves the contents through two containers and back into v. The moved-from containers
            // are only destroyed.
            V moved(std::move(v));
            V target{T("z")};
            target = std::move(moved);
            v = std::move(target);
            break;
        }
        case 19: {
            V other{T("s0"), T("s1"), T("s2")};
            // Three swaps, member, free and member again, leave v holding s0 to s2 and other
            // holding v's old contents.
            other.swap(v);
            swap(other, v);
            other.swap(v);
            break;
        }
        case 20: {
            const V& self = v;
            // Self-assignment through a const reference must leave v unchanged.
            v = self;
            break;
        }
        // An index from 0 to 9 may lie past the end. Both containers must then throw out_of_range,
        // and apply reports that instead of failing.
        case 21: try { v.at(step.a % 10) = value;
            } catch (const std::out_of_range&) {
                return true;
            }
            break;
        case 22:
            if (!v.empty()) {
                v.front() = value;
                // With a single element, front and back are the same element, so the second write
                // wins.
                v.back() = T(value.text + "b");
            }
            break;
    }
    return false;
}

template <class T>
void expectSame(const vectorfast<T>& fast, const std::vector<T>& reference, const char* where) {
    ASSERT_EQ(fast.size(), reference.size()) << where;
    ASSERT_EQ(fast.empty(), reference.empty()) << where;
    ASSERT_LE(fast.size(), fast.capacity()) << where;
    ASSERT_TRUE(std::equal(fast.begin(), fast.end(), reference.begin())) << where;
    ASSERT_EQ(T::live, static_cast<int>(fast.size() + reference.size())) << where;
}

template <class T>
void runAgainstReference(const std::vector<Step>& steps) {
    {
        vectorfast<T> fast;
        std::vector<T> reference;
        for (const Step& step : steps) {
            const std::string where = "op " + std::to_string(step.op);
            const bool fastThrew = apply(step, fast);
            const bool referenceThrew = apply(step, reference);
            // Both containers must agree on whether an at() step threw.
            ASSERT_EQ(fastThrew, referenceThrew) << where;
            expectSame(fast, reference, where.c_str());
        }
    }
    EXPECT_EQ(T::live, 0);
}

// Short scripts for the cases that matter most, then a long random run over every operation.
const std::vector<std::vector<Step>> kScripts = {
    {{0, 0, 0, 1}, {0, 0, 0, 2}, {1, 0, 0, 0}, {1, 2, 0, 0}, {1, 1, 0, 0}},  // push own elements
    {{0, 0, 0, 1}, {4, 0, 0, 2}, {4, 1, 0, 3}, {4, 9, 0, 4}, {5, 0, 3, 0}},  // insert one
    {{6, 0, 4, 7}, {7, 1, 3, 0}, {7, 0, 9, 0}, {8, 2, 3, 0}, {9, 1, 2, 0}},  // n copies, ranges
    {{6, 0, 4, 7}, {10, 0, 0, 0}, {11, 1, 2, 0}, {11, 0, 100, 0}, {10, 0, 0, 0}},  // erase
    {{13, 5, 0, 1}, {14, 0, 5, 0}, {12, 2, 0, 0}, {13, 11, 0, 2}, {12, 0, 0, 0}},  // resize
    {{15, 7, 0, 0}, {0, 0, 0, 1}, {17, 0, 0, 2}, {18, 0, 0, 0}, {19, 0, 0, 0}, {20, 0, 0, 0}},
    {{21, 0, 0, 1}, {0, 0, 0, 1}, {21, 0, 0, 2}, {21, 1, 0, 3}, {22, 0, 0, 4}},  // at, ends
};

// The same seed always produces the same steps, so a failing run repeats exactly.
std::vector<Step> randomSteps(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        steps.push_back(Step{static_cast<int>(random() % kOpCount), random() % 64, random() % 64,
                             static_cast<int>(random() % 1000)});
    }
    return steps;
}

TEST(vectorfastTest, matchesStdVectorOnScripts) {
    for (const auto& script : kScripts) {
        runAgainstReference<MovableItem>(script);
        runAgainstReference<CopyOnlyItem>(script);
    }
}

TEST(vectorfastTest, matchesStdVectorOnRandomOperations) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        runAgainstReference<MovableItem>(randomSteps(seed, 1500));
        // The two element types use different seeds, so each sees its own sequence of steps.
        runAgainstReference<CopyOnlyItem>(randomSteps(seed + 100, 1500));
    }
}

TEST(vectorfastTest, growsByHalfOrToTheRequiredSize) {
    vectorfast<int> v;
    std::vector<size_t> seen;
    for (int i = 0; i < 20; ++i) {
        // Growth adds half the old capacity, or as much as the new size needs if that is more.
        // Half of 1 is 0, so 1 becomes 2; after that come 3, 4, 6, 9, 13, 19 and 28.
        v.push_back(i);
        if (seen.empty() || seen.back() != v.capacity()) seen.push_back(v.capacity());
    }
    EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 3, 4, 6, 9, 13, 19, 28}));

    vectorfast<int> exact;
    exact.reserve(4);
    exact.resize(4);
    exact.push_back(0);
    // 4 plus half of 4 gives 6.
    EXPECT_EQ(exact.capacity(), 6u);
    exact.insert(exact.begin(), 20, 1);  // 25 needed, more than 6 + 3
    EXPECT_EQ(exact.capacity(), 25u);
    exact.resize(26);
    // 25 plus 12 gives 37, which covers the 26 needed.
    EXPECT_EQ(exact.capacity(), 37u);
}

TEST(vectorfastTest, growthTakesTheRequiredSizeNearTheMaximum) {
    struct Case {
        size_t capacity, required, maxSize, expected;
    };
    // With 66, adding half gives 99, within the maximum of 100. With 67 it gives exactly 100. With
    // 68 it gives 102, which passes 100, so growth takes just the required 69.
    const Case cases[] = {
        {0, 1, 100, 1},    {4, 5, 100, 6},     {4, 20, 100, 20},
        {66, 67, 100, 99}, {67, 68, 100, 100}, {68, 69, 100, 69},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vectorfastGrownCapacity(c.capacity, c.required, c.maxSize), c.expected)
            << c.capacity << " " << c.required;
    }
}

TEST(vectorfastTest, maximumSizeKeepsTheByteSizeWithin32Bits) {
    // The maximum is 4294967295 divided by the element size and rounded down, for example
    // 357913941 × 12 = 4294967292, which is still below 2^32.
    EXPECT_EQ((vectorfast<std::array<char, 12>>::max_size()), 357913941u);
    EXPECT_EQ((vectorfast<std::array<char, 6>>::max_size()), 715827882u);
    EXPECT_EQ(vectorfast<char>::max_size(), 4294967295u);
}

TEST(vectorfastTest, requestsBeyondTheMaximumThrowAndChangeNothing) {
    using Big = std::array<char, 12>;
    // Three elements at capacity 3; both values are checked again after every failed request.
    vectorfast<Big> v(3);
    const size_t max = v.max_size();
    auto expectTooLong = [&](auto request) {
        try {
            request();
            ADD_FAILURE() << "no length error";
        } catch (const std::length_error& error) {
            EXPECT_STREQ(error.what(), "vectorfast<T> too long");
        }
        EXPECT_EQ(v.size(), 3u);
        EXPECT_EQ(v.capacity(), 3u);
    };
    expectTooLong([&] { v.reserve(max + 1); });
    expectTooLong([&] { v.resize(max + 1); });
    // Inserting max - 2 into 3 elements would need max + 1.
    expectTooLong([&] { v.insert(v.end(), max - 2, Big{}); });
    // The constructor throws as well, and v is checked afterwards to be unchanged.
    expectTooLong([&] { vectorfast<Big> tooMany(max + 1); });
}

TEST(vectorfastTest, boundsTestedAccessThrowsOutOfRange) {
    vectorfast<int> v{1, 2, 3};
    EXPECT_EQ(v.at(2), 3);
    // The largest size_t must not wrap round into a valid index.
    for (size_t index : {size_t{3}, size_t{1000}, size_t(-1)}) {
        try {
            (void)std::as_const(v).at(index);
            ADD_FAILURE() << "no range error for " << index;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid vectorfast<T> subscript");
        }
    }
}

TEST(vectorfastTest, failedCopyDuringGrowthLeavesTheArrayUnchanged) {
    {
        // Capacity 3 and already full, so each push_back needs a new block, and for CopyOnlyItem
        // filling it means copying.
        vectorfast<CopyOnlyItem> v{std::string("a"), std::string("b"), std::string("c")};
        const CopyOnlyItem extra(std::string("d"));
        const auto* oldData = v.data();
        for (int failAt = 0; failAt <= 3; ++failAt) {
            CopyOnlyItem::copiesBeforeThrow = failAt;
            // Growing to 4 makes four copies, the three old elements and extra, so failAt from 0
            // to 3 makes each one of them throw in turn.
            EXPECT_THROW(v.push_back(extra), std::runtime_error) << failAt;
            CopyOnlyItem::copiesBeforeThrow = -1;
            EXPECT_EQ(v.data(), oldData);
            EXPECT_EQ(v.capacity(), 3u);
            ASSERT_EQ(v.size(), 3u);
            EXPECT_EQ(v[2].text, "c");
            // Three elements in v plus extra; every partly built copy has already been destroyed.
            EXPECT_EQ(CopyOnlyItem::live, 4);
        }

        // A copy assignment that needs a new block keeps the target on failure.
        vectorfast<CopyOnlyItem> target{std::string("t")};
        CopyOnlyItem::copiesBeforeThrow = 2;
        // target has room for only one element, so taking v's three needs a new block, and the
        // third copy fails.
        EXPECT_THROW(target = v, std::runtime_error);
        CopyOnlyItem::copiesBeforeThrow = 2;
        EXPECT_THROW(vectorfast<CopyOnlyItem> copy(v), std::runtime_error);
        CopyOnlyItem::copiesBeforeThrow = -1;
        ASSERT_EQ(target.size(), 1u);
        EXPECT_EQ(target[0].text, "t");
        // v's three elements, extra, and target's one.
        EXPECT_EQ(CopyOnlyItem::live, 5);
    }
    EXPECT_EQ(CopyOnlyItem::live, 0);
}

TEST(vectorfastTest, growthMovesElementsThatMoveWithoutThrowing) {
    vectorfast<MovableItem> v;
    for (int i = 0; i < 10; ++i) v.emplace_back(std::to_string(i));
    MovableItem::copies = 0;
    // The elements were built in place, and both the temporaries and every relocation during
    // growth must be moved, not copied.
    for (int i = 0; i < 50; ++i) v.push_back(MovableItem(std::to_string(i)));
    v.insert(v.begin(), MovableItem(std::string("front")));
    // Any relocation done by copying would raise this counter above 0.
    EXPECT_EQ(MovableItem::copies, 0);
    EXPECT_EQ(v.front().text, "front");
}

}  // namespace
