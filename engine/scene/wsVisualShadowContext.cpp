/*
 * Fills a shadow record's receivers from the collision device: every triangle-mesh primitive, in
 * three parallel arrays, with its transform and whether that transform is the identity.
 */
#include "engine/scene/wsVisualShadowContext.h"

#include "engine/physics/elCollisionDevice3d.h"
#include "engine/physics/wsCollisionDevice3d.h"

void wsShadowRecord::listTrimeshReceivers() {
    receiverPrimitives.clear();
    receiverTransforms.clear();
    receiverIdentity.clear();
    auto* collision = static_cast<wsCollisionDevice3d*>(elCollisionDevice3d::getInstance());
    // With no collision device, the record keeps no receivers.
    if (!collision) return;
    for (const elSSP<elCollisionPrimitive3d>& primitive : collision->primitives()) {
        if (!primitive || primitive->type() != elCollisionType::trimesh) continue;
        receiverPrimitives.push_back(primitive);
        receiverTransforms.push_back(primitive->transform());
        receiverIdentity.push_back(primitive->isIdentity() ? 1 : 0);
    }
}
