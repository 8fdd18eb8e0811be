/*
 * Keeps the list of registered collision primitives and answers queries against it: single ray
 * queries, batches of queued rays, and primitive-against-primitive tests dispatched through a 4 by
 * 4 table of pair functions. Each query that is given a hit list sorts that whole list by
 * distance; a query without a list stops at the first hit. queueRay grows a bounding box over
 * every queued ray's endpoints, and runQueuedRays hands that box with the whole batch to triangle
 * meshes, then empties the queue. Collision model files are found by name under graphics/ with the
 * .hzc extension.
 */
#include "engine/physics/wsCollisionDevice3d.h"

#include <new>
#include <string>

#include "engine/core/elFileManager.h"
#include "engine/graphics/elDrawPrim.h"
#include "engine/physics/elCollisionScratch.h"
#include "engine/physics/wsCollisionModel.h"
#include "engine/physics/wsPlane3dPrimitive.h"
#include "engine/physics/wsTrimeshPrimitive.h"

namespace {

constexpr size_t kPrimitiveRoom = 256;
constexpr size_t kQueuedRayRoom = 16;
constexpr size_t kTriangleScratchRoom = 4096;
constexpr size_t kModelSlots = 2048;

std::string collisionModelPath(const elModelResource& model) {
    // A model named "level" maps to "graphics/level.hzc".
    return std::string("graphics/") + model.getString() + ".hzc";
}

// Takes one block from a class's pool and gives it back, so that the pool's storage exists
// before the first primitive is made.
template <class T>
void warmPool() {
    T::pool().free(T::pool().allocate(sizeof(T), sizeof(T)), sizeof(T), sizeof(T));
}

}  // namespace

void wsCollisionDevice3d::create() {
    // A second call while a device exists makes nothing. With nothrow, an allocation failure
    // leaves no device either.
    if (getInstance() == nullptr) new (std::nothrow) wsCollisionDevice3d();
}

wsCollisionDevice3d::wsCollisionDevice3d() {
    warmPool<wsPlane3dPrimitive>();
    warmPool<wsTrimeshPrimitive>();
    // The scratch lists are shared by the collision code and reserved here, so the first queries
    // need not grow them.
    collisionRayScratch().reserve(kQueuedRayRoom);
    collisionTriangleScratch().reserve(kTriangleScratchRoom);
    primitives_.reserve(kPrimitiveRoom);
    queuedRays_.reserve(kQueuedRayRoom);
    wsCollisionModelCache::instance().reserve(kModelSlots);
}

wsCollisionDevice3d::~wsCollisionDevice3d() = default;

wsPlane3dPrimitive* wsCollisionDevice3d::createPlane(const elVec3& normal, float distance,
                                                     uint32_t mask, int32_t surfaceId) {
    // Returns null if the allocation fails; the caller owns the new primitive until it registers
    // it.
    return new (std::nothrow) wsPlane3dPrimitive(normal, distance, mask, surfaceId);
}

wsTrimeshPrimitive* wsCollisionDevice3d::createTrimesh(const elModelResource& model,
                                                       uint32_t mask) {
    return new (std::nothrow) wsTrimeshPrimitive(model, mask);
}

wsTrimeshPrimitive* wsCollisionDevice3d::createTrimeshExtended(const elModelResource& model,
                                                               uint32_t /*a*/, uint32_t /*b*/,
                                                               uint32_t /*c*/, uint32_t mask) {
    // The three extra arguments are ignored, so the result is the same as from createTrimesh.
    return createTrimesh(model, mask);
}

void wsCollisionDevice3d::addPrimitive(const elSSP<elCollisionPrimitive3d>& primitive) {
    primitives_.push_back(primitive);
}

void wsCollisionDevice3d::removePrimitive(elCollisionPrimitive3d* primitive) {
    for (size_t i = 0; i < primitives_.size(); ++i) {
        if (primitives_[i].get() != primitive) continue;
        // Swap-and-pop: only the first matching entry is removed, and the order of the rest is not
        // kept. A primitive that is not registered leaves the list unchanged.
        if (i + 1 != primitives_.size()) primitives_[i] = std::move(primitives_.back());
        primitives_.pop_back();
        return;
    }
}

