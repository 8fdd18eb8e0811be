#pragma once

#include <cmath>

// Two 32-bit floats: screen positions, sizes and texture coordinates.
struct elVec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr elVec2() = default;
    constexpr elVec2(float x_, float y_) : x(x_), y(y_) {}

    elVec2 operator+(const elVec2& b) const { return {x + b.x, y + b.y}; }
    elVec2 operator-(const elVec2& b) const { return {x - b.x, y - b.y}; }
    elVec2 operator*(float s) const { return {x * s, y * s}; }

    float length() const { return std::sqrt(x * x + y * y); }

    // Divides by the length when it is above 0; a zero vector stays as it is.
    void normalise() {
        float len = length();
        if (len > 0.0f) {
            x /= len;
            y /= len;
        }
    }

    // a + (b - a) t.
    static elVec2 lerp(const elVec2& a, const elVec2& b, float t) { return a + (b - a) * t; }
};

// True when either component differs (exact comparison).
inline bool vec2Differs(const elVec2& a, const elVec2& b) { return a.x != b.x || a.y != b.y; }
