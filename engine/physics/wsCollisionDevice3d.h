#pragma once

#include <cstdint>

#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionDevice3d.h"

// The collision device. Made once at start-up (create) and published through the singleton
// pointer; render contexts read its registered primitives.
class wsCollisionDevice3d final : public elCollisionDevice3d {
public:
    // A pair test between a tested primitive and a registered one.
    using PairTest = bool (*)(elCollisionPrimitive3d* a, elCollisionPrimitive3d* b, void* user,
                              bool swapped);

    // Makes the device unless one exists.
    static void create();

    wsCollisionDevice3d();
    ~wsCollisionDevice3d() override;

    wsPlane3dPrimitive* createPlane(const elVec3& normal, float distance, uint32_t mask,
                                    int32_t surfaceId) override;
    wsTrimeshPrimitive* createTrimesh(const elModelResource& model, uint32_t mask) override;
    wsTrimeshPrimitive* createTrimeshExtended(const elModelResource& model, uint32_t a, uint32_t b,
                                              uint32_t c, uint32_t mask) override;
    void addPrimitive(const elSSP<elCollisionPrimitive3d>& primitive) override;
    // Removes the first entry: the last entry takes its place.
    void removePrimitive(elCollisionPrimitive3d* primitive) override;
    void clear() override;
    void releaseModels() override;
    bool rayQuery(const elCollisionRay& ray, elCollisionHitList* hits, uint32_t include,
                  uint32_t exclude) override;
    void setBatchMasks(uint32_t include, uint32_t exclude) override;
    void queueRay(const elCollisionRay& ray, elCollisionHitList* hits, uint8_t flag) override;
    bool runQueuedRays() override;
    void cacheModel(const elModelResource& model) override;
    int32_t collisionModelSize(const elModelResource& model) override;
    void debugDrawPrimitives(const elVec3& centre, bool drawGrid) override;
    bool collisionModelExists(const elModelResource& model) override;
    void resetQueryCount() override { queryCount_ = 0; }
    int32_t getQueryCount() override { return queryCount_; }
    bool collidePrimitive(elCollisionPrimitive3d* primitive, void* user, uint32_t include,
                          uint32_t exclude) override;
    bool getFlag() override { return flag_; }

    // Fills the pair-table entry for (tested type, registered type); types are 0 to 3.
    void setPairTest(int32_t testedType, int32_t registeredType, PairTest test, bool swap);

    const vectorfast<elSSP<elCollisionPrimitive3d>>& primitives() const { return primitives_; }
    const vectorfast<elCollisionQueuedRay>& queuedRays() const { return queuedRays_; }
    const elVec3& batchMinimum() const { return batchMinimum_; }
    const elVec3& batchMaximum() const { return batchMaximum_; }

private:
    struct PairEntry {
        PairTest test = nullptr;
        bool swap = false;
    };

    // Widens the batch bounds by a point.
    void widenBatch(const elVec3& point);

    vectorfast<elSSP<elCollisionPrimitive3d>> primitives_;
    vectorfast<elCollisionQueuedRay> queuedRays_;
    uint32_t batchInclude_ = 0;
    uint32_t batchExclude_ = 0;
    elVec3 batchMinimum_;
    elVec3 batchMaximum_;
    bool flag_ = false;
    int32_t queryCount_ = 0;
    PairEntry pairTable_[16];
};