void wsCollisionDevice3d::clear() {
    primitives_.clear();
    // The device's references are dropped before the model cache is purged.
    releaseModels();
}

void wsCollisionDevice3d::releaseModels() { purgeCollisionModels(); }

bool wsCollisionDevice3d::rayQuery(const elCollisionRay& ray, elCollisionHitList* hits,
                                   uint32_t include, uint32_t exclude) {
    // Counted even when no primitive is registered.
    ++queryCount_;
    if (primitives_.empty()) return false;
    // One record serves every primitive of the query.
    elCollisionHit record;
    bool anyHit = false;
    for (const elSSP<elCollisionPrimitive3d>& primitive : primitives_) {
        if (!primitive->matchesMasks(include, exclude) || !primitive->passesLinkGate(ray)) {
            continue;
        }
        // Without a hit list, primitives are asked only whether the ray hits, with no record to
        // fill.
        if (!primitive->rayTest(ray, hits ? &record : nullptr)) continue;
        // Any-hit mode: the first accepting primitive ends the query, and nothing is sorted.
        if (hits == nullptr) return true;
        hits->push_back(record);
        anyHit = true;
    }
    if (hits == nullptr) return false;
    // The whole list is sorted, including hits that were there before this query, while the result
    // only tells whether this query added any.
    sortHitsByDistance(*hits);
    return anyHit;
}

void wsCollisionDevice3d::setBatchMasks(uint32_t include, uint32_t exclude) {
    batchInclude_ = include;
    batchExclude_ = exclude;
}

void wsCollisionDevice3d::widenBatch(const elVec3& point) {
    for (int axis = 0; axis < 3; ++axis) {
        // The box always has minimum no greater than maximum, so a coordinate below the minimum
        // cannot also exceed the maximum, and the else-if is enough. For example, a box from 0 to
        // 5 on an axis, widened by 7, ends at 0 to 7.
        if (point[axis] < batchMinimum_[axis]) {
            batchMinimum_[axis] = point[axis];
        } else if (point[axis] > batchMaximum_[axis]) {
            batchMaximum_[axis] = point[axis];
        }
    }
}

void wsCollisionDevice3d::queueRay(const elCollisionRay& ray, elCollisionHitList* hits,
                                   uint8_t flag) {
    // The first queued ray resets the box to its origin, so bounds from a batch that has already
    // run do not carry over.
    if (queuedRays_.empty()) {
        batchMinimum_ = ray.origin;
        batchMaximum_ = ray.origin;
    } else {
        widenBatch(ray.origin);
    }
    widenBatch(ray.end());
    queuedRays_.push_back({ray, hits, flag});
    // Each queued ray counts as one query, as a rayQuery call does.
    ++queryCount_;
}

bool wsCollisionDevice3d::runQueuedRays() {
    bool anyHit = false;
    if (!primitives_.empty() && !queuedRays_.empty()) {
        elCollisionHit record;
        for (const elSSP<elCollisionPrimitive3d>& primitive : primitives_) {
            // Every ray in the batch is filtered by the batch masks set through setBatchMasks, not
            // by masks of its own.
            if (!primitive->matchesMasks(batchInclude_, batchExclude_)) continue;
            if (primitive->type() == elCollisionType::trimesh) {
                auto* mesh = static_cast<wsTrimeshPrimitive*>(primitive.get());
                // A triangle mesh tests the whole batch in one call, using the box that bounds all
                // queued endpoints.
                anyHit = mesh->rayTestBatch(queuedRays_, batchMinimum_, batchMaximum_) || anyHit;
                continue;
            }
            for (const elCollisionQueuedRay& queued : queuedRays_) {
                if (!primitive->passesLinkGate(queued.ray)) continue;
                if (!primitive->rayTest(queued.ray, &record)) continue;
                // A hit counts even for a queued ray that has no hit list; it just is not
                // recorded.
                anyHit = true;
                if (queued.hits) queued.hits->push_back(record);
            }
        }
    }
    // Every hit list is sorted, and the queue emptied, even when nothing was tested.
    for (const elCollisionQueuedRay& queued : queuedRays_) {
        if (queued.hits) sortHitsByDistance(*queued.hits);
    }
    queuedRays_.clear();
    return anyHit;
}

