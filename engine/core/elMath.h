#pragma once

// Scalar helpers shared by the simulation, the scene and the UI. Every comparison here is exact
// as written; callers rely on the tie and boundary behaviour (see each function).
namespace elMath {

// Threshold of the zero and equality tests of scalars and vectors.
inline constexpr float kZeroEpsilon = 1e-6f;

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kHalfPi = kPi / 2.0f;
inline constexpr float kDegreesToRadians = kPi / 180.0f;

// True when |x| <= 1e-6.
bool isZero(float x);

// lo when lo > x; otherwise x when x < hi, else hi. With lo > hi, lo wins only below lo.
float clamp(float x, float lo, float hi);

// acos with its argument limited to [-1, 1]: below -1 gives pi, 1 and above give 0.
float acosClamped(float x);

// b when b > a, else a (the first argument on ties).
float max(float a, float b);

// -1, 1 or 0.
float sign(float x);

// Moves value toward target by step. Returns true, with value set exactly to target, once the
// step reaches or passes the target (at once when they are already equal); false otherwise.
bool approach(float& value, float target, float step);

// A stick or trigger reading through a dead zone: 0 up to lower in magnitude, 1 from upper,
// linear between, with the sign of x.
float applyDeadZone(float x, float lower, float upper);

}  // namespace elMath

// A remainder that never goes negative: fmod(a, b) for a >= 0; for a < 0, |b| - fmod(-a, b),
// which lies in (0, |b|] (an exact negative multiple of b gives |b|, not 0).
float positiveFmod(float a, float b);
