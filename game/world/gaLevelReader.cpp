/*
 * Reads checked values from level-script data: each getter fetches a field, returns the fallback
 * for nil, and on a value of the wrong kind, non-finite or outside its range records a message
 * through fail and still returns the fallback. Callers can therefore read a whole entry and test
 * failed() once afterwards. The table getters delegate to the *Of forms, which work on a value
 * already fetched. spendPlacementWork draws down one allowance per reader, so it is shared by
 * everything placed during a single load.
 */
#include "game/world/gaLevelReader.h"

#include <cmath>

// Only the first failure is kept: once the message is non-empty, later calls leave it alone, and
// with no error string nothing is recorded. Example: fail("Mass", "is out of range") yields "Mass"
// in quotes followed by the reason.
void gaLevelReader::fail(const char* key, const char* what) {
    if (error_ == nullptr || !error_->empty()) return;
    *error_ = std::string("\"") + key + "\" " + what;
}

bool gaLevelReader::spendPlacementWork(int64_t tests, const char* key) {
    // The allowance is never restored, so charges from every call in the load add up; once it is
    // below zero every later call returns false as well.
    placementWorkLeft_ -= tests;
    if (placementWorkLeft_ >= 0) return true;
    fail(key, "asks for more placement work than a level load may take");
    return false;
}

float gaLevelReader::number(const elScriptValue& table, const char* key, float fallback, float low,
                            float high) {
    return numberOf(table.getField(key), key, fallback, low, high);
}

float gaLevelReader::numberOf(const elScriptValue& value, const char* key, float fallback,
                              float low, float high) {
    if (value.isNil()) return fallback;
    // A string Lua reads as a number is one, as everywhere in Lua.
    if (!value.isNumber()) {
        fail(key, "is not a number");
        return fallback;
    }
    const float number = value.toNumber();
    // NaN fails isfinite. Both bounds are inclusive.
    if (!std::isfinite(number) || number < low || number > high) {
        fail(key, "is out of range");
        return fallback;
    }
    return number;
}

int32_t gaLevelReader::integer(const elScriptValue& table, const char* key, int32_t fallback,
                               int32_t low, int32_t high) {
    // The range check runs on the float value; the cast then truncates toward zero, so 2.7 reads
    // as 2 and -2.7 as -2.
    const float value = number(table, key, static_cast<float>(fallback), static_cast<float>(low),
                               static_cast<float>(high));
    return static_cast<int32_t>(value);
}

bool gaLevelReader::boolean(const elScriptValue& table, const char* key, bool fallback) {
    const elScriptValue value = table.getField(key);
    if (value.isNil()) return fallback;
    if (value.getType() != elScriptValue::typeBoolean) {
        fail(key, "is not a boolean");
        return fallback;
    }
    return value.toBool();
}

elVec3 gaLevelReader::vector(const elScriptValue& table, const char* key, const elVec3& fallback,
                             bool allowTwo) {
    return vectorOf(table.getField(key), key, fallback, allowTwo);
}

elVec3 gaLevelReader::vectorOf(const elScriptValue& value, const char* key, const elVec3& fallback,
                               bool allowTwo) {
    if (value.isNil()) return fallback;
    // Anything that is not a table counts as length 0, so it fails with the "needs" message rather
    // than a kind message.
    const int32_t length = value.getType() == elScriptValue::typeTable ? value.length() : 0;
    if (length < (allowTwo ? 2 : 3)) {
        fail(key, allowTwo ? "needs two numbers" : "needs three numbers");
        return fallback;
    }
    elVec3 result;
    // Elements past the third are ignored. Each element is held to kLimit, whatever range the
    // caller wants for the vector.
    for (int32_t i = 0; i < (length < 3 ? length : 3); ++i) {
        if (!listNumber(value.getFieldAt(i), kLimit, result[i])) {
            fail(key, "holds a value that is not a usable number");
            return fallback;
        }
    }
    return result;
}

bool gaLevelReader::listNumber(const elScriptValue& element, float limit, float& number) {
    // The value is read before the kind check, but it is used only after isNumber has passed.
    const float read = element.toNumber();
    if (!element.isNumber() || !std::isfinite(read) || std::fabs(read) > limit) return false;
    number = read;
    return true;
}

std::string gaLevelReader::text(const elScriptValue& table, const char* key) {
    const elScriptValue value = table.getField(key);
    if (value.isNil()) return {};
    if (value.getType() != elScriptValue::typeString) {
        fail(key, "is not a text");
        return {};
    }
    const char* text = value.toString();
    // A null string from the script value reads as empty text.
    return text != nullptr ? text : "";
}
