#pragma once

#include <LinearMath/btTransform.h>

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"

// Conversions between the engine's row-vector transforms and Bullet's column-vector ones: Bullet's
// basis row i is the engine's column i, and the translation row is Bullet's origin.
btTransform toBtTransform(const elMatrix34& m);
elMatrix34 fromBtTransform(const btTransform& t);

inline btVector3 toBtVector(const elVec3& v) { return btVector3(v.x, v.y, v.z); }
inline elVec3 fromBtVector(const btVector3& v) { return elVec3(v.x(), v.y(), v.z()); }
