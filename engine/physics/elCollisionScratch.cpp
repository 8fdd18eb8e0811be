/*
 * Function-local statics give one list of each kind for the whole process, built on first use.
 */
#include "engine/physics/elCollisionScratch.h"

vectorfast<uint32_t>& collisionTriangleScratch() {
    static vectorfast<uint32_t> list;
    return list;
}

vectorfast<elCollisionRay>& collisionRayScratch() {
    static vectorfast<elCollisionRay> list;
    return list;
}
