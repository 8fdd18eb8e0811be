#pragma once

#include <cstdint>

#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionHit.h"
#include "engine/physics/elTrimeshPrimitive.h"
#include "engine/physics/wsCollisionModel.h"

// The triangle mesh the collision device makes over a cached collision model; its blocks come
// from a pool of 128. Triangles are one-sided: a ray hits only when it runs against the
// triangle's normal. The single-ray test reports the nearest hit; a batch reports every hit.
class wsTrimeshPrimitive final : public elTrimeshPrimitive,
                                 public elPooled<wsTrimeshPrimitive, 128> {
public:
    using elPooled<wsTrimeshPrimitive, 128>::operator new;
    using elPooled<wsTrimeshPrimitive, 128>::operator delete;

    // Acquires the named model from the collision-model cache, loading it on its first use.
    wsTrimeshPrimitive(const elModelResource& name, uint32_t mask);
    ~wsTrimeshPrimitive() override;

    bool rayTest(const elCollisionRay& ray, elCollisionHit* hit) override;
    void forwardToLinked(uint32_t /*a*/, uint32_t /*b*/, uint32_t /*c*/) override {}
    void debugDraw(const elVec3& centre, bool drawGrid) override;
    void collectTriangles(vectorfast<elCollisionTriangle>& out) override;
    void collectTrianglesInSphere(const elVec3& centre, float radius,
                                  vectorfast<elCollisionTriangle>& out,
                                  vectorfast<uint32_t>* candidates) override;
    void collectTrianglesInSphereWithNormals(const elVec3& centre, float radius,
                                             vectorfast<elCollisionTriangleWithNormal>& out,
                                             vectorfast<uint32_t>* candidates) override;
    void collectShadowTriangles(const elVec3& centre, float radius, float minNormalY,
                                float maxAbove, float maxBelow, uint32_t excludedSurfaces,
                                const elMatrix34& transform, bool identity,
                                vectorfast<wsShadowReceiverTriangle>& out,
                                vectorfast<uint32_t>* candidates) override;
    const elTriangleIndices* triangles() override;
    int32_t triangleCount() override;
    const elVec3* vertices() override;
    int32_t vertexCount() override;
    const int16_t* surfaceTypes() override;

    // Tests every queued ray against the triangles in the batch's bounds and appends every hit
    // to its ray's list (unsorted). True when any ray hit.
    bool rayTestBatch(const vectorfast<elCollisionQueuedRay>& rays, const elVec3& minimum,
                      const elVec3& maximum);
    // collectTrianglesInSphereWithNormals for the renderer's decals, on the model's second
    // visited array and the caller's candidate list.
    void collectDecalTriangles(const elVec3& centre, float radius,
                               vectorfast<elCollisionTriangleWithNormal>& out,
                               vectorfast<uint32_t>& candidates);

    // The one-sided triangle test: the distance along the ray when it hits.
    static bool intersectTriangle(const elVec3& v0, const elVec3& v1, const elVec3& v2,
                                  const elCollisionRay& ray, float& distance);

    wsCollisionModel* model() const { return model_.get(); }
    const elModelResource& modelName() const { return modelName_; }

private:
    bool modelLoaded() const { return model_ && model_->isLoaded(); }
    void fillHit(elCollisionHit& hit, const elCollisionRay& ray, uint32_t triangle, float distance);
    template <class Record>
    void collectInSphere(const elVec3& centre, float radius, vectorfast<Record>& out,
                         vectorfast<uint32_t>& candidates, elVisitedBits bits);

    elModelResource modelName_;
    elSSP<wsCollisionModel> model_;
};
