#pragma once

#include <cstdint>
#include <vector>

class btCollisionShape;

// Writes a physics file (".bullet") holding one collision shape, with its children when it is a
// compound, through Bullet's own serializer.
std::vector<uint8_t> writeBulletShapeFile(const btCollisionShape& shape);
