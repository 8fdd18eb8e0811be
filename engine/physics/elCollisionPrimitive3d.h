#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionRay.h"
#include "engine/physics/elNamedReference.h"

struct elCollisionHit;

// Primitive type codes. Spheres and oriented boxes are known to the pair table and the debug
// draw, but no primitive of those types exists.
namespace elCollisionType {
constexpr int32_t sphere = 0;
constexpr int32_t box = 1;
constexpr int32_t trimesh = 2;
constexpr int32_t plane = 3;
}  // namespace elCollisionType

// A shape the collision device tests rays against: a type code, a query mask, a transform with
// its inverse, and an optional linked primitive. The link gates this primitive's ray tests and
// follows its transforms; links form chains. Reference counted.
class elCollisionPrimitive3d : public virtual elSSPBase {
public:
    elCollisionPrimitive3d(int32_t type, uint32_t mask) : type_(type), mask_(mask) {}
    ~elCollisionPrimitive3d() override = default;

    // With a hit record, a hit fills it; without one, only the answer counts.
    virtual bool rayTest(const elCollisionRay& ray, elCollisionHit* hit) = 0;
    // A linked primitive's first answer to whether a ray may test the primitive it gates.
    virtual bool acceptsRay(const elCollisionRay& ray) = 0;
    // Stores the transform and its inverse and clears the identity flag; the link gets the same
    // transform and its answer is returned, else whether the inverse exists (a singular matrix
    // leaves the identity as the inverse).
    virtual bool setTransform(const elMatrix34& transform);
    // Passed down the chain of links.
    virtual void forwardToLinked(uint32_t a, uint32_t b, uint32_t c);
    virtual void setFlag(uint8_t flag) { flag_ = flag; }

    // The linked primitive accepts the ray, by its own answer or by its ray test (true without a
    // link).
    bool passesLinkGate(const elCollisionRay& ray) const;
    // (mask & include) != 0 and (mask & exclude) == 0.
    bool matchesMasks(uint32_t include, uint32_t exclude) const {
        return (mask_ & include) != 0 && (mask_ & exclude) == 0;
    }

    void setLinked(elCollisionPrimitive3d* linked) { linked_ = linked; }
    elCollisionPrimitive3d* linked() const { return linked_.get(); }

    int32_t type() const { return type_; }
    uint32_t mask() const { return mask_; }
    const elMatrix34& transform() const { return transform_; }
    const elMatrix34& inverseTransform() const { return inverseTransform_; }
    bool isIdentity() const { return identity_; }
    uint8_t flag() const { return flag_; }
    vectorfast<elNamedReference>& namedReferences() { return namedReferences_; }

private:
    int32_t type_;
    uint32_t mask_;
    elMatrix34 transform_;
    elMatrix34 inverseTransform_;
    elSSP<elCollisionPrimitive3d> linked_;
    vectorfast<elNamedReference> namedReferences_;
    bool identity_ = true;
    uint8_t flag_ = 1;
};

// A primitive with one surface id for the whole shape.
class elSingleSurfaceTypePrimitive3d : public elCollisionPrimitive3d {
public:
    using elCollisionPrimitive3d::elCollisionPrimitive3d;
};
