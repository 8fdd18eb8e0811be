#pragma once

#include <cstdint>

#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionRay.h"

// Process-wide scratch lists of the collision queries, shared by the collision device, its
// models and its triangle meshes: candidate triangle indices, and the rays of a batch packed
// together. One query uses them at a time.
vectorfast<uint32_t>& collisionTriangleScratch();
vectorfast<elCollisionRay>& collisionRayScratch();
