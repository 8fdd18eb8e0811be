/*
 * Pushes transforms and forwarded values down the chain of linked primitives, and asks the link
 * whether a ray may go on to this primitive.
 */
#include "engine/physics/elCollisionPrimitive3d.h"

bool elCollisionPrimitive3d::setTransform(const elMatrix34& transform) {
    transform_ = transform;
    inverseTransform_ = transform;
    const bool inverted = inverseTransform_.invert();
    identity_ = false;
    if (linked_) return linked_->setTransform(transform);
    return inverted;
}

void elCollisionPrimitive3d::forwardToLinked(uint32_t a, uint32_t b, uint32_t c) {
    if (linked_) linked_->forwardToLinked(a, b, c);
}

bool elCollisionPrimitive3d::passesLinkGate(const elCollisionRay& ray) const {
    if (!linked_) return true;
    // The link's ray test runs only when acceptsRay refuses, and it records no hit.
    return linked_->acceptsRay(ray) || linked_->rayTest(ray, nullptr);
}
