#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/wsDynamicGeometryRing.h"
#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/physics/elCollisionTriangle.h"

class pfTexture;
class wsVisualShadowContext;
struct wsViewportRenderData;

// Projected shadows. A pool of square render-target maps: once a frame the casters are grouped
// by shadow key, each group gets the next map, a light view is fitted around the group and its
// casters are rendered into the map's channels (layer 0 alpha, 1 green, 2 red, the ground layer
// blue; a proxy group fills all four for its one layer). After a view's opaque entries the maps
// are projected onto the collision triangles near each caster as translucent decals, in three
// stencil passes. A shadow proxy's map is sampled by its owner's shader instead. Render thread.
class wsShadowManager : public wsLostDeviceCallback {
public:
    static constexpr uint32_t kBaseSize = 512;
    static constexpr uint32_t kReceiverRoom = 3072;
    static constexpr uint32_t kBatchRoom = 64;
    // Layer 3 is the ground layer.
    static constexpr uint32_t kGroundLayer = 3;

    struct Map {
        pfTexture* texture = nullptr;
        wsVisualShadowContext* firstCaster = nullptr;
        float extent = 1.0f;
        uint8_t isProxy = 0;
        int32_t key = -1;
    };
    // Receiver triangles of one layer of one caster group, in the renderer's geometry ring.
    struct Batch {
        wsDynamicGeometry geometry;
        int32_t map = 0;
        uint32_t triangles = 0;
        uint32_t layer = 0;
    };

    static void create();
    static void destroy();
    static wsShadowManager* get() { return s_manager; }

    // The map size factor of a shadow quality (0-4; any other gives 1).
    static float qualityScale(uint32_t quality);
    // The order both passes expect: non-proxies first, by shadow key; then proxies by proxy key.
    static void sortCasters(vectorfast<wsVisualShadowContext*>& casters, uint32_t fb);
    // A sorted copy of a list the caller may not reorder (the manager keeps its storage).
    const vectorfast<wsVisualShadowContext*>& sortedCopy(
        const vectorfast<wsVisualShadowContext*>& casters, uint32_t fb);

    wsShadowManager();
    ~wsShadowManager() override;
    wsShadowManager(const wsShadowManager&) = delete;
    wsShadowManager& operator=(const wsShadowManager&) = delete;

    // Level set-up: count maps of the current size (those the device cannot make are left out).
    void createMaps(int32_t count);
    // Level release: every map and the arrays' memory.
    void releaseMaps();
    // Every map again at 512 x scale; a map that cannot be made leaves the pool (false).
    bool setScale(float scale);
    // Once a frame, before the views: the sorted casters into the maps.
    void renderShadowMaps(const vectorfast<wsVisualShadowContext*>& casters, uint32_t fb);
    // After a view's opaque entries: the maps of the view's sorted casters onto their receivers.
    void drawShadows(uint32_t fb, const vectorfast<wsVisualShadowContext*>& casters,
                     wsViewportRenderData& view);

    void onLostDevice() override;
    bool onResetDevice() override;

    // The map a caster was given in this frame's pass; -1 when it has none (no group reached
    // it, or its index is from an earlier pass or past the pool).
    int32_t currentMap(const wsVisualShadowContext& caster) const;
    uint32_t mapSize() const;

    const vectorfast<Map>& maps() const { return maps_; }
    const vectorfast<Batch>& batches() const { return receiverBatches_; }
    int32_t passCounter() const { return passCounter_; }
    float scale() const { return scale_; }

private:
    // The group's light views from caster start on; the group's extent.
    float fitView(const vectorfast<wsVisualShadowContext*>& casters, uint32_t start, uint32_t fb,
                  int32_t mapIndex, wsViewportRenderData* views);
    // One caster group's receivers, as batches of every layer.
    void gatherReceivers(wsVisualShadowContext& caster, uint32_t fb, int32_t mapIndex);
    void drawLayerBatches(uint32_t layer, uint32_t shaderId, float texelOffset,
                          wsViewportRenderData& view);

    static inline wsShadowManager* s_manager = nullptr;

    vectorfast<Map> maps_;
    vectorfast<wsShadowReceiverTriangle> receiverTriangles_;
    vectorfast<uint32_t> receiverScratch_;
    vectorfast<Batch> receiverBatches_;
    vectorfast<wsVisualShadowContext*> casterOrder_;
    int32_t passCounter_ = 0;
    float scale_ = 1.0f;
};
