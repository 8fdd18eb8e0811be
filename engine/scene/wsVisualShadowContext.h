#pragma once

#include <climits>
#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/physics/elCollisionPrimitive3d.h"
#include "engine/scene/wsVisualContext.h"

// What a shadow caster hands the shadow passes for one frame packet: written by the context's
// prepareShadow on the game thread, read by the shadow manager on the render thread.
struct wsShadowRecord {
    // Primitives to draw into the shadow map, as the caster's own pairs of values.
    vectorfast<uint64_t> drawItems;
    // From the caster towards its light, one per layer 0-2.
    elVec3 lightDirections[3];
    elVec3 casterPosition;
    // Layers 0-2, then the ground layer (3).
    elVec4 layerColours[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    // Multiplies the colours' alpha when shadows are drawn.
    float opacity = 0.0f;
    float casterRadius = 1.0f;
    float casterSpan = 0.0f;
    // Shadow proxies: the height the map is rendered down from, the smallest map extent, and a
    // lower bound on the group's lowest point.
    float proxyHeight = 1.0f;
    float proxyMinExtent = 1.0f;
    float proxyFloor = 0.0f;
    int32_t receiverMask = -1;
    // Casters with the same key (not -1) share one map.
    int32_t shadowKey = -1;
    int32_t proxyShadowKey = -1;
    int32_t layerCount = 1;
    uint8_t groundLayer = 0;
    vectorfast<elSSP<elCollisionPrimitive3d>> receiverPrimitives;
    vectorfast<elMatrix34> receiverTransforms;
    // 1 where the receiver's transform is the identity.
    vectorfast<uint8_t> receiverIdentity;

    // The receivers become every triangle mesh of the collision device, with its transform.
    void listTrimeshReceivers();
};

// A render context that can cast a shadow: one shadow record per frame packet, and the map the
// shadow manager assigned it in the current pass (written and read by the render thread only;
// the map index counts only while the stamp equals the manager's pass counter).
class wsVisualShadowContext : public wsVisualContext {
public:
    static constexpr int32_t kNoStamp = INT_MAX;

    // Draws a model (3D contexts) rather than built geometry.
    virtual bool hasModel() = 0;
    // The shadow is a proxy rendered straight down for an owner.
    virtual bool isShadowProxy() = 0;
    virtual bool usesPerspectiveShadow() { return false; }
    virtual void setOwner(wsVisualShadowContext* context) { owner = context; }
    // Used when this context owns a proxy.
    virtual float getShadowRadius() { return 1.0f; }
    virtual elVec3 getShadowPosition() { return elVec3(); }
    // Game thread: fills the record of fb; true when the context casts a shadow in the viewport.
    virtual bool prepareShadow(uint32_t /*fb*/, elViewport& /*viewport*/, int32_t /*shadowKey*/,
                               int32_t /*proxyShadowKey*/) {
        return false;
    }
    // Render thread: draws the caster into the bound shadow map with the shadow view's camera.
    virtual void drawShadowCaster(wsViewportRenderData& /*shadowView*/, uint32_t /*fb*/) {}

    void setShadowMapIndex(int32_t index) { shadowMapIndex = index; }
    int32_t getShadowMapIndex() const { return shadowMapIndex; }
    void setShadowCentre(const elVec3& centre) { shadowCentre = centre; }
    const elVec3* getShadowCentre() const { return &shadowCentre; }
    void setShadowExtent(float extent) { shadowExtent = extent; }
    float getShadowExtent() const { return shadowExtent; }
    void setShadowStamp(int32_t stamp) { shadowStamp = stamp; }
    int32_t getShadowStamp() const { return shadowStamp; }

    const elVec3* getLightDirection(uint32_t fb, uint32_t layer) const {
        return &shadow[fb].lightDirections[layer];
    }
    const elVec3* getCasterPosition(uint32_t fb) const { return &shadow[fb].casterPosition; }
    const vectorfast<elSSP<elCollisionPrimitive3d>>& getReceiverPrimitives(uint32_t fb) const {
        return shadow[fb].receiverPrimitives;
    }
    const vectorfast<elMatrix34>& getReceiverTransforms(uint32_t fb) const {
        return shadow[fb].receiverTransforms;
    }
    const vectorfast<uint8_t>& getReceiverIdentity(uint32_t fb) const {
        return shadow[fb].receiverIdentity;
    }
    float getShadowOpacity(uint32_t fb) const { return shadow[fb].opacity; }
    float getCasterRadius(uint32_t fb) const { return shadow[fb].casterRadius; }
    float getCasterSpan(uint32_t fb) const { return shadow[fb].casterSpan; }
    int32_t getLayerCount(uint32_t fb) const { return shadow[fb].layerCount; }
    int32_t getShadowKey(uint32_t fb) const { return shadow[fb].shadowKey; }
    int32_t getProxyShadowKey(uint32_t fb) const { return shadow[fb].proxyShadowKey; }
    int32_t getReceiverMask(uint32_t fb) const { return shadow[fb].receiverMask; }
    bool hasGroundLayer(uint32_t fb) const { return shadow[fb].groundLayer != 0; }
    // Layers 0-3; layer 3 is the ground layer's colour.
    const elVec4* getLayerColour(uint32_t fb, uint32_t layer) const {
        return &shadow[fb].layerColours[layer];
    }
    const elVec4* getGroundColour(uint32_t fb) const { return &shadow[fb].layerColours[3]; }
    float getProxyHeight(uint32_t fb) const { return shadow[fb].proxyHeight; }
    float getProxyMinExtent(uint32_t fb) const { return shadow[fb].proxyMinExtent; }
    float getProxyFloor(uint32_t fb) const { return shadow[fb].proxyFloor; }

    // The context that owns this one (a shadow proxy's), or null; not counted.
    wsVisualShadowContext* owner = nullptr;
    wsShadowRecord shadow[2];
    elVec3 shadowCentre;
    int32_t shadowMapIndex = -1;
    float shadowExtent = 1.0f;
    int32_t shadowStamp = kNoStamp;
    // The device's frame number when the context was last queued as a frame's shadow caster:
    // a context drawn in several viewports is queued once a frame.
    int32_t queuedFrame = kNoStamp;
};
