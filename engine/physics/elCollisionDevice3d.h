#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elSingleton.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/physics/elCollisionHit.h"

class wsPlane3dPrimitive;
class wsTrimeshPrimitive;

// The engine's ray-query service, apart from the physics world: game code makes collision
// primitives through it, registers them, and asks single rays or batches of rays against every
// registered primitive whose mask matches. A primitive takes part in a query when (mask &
// include) != 0 and (mask & exclude) == 0. Game thread only; queries are not reentrant.
class elCollisionDevice3d : public elSingleton<elCollisionDevice3d> {
public:
    // Creators hand out unregistered primitives, null when their memory is not there.
    virtual wsPlane3dPrimitive* createPlane(const elVec3& normal, float distance, uint32_t mask,
                                            int32_t surfaceId) = 0;
    virtual wsTrimeshPrimitive* createTrimesh(const elModelResource& model, uint32_t mask) = 0;
    virtual wsTrimeshPrimitive* createTrimeshExtended(const elModelResource& model, uint32_t a,
                                                      uint32_t b, uint32_t c, uint32_t mask) = 0;
    virtual void addPrimitive(const elSSP<elCollisionPrimitive3d>& primitive) = 0;
    virtual void removePrimitive(elCollisionPrimitive3d* primitive) = 0;
    // Drops every registered primitive, then the collision models nothing uses.
    virtual void clear() = 0;
    virtual void releaseModels() = 0;
    // With a list, every hit is appended and the list sorted by distance; without one, the
    // answer is whether anything is hit.
    virtual bool rayQuery(const elCollisionRay& ray, elCollisionHitList* hits, uint32_t include,
                          uint32_t exclude) = 0;
    virtual void setBatchMasks(uint32_t include, uint32_t exclude) = 0;
    virtual void queueRay(const elCollisionRay& ray, elCollisionHitList* hits, uint8_t flag) = 0;
    virtual bool runQueuedRays() = 0;
    // Loads the named collision model into the cache if it is not there.
    virtual void cacheModel(const elModelResource& model) = 0;
    // The size of the model's file, -1 when it does not exist.
    virtual int32_t collisionModelSize(const elModelResource& model) = 0;
    virtual void debugDrawPrimitives(const elVec3& centre, bool drawGrid) = 0;
    virtual bool collisionModelExists(const elModelResource& model) = 0;
    virtual void resetQueryCount() = 0;
    virtual int32_t getQueryCount() = 0;
    // Runs the pair tests of the primitive against every other registered primitive that
    // matches the masks.
    virtual bool collidePrimitive(elCollisionPrimitive3d* primitive, void* user, uint32_t include,
                                  uint32_t exclude) = 0;
    virtual bool getFlag() = 0;
};
