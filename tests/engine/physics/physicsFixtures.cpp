/*
 * Builds small Bullet shapes on the stack and serialises each one with writeBulletShapeFile into a
 * byte vector, which the physics tests load or corrupt; translation makes a matrix that only
 * moves.
 */
#include "physicsFixtures.h"

#include <btBulletCollisionCommon.h>

#include "tools/elBulletFileWriter.h"

std::vector<uint8_t> sphereFile(float radius) {
    btSphereShape sphere(radius);
    return writeBulletShapeFile(sphere);
}

std::vector<uint8_t> boxFile(const elVec3& halfExtents) {
    btBoxShape box(btVector3(halfExtents.x, halfExtents.y, halfExtents.z));
    return writeBulletShapeFile(box);
}

// Two equal spheres at (-offset, 0, 0) and (+offset, 0, 0); twoSphereCompoundFile(1, 3) puts them
// at x = -3 and x = 3.
std::vector<uint8_t> twoSphereCompoundFile(float radius, float offset) {
    btSphereShape left(radius);
    btSphereShape right(radius);
    btCompoundShape compound;
    btTransform place = btTransform::getIdentity();
    place.setOrigin(btVector3(-offset, 0.0f, 0.0f));
    compound.addChildShape(place, &left);
    place.setOrigin(btVector3(offset, 0.0f, 0.0f));
    compound.addChildShape(place, &right);
    return writeBulletShapeFile(compound);
}

std::vector<uint8_t> hullBoxFile(const elVec3& h) {
    btConvexHullShape hull;
    // Bits 0, 1 and 2 of the corner index pick the sign of x, y and z; for example, corner 5 gives
    // (h.x, -h.y, h.z).
    for (int corner = 0; corner < 8; ++corner) {
        hull.addPoint(btVector3((corner & 1) ? h.x : -h.x, (corner & 2) ? h.y : -h.y,
                                (corner & 4) ? h.z : -h.z));
    }
    return writeBulletShapeFile(hull);
}

elMatrix34 translation(float x, float y, float z) {
    // Starts from the default elMatrix34 and sets only its translation.
    elMatrix34 m;
    m.translation() = elVec3(x, y, z);
    return m;
}
