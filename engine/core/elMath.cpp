/*
 * Scalar helpers with no shared state; the order of each function's comparisons fixes its tie,
 * boundary and NaN results.
 */
#include "engine/core/elMath.h"

#include <cmath>

namespace elMath {

bool isZero(float x) { return std::fabs(x) <= kZeroEpsilon; }

float clamp(float x, float lo, float hi) {
    // For example, clamp(NaN, 0, 1) fails both tests and returns hi, 1.
    if (lo > x) return lo;
    return x < hi ? x : hi;
}

float acosClamped(float x) {
    if (x < -1.0f) return kPi;
    if (x >= 1.0f) return 0.0f;
    return std::acos(x);
}

float max(float a, float b) { return b > a ? b : a; }

float sign(float x) {
    if (x < 0.0f) return -1.0f;
    if (x > 0.0f) return 1.0f;
    return 0.0f;
}

bool approach(float& value, float target, float step) {
    if (target < value) {
        value -= step;
        if (target >= value) {
            value = target;
            return true;
        }
        return false;
    }
    value += step;
    // An overshoot snaps to the target: value 0.9, target 1 and step 0.25 give 1.15, then 1 and
    // true.
    if (target <= value) {
        value = target;
        return true;
    }
    return false;
}

float applyDeadZone(float x, float lower, float upper) {
    const float m = std::fabs(x);
    float f;
    if (m <= lower)
        f = 0.0f;
    else if (m >= upper)
        f = 1.0f;
    else
        f = (m - lower) / (upper - lower);
    return x < 0.0f ? -f : f;
}

}  // namespace elMath

float positiveFmod(float a, float b) {
    if (a >= 0.0f) return std::fmod(a, b);
    // For example, a -1 and b 3: fmod(1, 3) is 1, so the result is 2.
    return std::fabs(b) - std::fmod(-a, b);
}
