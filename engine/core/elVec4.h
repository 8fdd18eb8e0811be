#pragma once

// Four 32-bit floats: colours and other four-component values.
struct elVec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr elVec4() = default;
    constexpr elVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// True when any of the four floats differs (exact comparison).
inline bool notEqual4(const elVec4& a, const elVec4& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

// a + (b - a) t per component.
inline elVec4 lerp4(const elVec4& a, const elVec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
}
