#include "tools/elBulletFileWriter.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <LinearMath/btSerializer.h>

std::vector<uint8_t> writeBulletShapeFile(const btCollisionShape& shape) {
    btDefaultSerializer serializer;
    serializer.startSerialization();
    shape.serializeSingleShape(&serializer);
    serializer.finishSerialization();
    const unsigned char* bytes = serializer.getBufferPointer();
    return std::vector<uint8_t>(bytes, bytes + serializer.getCurrentBufferSize());
}
