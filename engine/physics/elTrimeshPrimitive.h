#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionPrimitive3d.h"
#include "engine/physics/elCollisionTriangle.h"
#include "engine/physics/wsCollisionModel.h"

// A collision model in the collision device: the interface of triangle-mesh primitives. Every
// query works in the model's coordinates. A candidate list, where one is taken, receives the
// query's candidate triangle indices (emptied first); without one the collision device's scratch
// list serves. Collections append to their output without emptying it.
class elTrimeshPrimitive : public elCollisionPrimitive3d {
public:
    explicit elTrimeshPrimitive(uint32_t mask)
        : elCollisionPrimitive3d(elCollisionType::trimesh, mask) {}

    bool acceptsRay(const elCollisionRay& /*ray*/) override { return false; }

    // Draws the model near centre under the primitive's transform; a mask of 0 draws nothing.
    virtual void debugDraw(const elVec3& centre, bool drawGrid) = 0;
    // Every triangle in index order.
    virtual void collectTriangles(vectorfast<elCollisionTriangle>& out) = 0;
    // Every triangle listed in a grid cell that the sphere's bounding box touches; the
    // triangles themselves are not tested against the sphere.
    virtual void collectTrianglesInSphere(const elVec3& centre, float radius,
                                          vectorfast<elCollisionTriangle>& out,
                                          vectorfast<uint32_t>* candidates) = 0;
    virtual void collectTrianglesInSphereWithNormals(const elVec3& centre, float radius,
                                                     vectorfast<elCollisionTriangleWithNormal>& out,
                                                     vectorfast<uint32_t>* candidates) = 0;
    // The triangles near centre that may receive a shadow: facing up by at least minNormalY,
    // corner 0 less than maxAbove below and less than maxBelow above the centre, and no surface
    // bit in excludedSurfaces. The transform must be rigid; corners come out in world
    // coordinates.
    virtual void collectShadowTriangles(const elVec3& centre, float radius, float minNormalY,
                                        float maxAbove, float maxBelow, uint32_t excludedSurfaces,
                                        const elMatrix34& transform, bool identity,
                                        vectorfast<wsShadowReceiverTriangle>& out,
                                        vectorfast<uint32_t>* candidates) = 0;
    // The model's arrays, valid while the primitive lives; empty for a model that did not load.
    virtual const elTriangleIndices* triangles() = 0;
    virtual int32_t triangleCount() = 0;
    virtual const elVec3* vertices() = 0;
    virtual int32_t vertexCount() = 0;
    // Null when the model has no surface ids.
    virtual const int16_t* surfaceTypes() = 0;
};
