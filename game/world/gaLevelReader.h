#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elVec3.h"
#include "engine/script/elScriptValue.h"

// Reads the keys of one level-table entry (or the script's globals) with their kinds and ranges
// checked. Level data comes from scripts, so a key of the wrong kind, a number that is not finite
// or one outside its range is an error: the first one is kept as a message and the level fails
// its load instead of playing wrong. Missing keys take their defaults.
class gaLevelReader {
public:
    // Values a level may hold for distances, speeds, masses and energies.
    static constexpr float kLimit = 1.0e6f;

    explicit gaLevelReader(std::string* error) : error_(error) {}

    float number(const elScriptValue& table, const char* key, float fallback, float low = -kLimit,
                 float high = kLimit);
    int32_t integer(const elScriptValue& table, const char* key, int32_t fallback, int32_t low,
                    int32_t high);
    bool boolean(const elScriptValue& table, const char* key, bool fallback);
    // A table of three numbers; two are enough when allowTwo (z reads 0).
    elVec3 vector(const elScriptValue& table, const char* key, const elVec3& fallback,
                  bool allowTwo = false);
    std::string text(const elScriptValue& table, const char* key);
    // The same checks on a value already fetched (a global), named key in messages.
    float numberOf(const elScriptValue& value, const char* key, float fallback, float low = -kLimit,
                   float high = kLimit);
    elVec3 vectorOf(const elScriptValue& value, const char* key, const elVec3& fallback,
                    bool allowTwo = false);

    // One element of a list: a number, or text Lua reads as one, finite and within limit of 0.
    // False, with number left as it was, for anything else.
    static bool listNumber(const elScriptValue& element, float limit, float& number);

    bool failed() const { return error_ != nullptr && !error_->empty(); }
    void fail(const char* key, const char* what);

    // What placing generated objects (a belt's rocks) may cost one load, counted in tests of one
    // candidate against one obstacle: far above what a real level asks, far below a hang.
    static constexpr int64_t kPlacementWork = 20000000;
    // Charges tests to the load; false, failing it under key, once the whole allowance is spent.
    bool spendPlacementWork(int64_t tests, const char* key);

private:
    std::string* error_;
    int64_t placementWorkLeft_ = kPlacementWork;
};
