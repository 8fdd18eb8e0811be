#pragma once

// Three 32-bit floats: a position, a direction or a set of per-axis values.
//
// Operations that act on one vector are members; those that take several vectors are static,
// with the operand that is changed in place named first where there is one.
struct elVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr elVec3() = default;
    constexpr elVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Component 0, 1 or 2.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    elVec3 operator+(const elVec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    elVec3 operator-(const elVec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    elVec3 operator-() const { return {-x, -y, -z}; }
    elVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    elVec3& operator+=(const elVec3& b) { return *this = *this + b; }
    elVec3& operator-=(const elVec3& b) { return *this = *this - b; }
    elVec3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison; see equals for the tolerant one.
    bool operator==(const elVec3& b) const = default;

    void setZero() { x = y = z = 0.0f; }
    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }
    // Every component within 1e-6 of 0.
    bool isZero() const;

    // Scales the vector by s = 1 / length and returns s. A zero vector is not guarded against:
    // callers that may hold one use normaliseSafe.
    float normalise();
    // Like normalise, but a vector that isZero becomes (0, 0, 1).
    void normaliseSafe();
    elVec3 normalisedSafe() const;

    // This vector becomes a x b; a or b may be this vector.
    void cross(const elVec3& a, const elVec3& b);

    static float dot(const elVec3& a, const elVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Length and squared length of b - a.
    static float distance(const elVec3& a, const elVec3& b);
    static float distanceSquared(const elVec3& a, const elVec3& b);
    // Every component differs by at most 1e-6.
    static bool equals(const elVec3& a, const elVec3& b);
    // a x b written component by component into out, which must be neither a nor b.
    static void crossTo(const elVec3& a, const elVec3& b, elVec3& out);
    // a + (b - a) t; t is not limited to [0, 1].
    static elVec3 lerp(const elVec3& a, const elVec3& b, float t);
    // v becomes v - 2 (v.n) n; n must have unit length.
    static void reflect(elVec3& v, const elVec3& n);
    // Removes from v its part along axis and normalises the rest, both with the (0, 0, 1) rule
    // for zero vectors.
    static void orthonormalise(const elVec3& axis, elVec3& v);
};

inline elVec3 operator*(float s, const elVec3& v) { return v * s; }