void wsCollisionDevice3d::cacheModel(const elModelResource& model) {
    wsCollisionModelCache& cache = wsCollisionModelCache::instance();
    cache.acquire(model);
    // Acquiring and at once releasing leaves no reference held by the device; whether the model
    // stays loaded is up to the cache.
    cache.release(model);
}

int32_t wsCollisionDevice3d::collisionModelSize(const elModelResource& model) {
    elFileManager* files = elFileManager::getInstance();
    // Gives -1 when there is no file manager; otherwise it passes on whatever the file manager
    // reports for the model's path.
    return files ? files->fileSize(collisionModelPath(model).c_str()) : -1;
}

bool wsCollisionDevice3d::collisionModelExists(const elModelResource& model) {
    elFileManager* files = elFileManager::getInstance();
    return files != nullptr && files->fileExists(collisionModelPath(model).c_str());
}

void wsCollisionDevice3d::debugDrawPrimitives(const elVec3& centre, bool drawGrid) {
    elDrawPrim* draw = elDrawPrim::getInstance();
    if (draw == nullptr) return;
    for (const elSSP<elCollisionPrimitive3d>& registered : primitives_) {
        // Walks each registered primitive and every primitive linked after it; only triangle
        // meshes draw anything.
        for (elCollisionPrimitive3d* primitive = registered.get(); primitive != nullptr;
             primitive = primitive->linked()) {
            draw->setColour(elVec4(1.0f, 1.0f, 1.0f, 1.0f));
            if (primitive->type() == elCollisionType::trimesh) {
                static_cast<elTrimeshPrimitive*>(primitive)->debugDraw(centre, drawGrid);
            }
        }
    }
}

bool wsCollisionDevice3d::collidePrimitive(elCollisionPrimitive3d* primitive, void* user,
                                           uint32_t include, uint32_t exclude) {
    bool remembered = false;
    for (const elSSP<elCollisionPrimitive3d>& registered : primitives_) {
        elCollisionPrimitive3d* other = registered.get();
        // A primitive is never tested against itself, and registered primitives that fail the
        // masks are skipped.
        if (other == primitive || !other->matchesMasks(include, exclude)) continue;
        const int32_t tested = primitive->type();
        const int32_t found = other->type();
        if (tested < 0 || tested > 3 || found < 0 || found > 3) continue;
        // The table is indexed by tested type times 4 plus registered type: a tested type 1
        // against a registered type 3 uses entry 7.
        const PairEntry& entry = pairTable_[tested * 4 + found];
        if (entry.test == nullptr) continue;
        // A swapped entry passes the registered primitive first and sets the swapped flag, so one
        // function can serve both orders of a type pair.
        const bool hit = entry.swap ? entry.test(other, primitive, user, true)
                                    : entry.test(primitive, other, user, false);
        if (!hit) continue;
        // Without a user pointer the caller needs only a yes or no, so the first hit ends the
        // search.
        if (user == nullptr) return true;
        remembered = true;
    }
    return remembered;
}

void wsCollisionDevice3d::setPairTest(int32_t testedType, int32_t registeredType, PairTest test,
                                      bool swap) {
    // Types outside 0 to 3 are ignored, so the table is never indexed out of range; a later call
    // for the same pair overwrites the entry.
    if (testedType < 0 || testedType > 3 || registeredType < 0 || registeredType > 3) return;
    pairTable_[testedType * 4 + registeredType] = {test, swap};
}
