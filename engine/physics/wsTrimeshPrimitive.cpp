/*
 * Tests rays against, and gathers triangles from, a collision model shared through the
 * collision-model cache; the constructor acquires the model by name and copies its named
 * references, and the destructor releases it by that name. Every query but debugDraw first checks
 * that the model is loaded. The model's spatial query then picks candidate triangle indices,
 * usually into the shared collisionTriangleScratch list, and each candidate is tested or copied
 * out. Corners are used as the model stores them, so rays and centres are taken in that space;
 * collectShadowTriangles alone maps its centre in and its corners back out. Because the scratch
 * list is shared, a candidate list read from it holds only until the next call that uses it.
 */
#include "engine/physics/wsTrimeshPrimitive.h"

#include "engine/physics/elCollisionScratch.h"

namespace {

// Rays closer to parallel than this miss, and edges carry this much tolerance.
constexpr float kTriangleEpsilon = 0.00001f;

}  // namespace

wsTrimeshPrimitive::wsTrimeshPrimitive(const elModelResource& name, uint32_t mask)
    : elTrimeshPrimitive(mask), modelName_(name) {
    // A null model leaves the primitive with no named references, and every query then comes back
    // empty.
    model_ = wsCollisionModelCache::instance().acquire(name);
    if (model_) {
        for (const elNamedReference& reference : model_->namedReferences()) {
            namedReferences().push_back(reference);
        }
    }
}

wsTrimeshPrimitive::~wsTrimeshPrimitive() { wsCollisionModelCache::instance().release(modelName_); }

bool wsTrimeshPrimitive::intersectTriangle(const elVec3& v0, const elVec3& v1, const elVec3& v2,
                                           const elCollisionRay& ray, float& distance) {
    const elVec3 e1 = v1 - v0;
    const elVec3 e2 = v2 - v0;
    elVec3 normal;
    // The normal is left unnormalised, so facing, b, c and s below all carry its length and can be
    // compared with one another without a division.
    normal.cross(e1, e2);
    const float facing = elVec3::dot(ray.direction, normal);
    // Only rays running against the normal go on; back-facing and near-parallel rays miss, and the
    // negated test also rejects a NaN facing.
    if (!(facing < -kTriangleEpsilon)) return false;
    const float denominator = -facing;
    const elVec3 w = ray.origin - v0;
    elVec3 edge;
    edge.cross(e2, w);
    // b and c are the hit's barycentric weights on e1 and e2 times denominator, so a sum above
    // denominator puts the hit past the third edge.
    const float b = elVec3::dot(ray.direction, edge);
    if (b < -kTriangleEpsilon) return false;
    edge.cross(w, e1);
    const float c = elVec3::dot(ray.direction, edge);
    if (c < -kTriangleEpsilon) return false;
    if (b + c > denominator) return false;
    // s is the ray parameter times denominator, which bounds distance to the range 0 to length in
    // multiples of direction. Example: for triangle (0,0,0),(1,0,0),(0,1,0) and a ray from
    // (0.25,0.25,2) along (0,0,-1), denominator is 1, b = c = 0.25, s = 2 and distance = 2.
    const float s = elVec3::dot(normal, w);
    if (s < 0.0f || s > denominator * ray.length) return false;
    distance = s / denominator;
    return distance >= 0.0f;
}

