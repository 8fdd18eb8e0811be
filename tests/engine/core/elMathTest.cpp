#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/elMath.h"

TEST(elMathTest, ClampLetsLowWinOnlyBelowIt) {
    struct Case {
        float x, lo, hi, expected;
    };
    const Case cases[] = {
        {5.0f, 0.0f, 3.0f, 3.0f},
        {-1.0f, 0.0f, 3.0f, 0.0f},
        {2.0f, 0.0f, 3.0f, 2.0f},
        {3.0f, 0.0f, 3.0f, 3.0f},
        {0.0f, 0.0f, 3.0f, 0.0f},
        // Inverted bounds: lo wins below lo, hi everywhere else.
        {1.0f, 3.0f, 0.0f, 3.0f},
        {5.0f, 3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(elMath::clamp(c.x, c.lo, c.hi), c.expected)
            << c.x << " in " << c.lo << ", " << c.hi;
    }
}

TEST(elMathTest, ScalarHelpersAtTheirBoundaries) {
    EXPECT_TRUE(elMath::isZero(1e-6f));
    EXPECT_TRUE(elMath::isZero(-1e-6f));
    EXPECT_FALSE(elMath::isZero(2e-6f));

    EXPECT_FLOAT_EQ(elMath::acosClamped(-2.0f), elMath::kPi);
    EXPECT_EQ(elMath::acosClamped(1.0f), 0.0f);
    EXPECT_EQ(elMath::acosClamped(7.0f), 0.0f);
    EXPECT_FLOAT_EQ(elMath::acosClamped(0.5f), std::acos(0.5f));

    EXPECT_EQ(elMath::max(1.0f, 2.0f), 2.0f);
    EXPECT_FALSE(std::signbit(elMath::max(0.0f, -0.0f)));  // the first wins a tie
    EXPECT_TRUE(std::signbit(elMath::max(-0.0f, 0.0f)));

    EXPECT_EQ(elMath::sign(-3.0f), -1.0f);
    EXPECT_EQ(elMath::sign(0.25f), 1.0f);
    EXPECT_EQ(elMath::sign(0.0f), 0.0f);
}

TEST(elMathTest, ApproachStopsExactlyOnTheTarget) {
    struct Case {
        float value, target, step, expected;
        bool reached;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.5f, 1.0f, true},     // already there
        {0.0f, 1.0f, 0.4f, 0.4f, false},    // upward, short
        {0.8f, 1.0f, 0.4f, 1.0f, true},     // upward, would overshoot
        {1.0f, 0.0f, 0.25f, 0.75f, false},  // downward, short
        {0.3f, 0.0f, 0.4f, 0.0f, true},     // downward, would overshoot
        {2.0f, 2.0f, 0.0f, 2.0f, true},     // zero step on the target
    };
    for (const Case& c : cases) {
        float v = c.value;
        EXPECT_EQ(elMath::approach(v, c.target, c.step), c.reached)
            << c.value << " -> " << c.target;
        EXPECT_FLOAT_EQ(v, c.expected) << c.value << " -> " << c.target;
    }
}

TEST(elMathTest, PositiveFmodNeverGoesNegative) {
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {
        {-2.0f, 1.0f, 1.0f},  // exact negative multiple gives |b|, not 0
        {-0.5f, 1.0f, 0.5f},   {2.5f, 1.0f, 0.5f},   {0.0f, 1.0f, 0.0f},
        {-0.25f, 2.0f, 1.75f}, {-0.5f, -1.0f, 0.5f},  // negative divisor uses |b|
        {-3.5f, 3.0f, 2.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(positiveFmod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
    }
}

// The angle constants are the very floats the game's code wrote out before they had one home.
TEST(elMathTest, AngleConstantsAreTheFloatsOfTheirLiterals) {
    EXPECT_EQ(elMath::kPi, 3.14159265f);
    EXPECT_EQ(elMath::kTwoPi, 6.2831855f);
    EXPECT_EQ(elMath::kHalfPi, 1.5707964f);
    EXPECT_EQ(elMath::kDegreesToRadians, 0.017453293f);
    EXPECT_EQ(elMath::kDegreesToRadians, 0.017453292f);
}
