/*
 * Classifies a model's nodes by name when a visual binds them, then rewrites their matrices on
 * each update so they relate to the main camera. bindNodes sizes the kind table from the model's
 * mesh count and fills it through bindNames. updateNodes passes the main view's camera to
 * applyCamera, which changes only nodes whose kind is not zero. When binding returns early the
 * table stays empty, and updates then change nothing.
 */
#include "game/player/gaObjectNodeCallback.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elCamera.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"

namespace {

elVec3 unit(elVec3 v) {
    v.normaliseSafe();
    return v;
}

elVec3 crossed(const elVec3& a, const elVec3& b) {
    elVec3 out;
    elVec3::crossTo(a, b, out);
    return out;
}

}  // namespace

uint8_t gaObjectNodeCallback::kindOf(const char* name) {
    if (name == nullptr) return 0;
    uint8_t kind = 0;
    // The name tests are case-sensitive substring matches, and their kinds add up: "lens" sets
    // both lens and light, and "bb_anaLight" gives billboard | light = 10.
    if (std::strstr(name, "lens") != nullptr) kind |= kLens | kLight;
    if (std::strstr(name, "bb_") != nullptr) kind |= kBillboard;
    if (std::strstr(name, "Shadow_") != nullptr) kind |= kShadow;
    if (std::strstr(name, "anaLight") != nullptr) kind |= kLight;
    return kind;
}

void gaObjectNodeCallback::bindNodes(const char* const* names, const int32_t* indices,
                                     const elMatrix34* /*locals*/, int32_t /*last*/) {
    // The lists carry no length: the model's mesh count bounds them.
    kinds_.clear();
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (names == nullptr || indices == nullptr || model_ == nullptr || device == nullptr) return;
    vectorfast<wsModelMeshRecord> meshes;
    device->listModelMeshes(*model_, meshes);
    bindNames(names, indices, meshes.size());
}

void gaObjectNodeCallback::bindNames(const char* const* names, const int32_t* indices,
                                     size_t count) {
    kinds_.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const int32_t node = indices[i];
        // Node indices outside 0..count-1 are ignored, and a later name overwrites an earlier one
        // for the same node.
        if (node < 0 || static_cast<size_t>(node) >= count) continue;
        kinds_[static_cast<size_t>(node)] = kindOf(names[i]);
    }
}

void gaObjectNodeCallback::updateNodes(int32_t /*first*/, elMatrix34* matrices, uint8_t* /*alphas*/,
                                       uint32_t count) {
    const elViewport* view = gaMainView();
    if (!view || !view->camera) return;
    applyCamera(view->camera->transform, matrices, count);
}

void gaObjectNodeCallback::applyCamera(const elMatrix34& camera, elMatrix34* matrices,
                                       uint32_t count) const {
    const elVec3 eye = camera.rows[3];
    // Every lens node takes this same orientation: the camera's x and z axes negated and its y
    // axis kept.
    const elVec3 lens[3] = {unit(-camera.rows[0]), unit(camera.rows[1]), unit(-camera.rows[2])};
    // Only nodes covered by both the matrix array and the kind table are touched.
    const uint32_t bound = std::min<uint32_t>(count, static_cast<uint32_t>(kinds_.size()));
    for (uint32_t i = 0; i < bound; ++i) {
        const uint8_t kind = kinds_[i];
        if (kind == 0) continue;
        elMatrix34& m = matrices[i];
        // The current row lengths are kept, so a turned node keeps its scale on each axis.
        const float scale[3] = {m.rows[0].length(), m.rows[1].length(), m.rows[2].length()};
        if (kind & kLens) {
            for (int axis = 0; axis < 3; ++axis) m.rows[axis] = lens[axis] * scale[axis];
        } else if (kind & kBillboard) {
            // The node's z axis points at the eye, x is perpendicular to the camera's up axis and
            // z, and y completes the frame.
            const elVec3 z = unit(eye - m.rows[3]);
            const elVec3 x = unit(crossed(camera.rows[1], z));
            const elVec3 y = crossed(z, x);
            m.rows[0] = x * scale[0];
            m.rows[1] = y * scale[1];
            m.rows[2] = z * scale[2];
        }
        if (kind & kShadow) {
            // Zeroing the axes collapses the node to a point at its translation, so nothing of it
            // is drawn.
            for (int axis = 0; axis < 3; ++axis) m.rows[axis] = elVec3();
        }
        // The lift is applied after any turning, along the line from the node to the eye.
        if (kind & kLight) m.rows[3] += unit(eye - m.rows[3]) * kLightLift;
    }
}
