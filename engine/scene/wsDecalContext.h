#pragma once

#include <climits>
#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionPrimitive3d.h"
#include "engine/physics/elCollisionTriangle.h"
#include "engine/scene/elVisualDecal.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/scene/wsVisualContext.h"

struct wsTextureRecord;

// A decal's triangle: corners in world space and their texture coordinates.
struct wsDecalTriangle {
    elVec3 corners[3];
    elVec2 uv[3];
};

// The render context of a decal (visual type 4). The game thread copies the decal's projection
// for the packet being built and notes changes; the render thread, before the views are drawn,
// gathers the collision triangles near the decal that face the projection, gives them texture
// coordinates and keeps them (rebuilt only in the two frames after a change), and draws them
// with the decal's texture in one draw.
class wsDecalContext : public wsVisualContext, public elPooled<wsDecalContext, 64> {
public:
    using elPooled<wsDecalContext, 64>::operator new;
    using elPooled<wsDecalContext, 64>::operator delete;

    static constexpr uint32_t kShader = 7;
    static constexpr uint32_t kTriangleRoom = 128;
    // Candidate corners must lie strictly within this height of the decal's centre.
    static constexpr float kHeightWindow = 4.0f;
    static constexpr float kFacingLimit = 0.99f;
    static constexpr float kReach = 20.0f;
    static constexpr float kLift = 0.01f;

    explicit wsDecalContext(elVisualDecal* visual);
    ~wsDecalContext() override;

    bool update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) override;
    void draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) override;

    // Game thread, with the renderer drained: both packets' triangles are gathered again, as
    // after a change of the decal.
    void requestRebuild() {
        if (visual) visual->changed = 1;
    }

    // Render thread: rebuilds fb's triangles when its rebuild byte is set; the triangle count.
    static uint32_t buildGeometry(wsDecalContext& context, uint32_t fb);
    // buildGeometry for every context of the list whose mode for fb is 0 or 2.
    static void buildAll(const vectorfast<wsVisualContext*>& decals, uint32_t fb);
    // The gather itself, from candidates in world space, appended to out.
    static void clipCandidates(const vectorfast<elCollisionTriangleWithNormal>& candidates,
                               const elVec3& position, const elVec3& direction, float angle,
                               float radius, vectorfast<wsDecalTriangle>& out);

    elModelResource textureSetName;
    // Not counted: the visual owns the context.
    elVisualDecal* visual;
    vectorfast<wsDecalTriangle> triangles[2];
    uint8_t rebuild[2] = {1, 1};
    uint8_t rebuildPending = 1;
    int32_t frameStamp = INT_MAX;
    wsTextureSetHandle textureSet;
    wsTextureRecord* texture = nullptr;
    uint32_t colour[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    elMatrix34 transform[2];
    float angle[2] = {};
    float radius[2] = {};
    elVec3 direction[2];
    elVec3 position[2];
    elSSP<elCollisionPrimitive3d> source[2];
    int32_t mode[2] = {};
};
