#pragma once

#include <cstdint>

// Result codes that the graphics and audio stand-ins return. Success is 0 (or the positive
// notReady), failures are negative; the values are this layer's own. pfResultName gives each
// code's symbolic name, which error messages append.
using pfResult = int32_t;

namespace pfResults {
constexpr pfResult ok = 0;
// Success without a result yet (a query whose data is not ready).
constexpr pfResult notReady = 1;
constexpr pfResult fail = -1;
constexpr pfResult outOfMemory = -2;
constexpr pfResult invalidArgument = -3;
constexpr pfResult notImplemented = -4;
constexpr pfResult invalidCall = -100;
constexpr pfResult notAvailable = -101;
constexpr pfResult deviceLost = -102;
constexpr pfResult deviceNotReset = -103;
constexpr pfResult outOfVideoMemory = -104;
constexpr pfResult driverInternalError = -105;
constexpr pfResult wasStillDrawing = -106;
constexpr pfResult audioInvalidCall = -200;
constexpr pfResult audioDeviceInvalidated = -201;
constexpr pfResult audioEffectCreationFailed = -202;
}  // namespace pfResults

inline bool pfFailed(pfResult result) { return result < 0; }

// The symbolic name of a code; "Unknown" for a code this layer never returns.
const char* pfResultName(pfResult result);
