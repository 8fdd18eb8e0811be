/*
 * Gives gtest readable printers for the engine's vector, matrix and quaternion types, plus
 * tolerant comparisons that return an AssertionResult. Because of that, a failed EXPECT_TRUE
 * prints both values. Every comparison uses an absolute per-component tolerance, which defaults to
 * 1e-5.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/elMatrix34.h"
#include "engine/core/elQuat.h"
#include "engine/core/elVec3.h"

inline std::ostream& operator<<(std::ostream& os, const elVec3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const elMatrix34& m) {
    /* Row 3 is printed after a bar, set apart from the three rows before it. */
    return os << "[" << m.rows[0] << " " << m.rows[1] << " " << m.rows[2] << " | " << m.rows[3]
              << "]";
}

inline std::ostream& operator<<(std::ostream& os, const elQuat& q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

inline ::testing::AssertionResult vecNear(const elVec3& a, const elVec3& b, float tol = 1e-5f) {
    for (int i = 0; i < 3; ++i) {
        /* The test is written as !(difference <= tol), so a NaN component, whose comparisons are
           all false, fails the check instead of passing it. */
        if (!(std::fabs(a[i] - b[i]) <= tol)) {
            return ::testing::AssertionFailure() << a << " differs from " << b;
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult matrixNear(const elMatrix34& a, const elMatrix34& b,
                                             float tol = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        /* Each of the four rows is compared as an elVec3 with the same tolerance, and the message
           names the first row that differs. */
        if (!vecNear(a.rows[r], b.rows[r], tol)) {
            return ::testing::AssertionFailure() << a << " differs from " << b << " in row " << r;
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult quatNear(const elQuat& a, const elQuat& b, float tol = 1e-5f) {
    /* A NaN in either quaternion also fails this check, because every comparison with NaN is
       false. */
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " differs from " << b;
}
