#pragma once

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/elBulletFileWriter.h"

// The physics file of a bar 6 long and 1 thick at size 1 (the file holds it at 100 units per
// unit): a body whose shape and whose bounding sphere disagree along its length.
inline std::string barBodyFile() {
    const btBoxShape bar(btVector3(300.0f, 50.0f, 50.0f));
    const std::vector<uint8_t> bytes = writeBulletShapeFile(bar);
    return std::string(bytes.begin(), bytes.end());
}
