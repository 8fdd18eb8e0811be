#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"

// Physics files made with Bullet's serializer for the tests.
std::vector<uint8_t> sphereFile(float radius);
std::vector<uint8_t> boxFile(const elVec3& halfExtents);
// A compound of two spheres of the radius at x = -offset and x = +offset.
std::vector<uint8_t> twoSphereCompoundFile(float radius, float offset);
// A convex hull of the eight corners of the box.
std::vector<uint8_t> hullBoxFile(const elVec3& halfExtents);

elMatrix34 translation(float x, float y, float z);

// A file's bytes as the memory file manager takes them.
inline std::string asString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}