void wsTrimeshPrimitive::fillHit(elCollisionHit& hit, const elCollisionRay& ray, uint32_t triangle,
                                 float distance) {
    hit.distance = distance;
    hit.point = ray.origin + ray.direction * distance;
    hit.normal = model_->unitNormals()[triangle];
    hit.primitive = this;
    hit.surfaceId = model_->surfaceIdOf(triangle);
    hit.colour = elVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

bool wsTrimeshPrimitive::rayTest(const elCollisionRay& ray, elCollisionHit* hit) {
    if (!modelLoaded()) return false;
    // candidates is read after querySegment without being passed to it, so it sees whatever that
    // query leaves in the shared scratch list.
    vectorfast<uint32_t>& candidates = collisionTriangleScratch();
    candidates.clear();
    model_->querySegment(ray);
    if (candidates.empty()) return false;
    bool found = false;
    uint32_t nearest = 0;
    float nearestDistance = 0.0f;
    for (uint32_t t : candidates) {
        // Every candidate tested is marked touched, hit or not; an early any-hit return leaves the
        // remaining candidates unmarked.
        model_->markTouched(t);
        elVec3 a;
        elVec3 b;
        elVec3 c;
        model_->corners(t, a, b, c);
        float distance = 0.0f;
        if (!intersectTriangle(a, b, c, ray, distance)) continue;
        // With no hit record, the first intersection found answers the test, not the nearest one.
        if (hit == nullptr) return true;
        // Ties keep the earlier candidate.
        if (!found || distance < nearestDistance) {
            found = true;
            nearest = t;
            nearestDistance = distance;
        }
    }
    if (!found) return false;
    fillHit(*hit, ray, nearest, nearestDistance);
    return true;
}

bool wsTrimeshPrimitive::rayTestBatch(const vectorfast<elCollisionQueuedRay>& rays,
                                      const elVec3& minimum, const elVec3& maximum) {
    if (!modelLoaded() || rays.empty()) return false;
    vectorfast<uint32_t>& candidates = collisionTriangleScratch();
    candidates.clear();
    // One box query on the first visited array gives the triangle list that all rays in the batch
    // share.
    model_->queryBox(minimum, maximum, candidates, elVisitedBits::first);
    if (candidates.empty()) return false;
    vectorfast<elCollisionRay>& packed = collisionRayScratch();
    packed.clear();
    // Index r in packed matches rays[r], which is how hits find their list below.
    for (const elCollisionQueuedRay& queued : rays) packed.push_back(queued.ray);

    bool anyHit = false;
    // Triangles run in the outer loop and rays in the inner one, so each triangle's corners are
    // fetched once for the whole batch.
    for (uint32_t t : candidates) {
        elVec3 a;
        elVec3 b;
        elVec3 c;
        model_->corners(t, a, b, c);
        for (size_t r = 0; r < packed.size(); ++r) {
            float distance = 0.0f;
            if (!intersectTriangle(a, b, c, packed[r], distance)) continue;
            anyHit = true;
            // A ray without a hit list still makes the result true but records nothing.
            if (elCollisionHitList* hits = rays[r].hits) {
                fillHit(hits->emplace_back(), packed[r], t, distance);
            }
        }
    }
    // Both scratch lists are left empty for their next user.
    candidates.clear();
    packed.clear();
    return anyHit;
}

void wsTrimeshPrimitive::debugDraw(const elVec3& centre, bool drawGrid) {
    // Only model_ is checked, not whether it is loaded, and the model draws with the primitive's
    // transform.
    if (mask() == 0 || !model_) return;
    model_->debugDraw(transform(), centre, drawGrid);
}

void wsTrimeshPrimitive::collectTriangles(vectorfast<elCollisionTriangle>& out) {
    if (!modelLoaded()) return;
    const auto count = static_cast<uint32_t>(model_->triangleCount());
    // Reserves once, then appends every triangle in model order, untransformed, after what out
    // already holds.
    out.reserve(out.size() + count);
    for (uint32_t t = 0; t < count; ++t) {
        elCollisionTriangle& record = out.emplace_back();
        model_->corners(t, record.corners[0], record.corners[1], record.corners[2]);
        record.surfaceId = model_->surfaceIdOf(t);
    }
}

template <class Record>
void wsTrimeshPrimitive::collectInSphere(const elVec3& centre, float radius,
                                         vectorfast<Record>& out, vectorfast<uint32_t>& candidates,
                                         elVisitedBits bits) {
    // The list is cleared even when nothing is loaded, so it never carries a previous query's
    // indices.
    candidates.clear();
    if (!modelLoaded()) return;
    model_->querySphere(centre, radius, candidates, bits);
    out.reserve(out.size() + candidates.size());
    for (uint32_t t : candidates) {
        Record& record = out.emplace_back();
        model_->corners(t, record.corners[0], record.corners[1], record.corners[2]);
        record.surfaceId = model_->surfaceIdOf(t);
        // Only record types with a normal member get the model's unit normal, so one template
        // serves both triangle kinds.
        if constexpr (requires { record.normal; }) record.normal = model_->unitNormals()[t];
    }
}

void wsTrimeshPrimitive::collectTrianglesInSphere(const elVec3& centre, float radius,
                                                  vectorfast<elCollisionTriangle>& out,
                                                  vectorfast<uint32_t>* candidates) {
    // Without a caller list, the shared scratch list is used and overwritten.
    collectInSphere(centre, radius, out, candidates ? *candidates : collisionTriangleScratch(),
                    elVisitedBits::first);
}

void wsTrimeshPrimitive::collectTrianglesInSphereWithNormals(
    const elVec3& centre, float radius, vectorfast<elCollisionTriangleWithNormal>& out,
    vectorfast<uint32_t>* candidates) {
    collectInSphere(centre, radius, out, candidates ? *candidates : collisionTriangleScratch(),
                    elVisitedBits::first);
}

void wsTrimeshPrimitive::collectDecalTriangles(const elVec3& centre, float radius,
                                               vectorfast<elCollisionTriangleWithNormal>& out,
                                               vectorfast<uint32_t>& candidates) {
    // Uses the second visited array, as collectShadowTriangles does, kept apart from the first
    // used by the batch and sphere gathers.
    collectInSphere(centre, radius, out, candidates, elVisitedBits::second);
}

void wsTrimeshPrimitive::collectShadowTriangles(const elVec3& centre, float radius,
                                                float minNormalY, float maxAbove, float maxBelow,
                                                uint32_t excludedSurfaces,
                                                const elMatrix34& transform, bool identity,
                                                vectorfast<wsShadowReceiverTriangle>& out,
                                                vectorfast<uint32_t>* candidates) {
    vectorfast<uint32_t>& list = candidates ? *candidates : collisionTriangleScratch();
    list.clear();
    if (!modelLoaded()) return;
    elVec3 local = centre;
    // The centre is mapped into model space with the transform's rigid inverse; the radius is used
    // unchanged.
    if (!identity) {
        elMatrix34 inverse = transform;
        inverse.invertRigid();
        elMatrix34::transformPoint(local, inverse);
    }
    model_->querySphere(local, radius, list, elVisitedBits::second);
    out.reserve(out.size() + list.size());
    for (uint32_t t : list) {
        elVec3 p[3];
        model_->corners(t, p[0], p[1], p[2]);
        // Height is measured to the first corner only. Example: local y 5 over a corner at y 3
        // gives 2, which is kept when maxAbove is 4 and maxBelow is 1; a corner at y 7 gives -2
        // and is dropped.
        const float height = local.y - p[0].y;
        const float normalY = model_->unitNormals()[t].y;
        const auto surface = static_cast<uint32_t>(model_->surfaceIdOf(t));
        if (!(normalY >= minNormalY && height < maxAbove && height > -maxBelow &&
              (surface & excludedSurfaces) == 0)) {
            continue;
        }
        wsShadowReceiverTriangle& record = out.emplace_back();
        for (int corner = 0; corner < 3; ++corner) {
            record.corners[corner] = p[corner];
            // Kept corners are mapped back out through transform, while normalY stays the model's
            // stored value.
            if (!identity) elMatrix34::transformPoint(record.corners[corner], transform);
        }
        record.normalY = normalY;
    }
}

// These accessors give null or zero until the model is loaded.
const elTriangleIndices* wsTrimeshPrimitive::triangles() {
    return modelLoaded() ? model_->triangles() : nullptr;
}

int32_t wsTrimeshPrimitive::triangleCount() { return modelLoaded() ? model_->triangleCount() : 0; }

const elVec3* wsTrimeshPrimitive::vertices() {
    return modelLoaded() ? model_->vertices() : nullptr;
}

int32_t wsTrimeshPrimitive::vertexCount() { return modelLoaded() ? model_->vertexCount() : 0; }

const int16_t* wsTrimeshPrimitive::surfaceTypes() {
    return modelLoaded() ? model_->surfaceIds() : nullptr;
}
