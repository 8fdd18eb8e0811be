/*
 * Tests the scene-link text parsers. Each returns how many characters it used, and 0 means nothing
 * was read and the output was left as it was. Words skip leading spaces, tabs, line ends and
 * commas, then run to the next space. Numbers are read from the front of their word, and values
 * that are not finite or are out of range are refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/tools/elSceneLinkParse.h"

TEST(SceneLinkParsers, WordsRunToTheNextSpaceAfterTheSeparators) {
    struct Case {
        const char* text;
        size_t size;
        const char* word;  // null: nothing found
        size_t consumed;
    };
    // " \t\r\n,name rest" uses five separators plus four letters, 9 in all. With a size of 5,
    // "longword" keeps 4 characters and the terminator, but all 8 characters are consumed.
    const Case cases[] = {
        {"GET a b", 64, "GET", 3},
        {" \t\r\n,name rest", 64, "name", 9},
        {"a,b\tc d", 64, "a,b\tc", 5},    // commas and tabs inside a word stay in it
        {"longword next", 5, "long", 8},  // cut to size - 1, the whole word consumed
        {"", 64, nullptr, 0},
        {" , \t", 64, nullptr, 0},
        {"last", 64, "last", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[64] = "untouched";
        EXPECT_EQ(parseWord(out, c.size, c.text), c.consumed);
        EXPECT_STREQ(out, c.word ? c.word : "untouched");
    }
    EXPECT_EQ(skipSeparators("\t\n\r ,x"), 5u);
    // A null output buffer reads nothing.
    EXPECT_EQ(parseWord(nullptr, 4, "x"), 0u);
}

TEST(SceneLinkParsers, NumbersAreReadFromTheFrontOfTheirWordWithinRange) {
    struct Case {
        const char* text;
        bool found;
        int32_t value;
    };
    // The int32 limits are accepted and one past them is refused. Letters after the digits end the
    // number, so "12abc" gives 12.
    const Case ints[] = {
        {" 42 rest", true, 42},
        {"-7", true, -7},
        {"12abc", true, 12},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"abc", false, 0},
        {"", false, 0},
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(c.text);
        int32_t out = 5;
        const size_t consumed = parseInt(out, c.text);
        EXPECT_EQ(consumed != 0, c.found);
        EXPECT_EQ(out, c.found ? c.value : 5);
    }

    const std::string longNumber(80, '1');
    struct FloatCase {
        const char* text;
        bool found;
        float value;
    };
    // The comma ends "1,2,3" after the 1. Hex text, a value beyond float range (1e39) and an
    // 80-digit number are all refused, and the output always stays finite.
    const FloatCase floats[] = {
        {"1.5", true, 1.5f},
        {"-2e3", true, -2000.0f},
        {".25x", true, 0.25f},
        {"1,2,3", true, 1.0f},
        {"nan", false, 0},
        {"inf", false, 0},
        {"-infinity", false, 0},
        {"1e39", false, 0},
        {"0x10", false, 0},
        {"word", false, 0},
        {longNumber.c_str(), false, 0},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.text);
        float out = 7.0f;
        const size_t consumed = parseFloat(out, c.text);
        EXPECT_EQ(consumed != 0, c.found);
        EXPECT_EQ(out, c.found ? c.value : 7.0f);
        EXPECT_TRUE(std::isfinite(out));
    }
}

// Unlike the numbers, a bool is always written: 1 when the value is above zero, and 0 for anything
// else, a missing value included.
TEST(SceneLinkParsers, BoolsAreNumbersAboveZeroAndFalseWhenMissing) {
    const struct {
        const char* text;
        uint8_t value;
    } cases[] = {{"1", 1}, {"5", 1}, {"0", 0}, {"-3", 0}, {"", 0}, {"yes", 0}};
    for (const auto& c : cases) {
        uint8_t out = 9;
        parseBool(out, c.text);
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(SceneLinkParsers, VectorsAndMatricesAreFloatsInARow) {
    elVec3 v(9, 9, 9);
    EXPECT_EQ(parseVec3(v, "1 2 3"), 5u);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);

    // Without spaces the first value's word is the whole text.
    v = elVec3(9, 9, 9);
    // The five characters are consumed as x's word, so y and z keep their old values.
    EXPECT_EQ(parseVec3(v, "1,2,3"), 5u);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 9.0f);
    EXPECT_EQ(v.z, 9.0f);

    // Separators in front of each value, commas among them.
    elVec4 c(0, 0, 0, 0);
    EXPECT_EQ(parseVec4(c, " 0.5, 1 ,0.25 1"), std::strlen(" 0.5, 1 ,0.25 1"));
    EXPECT_EQ(c.x, 0.5f);
    EXPECT_EQ(c.y, 1.0f);
    EXPECT_EQ(c.z, 0.25f);
    EXPECT_EQ(c.w, 1.0f);

    elMatrix34 m;
    // Twelve floats fill four rows of three in order, so the last three land in row 3.
    parseMatrix(m, "1 2 3 4 5 6 7 8 9 10 11 12");
    EXPECT_EQ(m.rows[0].x, 1.0f);
    EXPECT_EQ(m.rows[1].y, 5.0f);
    EXPECT_EQ(m.rows[2].z, 9.0f);
    EXPECT_EQ(m.rows[3].x, 10.0f);
    EXPECT_EQ(m.rows[3].z, 12.0f);
}
