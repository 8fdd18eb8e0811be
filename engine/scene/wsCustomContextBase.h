#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/scene/wsDrawEntry.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/scene/wsVisualShadowContext.h"

class elVisualGeometry;
class wsVisual3dContext;
struct wsTextureRecord;

// The render context base of geometry that game code builds (custom triangle lists and
// particles): the texture the geometry is drawn with (and a second one for shaders that want
// it), and an optional shadow proxy, a 3D context of a separate shadow model whose map is
// rendered straight down and sampled by the geometry's shader. As a shadow caster it draws its
// own geometry into the map.
class wsCustomContextBase : public wsVisualShadowContext {
public:
    // Shader ids of built geometry.
    static constexpr uint32_t kPlainShader = 7;
    static constexpr uint32_t kShadowedShader = 9;

    wsCustomContextBase(const elModelResource& pack, const elModelResource& texture,
                        elVisualGeometry* visual);
    ~wsCustomContextBase() override;

    bool hasModel() override { return false; }
    bool isShadowProxy() override { return shadowProxy.get() != nullptr; }
    float getShadowRadius() override;
    elVec3 getShadowPosition() override;
    // Fills shadow record fb from this frame's own update: one caster, straight down from the
    // viewport's first light, received by every triangle mesh of the collision device.
    bool prepareShadow(uint32_t fb, elViewport& viewport, int32_t shadowKey,
                       int32_t proxyShadowKey) override;
    void drawShadowCaster(wsViewportRenderData& shadowView, uint32_t fb) override;

    // Render thread, before the geometry's triangles: the proxy's map for the shadowed shaders
    // and, for additive geometry, blend one/one without fog.
    void beginGeometryShader(uint32_t shaderId, bool additive, wsViewportRenderData& view);
    // Render thread, after an additive draw: blending back to source alpha over inverse source
    // alpha, and the shader's fog from the view's first fog set again.
    static void endGeometryShader(uint32_t shaderId, wsViewportRenderData& view);
    // The context the geometry's shader takes its shadow map from: the shadow proxy, the only
    // one of the two that the shadow pass renders a map for.
    wsVisualContext* shadowSource();

    // The texture's id byte for draw keys; 0 without a texture.
    uint32_t textureKeyByte() const;

    elModelResource packName;
    elModelResource textureName;
    // Not counted: the visual owns the context.
    elVisualGeometry* visual;
    wsTextureSetHandle pack;
    wsTextureRecord* texture = nullptr;
    wsTextureSetHandle pack2;
    wsTextureRecord* texture2 = nullptr;
    // Set by the visual-context factory; owned by reference.
    elSSP<wsVisual3dContext> shadowProxy;
    // The first entry of the last prepareShadow's update, drawn into the shadow map.
    wsDrawEntry shadowDrawEntry;

private:
    wsDrawList shadowScratch_;
};
