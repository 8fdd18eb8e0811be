#pragma once

#include <cstddef>
#include <cstdint>

// True when Bullet's reader can read the physics file safely: Bullet's own layout for this build
// (single precision, native pointer size, little-endian) with the version and type table of the
// linked Bullet, chunks that lie inside the file, and collision shapes only, of the kinds
// Bullet's world importer builds (box, sphere, capsule, cylinder, convex hull, multi-sphere,
// plane and compounds of them), whose every pointer and count matches the chunks it refers to.
// Bullet's reader trusts every one of these, so anything else is refused before it reaches it.
bool isReadablePhysicsFile(const uint8_t* data, size_t size);
