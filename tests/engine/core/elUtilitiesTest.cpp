/*
 * Checks four engine helpers against values worked out inside the test itself. formatString is
 * checked for truncation and for the length it returns, and randomFloat for its state step and its
 * range. seedMersenneTwister is compared with a std::mt19937 given the same seed, and
 * getMicroseconds with a real sleep. The timing test sets g_ticksPerMicrosecond from the platform
 * counter frequency before taking its first reading.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/elClock.h"
#include "engine/core/elFormat.h"
#include "engine/core/elRandom.h"
#include "platform/kernel/pfClock.h"

TEST(formatString, TruncatesAndReportsTheWholeLength) {
    char buffer[8];
    memset(buffer, 'x', sizeof buffer);
    // The return is the length the whole text needs, here 3, even when there is no room to write
    // any of it.
    EXPECT_EQ(formatString(buffer, 0, "%s", "abc"), 3);
    EXPECT_EQ(buffer[0], 'x') << "capacity 0 writes nothing";
    // A width of 20 needs 20 characters, but 8 bytes hold only 7 of them plus the terminator, so
    // the buffer gets seven zeros while the return stays 20.
    EXPECT_EQ(formatString(buffer, 8, "%020d", 7), 20);
    EXPECT_STREQ(buffer, "0000000");
    EXPECT_EQ(formatString(buffer, 8, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buffer, "12-ab");
}

TEST(randomFloat, KnownStepsAndDegenerateRange) {
    int32_t state = 0;
    // state 0 -> 665034383, rotated left 13 -> low 16 bits 0x... computed independently below.
    uint32_t expected = 665034383u;
    // The rotation is done in uint32_t, so the 13 bits shifted out of the top come back in at the
    // bottom.
    expected = (expected << 13) | (expected >> 19);
    float value = randomFloat(state, 0.0f, 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(state), expected);
    // The expected float is the low 16 bits of the new state divided by 65535, so both ends of the
    // unit range can be reached.
    EXPECT_FLOAT_EQ(value, static_cast<float>((expected & 0xFFFF) / 65535.0));
    for (int i = 0; i < 1000; ++i) {
        float v = randomFloat(state, -2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
    // When both bounds are equal, the range is empty and the call returns that single value.
    EXPECT_EQ(randomFloat(state, 4.5f, 4.5f), 4.5f);
}

TEST(seedMersenneTwister, MatchesTheReferenceGeneratorsState) {
    uint32_t words[kMersenneTwisterWords];
    elMersenneTwister generator;
    generator.words = words;
    seedMersenneTwister(19650218u, generator);
    EXPECT_EQ(generator.flags[0], 1);
    EXPECT_EQ(generator.flags[1], 1);
    // A freshly seeded standard engine writes exactly its 624 seeded words.
    std::stringstream state;
    // Streaming a standard engine writes its state words in order, so each >> below reads the next
    // expected word.
    state << std::mt19937(19650218u);
    for (uint32_t i = 0; i < kMersenneTwisterWords; ++i) {
        uint32_t expected = 0;
        state >> expected;
        ASSERT_EQ(words[i], expected) << i;
    }
}

TEST(getMicroseconds, CountsMicrosecondsOfTheCounter) {
    int64_t frequency = 0;
    ASSERT_TRUE(pfQueryCounterFrequency(frequency));
    g_ticksPerMicrosecond = static_cast<double>(frequency) / 1000000.0;
    uint32_t before = getMicroseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint32_t elapsed = getMicroseconds() - before;  // a difference stays right across the wrap
    // The lower bound is the 20 ms sleep; the two-second ceiling only allows for a slow or busy
    // machine.
    EXPECT_GE(elapsed, 20000u);
    EXPECT_LT(elapsed, 2000000u);
}
