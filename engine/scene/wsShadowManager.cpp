/*
 * Renders shadow maps for groups of casters and projects them onto the receiver geometry around
 * each group. renderShadowMaps walks the casters in their given order, and a run of adjacent
 * casters with the same key shares a map, so sortCasters or sortedCopy should order them first.
 * For each group, fitView fits one view per shadow layer, and the casters are drawn into separate
 * colour channels of the map: alpha for layer 0, green for layer 1, red for layer 2 and blue for
 * the ground layer. fitView also stamps the casters with the map index and passCounter_.
 * drawShadows accepts only casters carrying the current stamp, so it must follow renderShadowMaps
 * in the same pass. It gathers receiver triangles into ring-buffer batches and draws them in three
 * stencil passes. The maps are render-target textures, recreated when the scale changes and when
 * the device is reset.
 */
#include "engine/scene/wsShadowManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/physics/elTrimeshPrimitive.h"
#include "engine/scene/wsEffectHelpers.h"
#include "engine/scene/wsVisualShadowContext.h"
#include "engine/shaders/wsShaderManager.h"
#include "engine/shaders/wsShaderShadows.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfMatrix.h"
#include "platform/graphics/pfTexture.h"

namespace {

// Starting bounds, so that the first position sets both the low and the high corner.
constexpr float kFarAway = 99999.0f;
// Enlarges the fitted extent by 1/128.
constexpr float kExtentMargin = 1.0078125f;
// Receivers are gathered within 1.15 times the map's extent of the shadow centre.
constexpr float kReceiverReach = 1.15f;
// Passed to the triangle collection, and also the lower end of the edge fade: a triangle whose
// normal y lies between 0.5 and 0.9 is faded linearly.
constexpr float kMinNormalY = 0.5f;
constexpr float kHeightWindow = 4.5f;
constexpr uint32_t kExcludedSurface = 128;
// Added to the view's near plane for the projection passes and taken off afterwards.
constexpr float kNearShift = 0.0001f;
// Shadow-draw shaders: the ground pass, then the directional layers 0-2 of the second and third
// passes.
constexpr uint32_t kGroundShader = 121;
// Indexed by directional layer, 0 to 2.
constexpr uint32_t kSecondPass[3] = {118, 120, 119};
constexpr uint32_t kThirdPass[3] = {115, 117, 116};

pfVector3 vector(const elVec3& v) { return {v.x, v.y, v.z}; }

bool isProxy(wsVisualShadowContext* c) { return c->isShadowProxy(); }

// Proxies and ordinary casters have separate keys, and each is read from the buffer fb.
int32_t keyOf(wsVisualShadowContext* c, bool proxy, uint32_t fb) {
    return proxy ? c->getProxyShadowKey(fb) : c->getShadowKey(fb);
}

// A square render target with one level in the default pool. The device drops such textures when
// it is lost, which is why onLostDevice releases them.
pfTexture* createMapTexture(uint32_t size) {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device) return nullptr;
    pfTexture* texture = nullptr;
    if (pfFailed(renderer->device->createTexture(size, size, 1, pfUsage::renderTarget,
                                                 pfFormat::a8r8g8b8, pfPool::defaultPool,
                                                 &texture)))
        return nullptr;
    return texture;
}

}  // namespace

// When allocation fails, s_manager stays null. A second call keeps the existing manager.
void wsShadowManager::create() {
    if (!s_manager) s_manager = new (std::nothrow) wsShadowManager();
}

void wsShadowManager::destroy() {
    delete s_manager;
    s_manager = nullptr;
}

// Quality 2 and any unknown quality give 1. Quality 0 makes maps a quarter of the base size on
// each side.
float wsShadowManager::qualityScale(uint32_t quality) {
    switch (quality) {
        case 0: return 0.25f;
        case 1: return 0.5f;
        case 3: return 2.0f;
        case 4: return 4.0f;
        default: return 1.0f;
    }
}

// Ordinary casters sort before proxies, and within each kind keys ascend. Casters with equal keys
// therefore become adjacent, which is what the grouping in renderShadowMaps and drawShadows
// depends on.
void wsShadowManager::sortCasters(vectorfast<wsVisualShadowContext*>& casters, uint32_t fb) {
    std::sort(casters.begin(), casters.end(),
              [fb](wsVisualShadowContext* a, wsVisualShadowContext* b) {
                  const bool pa = a->isShadowProxy(), pb = b->isShadowProxy();
                  if (pa && pb) return a->getProxyShadowKey(fb) < b->getProxyShadowKey(fb);
                  if (!pa && !pb) return a->getShadowKey(fb) < b->getShadowKey(fb);
                  return !pa && pb;
              });
}

// Sorts a copy held in the member buffer, leaving the input as it was. The returned reference is
// overwritten by the next call.
const vectorfast<wsVisualShadowContext*>& wsShadowManager::sortedCopy(
    const vectorfast<wsVisualShadowContext*>& casters, uint32_t fb) {
    casterOrder_.clear();
    casterOrder_.insert(casterOrder_.end(), casters.begin(), casters.end());
    sortCasters(casterOrder_, fb);
    return casterOrder_;
}

wsShadowManager::wsShadowManager() { registerLostDevice(); }

wsShadowManager::~wsShadowManager() {
    unregisterLostDevice();
    releaseMaps();
}

// The scaled size is truncated to whole pixels.
uint32_t wsShadowManager::mapSize() const {
    return static_cast<uint32_t>(static_cast<float>(kBaseSize) * scale_);
}

// Adds count maps to any already present. A map whose texture cannot be made is not kept, so maps_
// can end up shorter than count.
void wsShadowManager::createMaps(int32_t count) {
    if (count <= 0) return;
    maps_.reserve(static_cast<size_t>(count));
    receiverTriangles_.reserve(kReceiverRoom);
    receiverScratch_.reserve(kReceiverRoom);
    receiverBatches_.reserve(kBatchRoom);
    for (int32_t i = 0; i < count; ++i) {
        Map map;
        map.texture = createMapTexture(mapSize());
        if (map.texture) maps_.push_back(map);
    }
}

void wsShadowManager::releaseMaps() {
    for (Map& map : maps_) pfSafeRelease(map.texture);
    maps_ = vectorfast<Map>();
    receiverTriangles_ = vectorfast<wsShadowReceiverTriangle>();
    receiverScratch_ = vectorfast<uint32_t>();
    receiverBatches_ = vectorfast<Batch>();
}

// Releases every texture before making any new one. A map whose texture fails is erased, and i is
// not advanced, because the next map then moves into index i. Returns false when any map was
// dropped, so the map count can shrink.
bool wsShadowManager::setScale(float scale) {
    for (Map& map : maps_) pfSafeRelease(map.texture);
    scale_ = scale;
    bool all = true;
    for (size_t i = 0; i < maps_.size();) {
        maps_[i].texture = createMapTexture(mapSize());
        if (maps_[i].texture) {
            ++i;
            continue;
        }
        maps_.erase(maps_.begin() + static_cast<std::ptrdiff_t>(i));
        all = false;
    }
    return all;
}

// Only the textures go. The entries stay so that onResetDevice knows how many maps to remake.
void wsShadowManager::onLostDevice() {
    for (Map& map : maps_) pfSafeRelease(map.texture);
}

// Stops at the first failure, leaving the later maps without a texture. renderShadowMaps skips any
// map with a null texture.
bool wsShadowManager::onResetDevice() {
    // At the base size whatever the scale: the next quality change brings the scale back.
    for (Map& map : maps_) {
        map.texture = createMapTexture(kBaseSize);
        if (!map.texture) return false;
    }
    return true;
}

// Returns -1 unless the caster was stamped by the latest renderShadowMaps and its index is still
// in range. This rejects an index left from an earlier frame or one pointing at a map erased by
// setScale.
int32_t wsShadowManager::currentMap(const wsVisualShadowContext& caster) const {
    const int32_t index = caster.getShadowMapIndex();
    if (caster.getShadowStamp() != passCounter_ || index < 0 ||
        static_cast<size_t>(index) >= maps_.size())
        return -1;
    return index;
}

// Fits the views of the group starting at start and returns the group's extent. The group runs
// while the next caster has the same proxy kind and key, and a key of -1 ends it after one caster.
// Afterwards the group's casters and map mapIndex record the centre and extent. mapIndex must be
// below maps_.size().
float wsShadowManager::fitView(const vectorfast<wsVisualShadowContext*>& casters, uint32_t start,
                               uint32_t fb, int32_t mapIndex, wsViewportRenderData* views) {
    wsVisualShadowContext* first = casters[start];
    const bool proxy = isProxy(first);
    const int32_t key = keyOf(first, proxy, fb);
    const float minimumExtent = proxy ? first->getProxyMinExtent(fb) : 1.0f;
    elVec3 low(kFarAway, kFarAway, kFarAway), high(-kFarAway, -kFarAway, -kFarAway);
    bool ground = false;
    int32_t layers = 1;
    uint32_t end = start;
    for (uint32_t i = start; i < casters.size(); ++i) {
        wsVisualShadowContext* c = casters[i];
        const elVec3& p = *c->getCasterPosition(fb);
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
        if (!proxy) {
            ground = ground || c->hasGroundLayer(fb);
            // Only ordinary casters add layers: each contributes at most 3, and the count never
            // drops below 1.
            layers = std::max(layers, std::min(c->getLayerCount(fb), 3));
        }
        end = i + 1;
        if (keyOf(c, proxy, fb) == -1 || i + 1 >= casters.size()) break;
        wsVisualShadowContext* next = casters[i + 1];
        if (isProxy(next) != proxy || keyOf(next, proxy, fb) != key) break;
    }
    // The proxy's floor raises the bottom of the box. With positions at y 2 to 10 and a floor of
    // 4, low.y becomes 4 and the centre's y becomes 7.
    if (proxy && first->getProxyFloor(fb) > low.y) low.y = first->getProxyFloor(fb);
    const elVec3 centre = low + (high - low) * 0.5f;
    const bool perspective = first->usesPerspectiveShadow();
    // With 2 layers and a ground layer there are 3 views: k = 0 and 1 fill views[0] and views[1],
    // and k = 2 fills views[kGroundLayer].
    const uint32_t layerCount = static_cast<uint32_t>(layers) + (ground ? 1 : 0);
    const uint32_t size = mapSize();

    float extent = 0.0f;
    for (uint32_t k = 0; k < layerCount; ++k) {
        const bool groundLayer = ground && k == layerCount - 1;
        wsViewportRenderData& view = views[groundLayer ? kGroundLayer : k];
        view.orthographic = 1;
        view.nearPlane = 0.1f;
        view.farPlane = 1000.0f;
        view.aspect = 1.0f;
        elVec3 eye;
        // The eye stands back from the centre along the light direction: 3 units in perspective,
        // the proxy's height straight up for proxies, otherwise 50 units. A ground layer always
        // looks straight down.
        if (perspective) {
            eye =
                centre + (groundLayer ? elVec3(0, 3, 0) : *first->getLightDirection(fb, k) * 3.0f);
        } else if (proxy) {
            const float height = first->getProxyHeight(fb);
            eye = centre + elVec3(0, height, 0);
            view.farPlane = height * 2.6f;
        } else {
            eye = centre +
                  (groundLayer ? elVec3(0, 50, 0) : *first->getLightDirection(fb, k) * 50.0f);
        }
        elMatrix34 frame;
        // The frame looks from the eye to the centre with world up as the hint. Its rows[2] and
        // rows[1] give the look-at below.
        elMatrix34::setOrientation(centre - eye, frame, elVec3(0, 1, 0));
        frame.translation() = eye;
        view.cameraTransform = frame;
        view.previousCameraTransform = frame;

        // Fitted from the first layer's frame only.
        if (k == 0) {
            // Each caster's sphere is sampled at six points along the frame's axes and projected.
            // In the orthographic case a 2 x 2 projection maps view units one to one, so one
            // caster of radius 2 gives an extent of 2 x 1.0078125 = 2.015625.
            pfMatrix projection;
            if (perspective)
                pfMatrixPerspectiveFovRH(&projection, 45.0f, 1.0f, 0.1f, 5.0f);
            else
                pfMatrixOrthoRH(&projection, 2.0f, 2.0f, 0.1f, 1000.0f);
            const pfVector3 eyeV = vector(eye), at = vector(eye + frame.rows[2]),
                            up = vector(frame.rows[1]);
            pfMatrix lookAt, viewProjection;
            pfMatrixLookAtRH(&lookAt, &eyeV, &at, &up);
            pfMatrixMultiply(&viewProjection, &lookAt, &projection);
            float minX = kFarAway, minY = kFarAway, maxX = -kFarAway, maxY = -kFarAway;
            for (uint32_t i = start; i < end; ++i) {
                const elVec3& p = *casters[i]->getCasterPosition(fb);
                const float r = casters[i]->getCasterRadius(fb);
                for (int axis = 0; axis < 3; ++axis) {
                    for (float sign : {-1.0f, 1.0f}) {
                        const pfVector3 point = vector(p + frame.rows[axis] * (r * sign));
                        pfVector4 out;
                        pfVec3Transform(&out, &point, &viewProjection);
                        minX = std::min(minX, out.x);
                        maxX = std::max(maxX, out.x);
                        minY = std::min(minY, out.y);
                        maxY = std::max(maxY, out.y);
                    }
                }
            }
            extent = std::max({std::fabs(minX), std::fabs(minY), std::fabs(maxX), std::fabs(maxY)});
            // A degenerate fit of 0.001 or less falls back to 1.
            if (extent <= 0.001f) extent = 1.0f;
            extent *= kExtentMargin;
            if (proxy) extent = std::max(extent, minimumExtent);
        }
    }
    wsRenderer* renderer = wsRenderer::get();
    // This is a second loop because every layer uses the extent fitted on layer 0.
    for (uint32_t k = 0; k < layerCount; ++k) {
        const bool groundLayer = ground && k == layerCount - 1;
        wsViewportRenderData& view = views[groundLayer ? kGroundLayer : k];
        // The map's own size: a map larger than the base size is filled whole.
        view.left = view.top = 0.0f;
        // For a map of 512, right and bottom are 511 and width and height are 512.
        view.right = view.bottom = static_cast<float>(size - 1);
        view.width = view.height = static_cast<float>(size);
        view.orthoHalfHeight = extent;
        view.orthographic = perspective ? 0 : 1;
        view.fov = 45.0f;
        view.previousFov = 45.0f;
        if (renderer) renderer->computeViewportMatrices(view);
    }
    // The stamp makes currentMap accept these casters in this pass. gatherReceivers reads the
    // centre and extent.
    for (uint32_t i = start; i < end; ++i) {
        casters[i]->setShadowMapIndex(mapIndex);
        casters[i]->setShadowStamp(passCounter_);
        casters[i]->setShadowCentre(centre);
        casters[i]->setShadowExtent(extent);
    }
    Map& map = maps_[static_cast<size_t>(mapIndex)];
    map.firstCaster = first;
    map.extent = extent;
    map.isProxy = proxy ? 1 : 0;
    return extent;
}

void wsShadowManager::renderShadowMaps(const vectorfast<wsVisualShadowContext*>& casters,
                                       uint32_t fb) {
    // The counter advances even when nothing is drawn, so stamps from earlier frames no longer
    // match.
    ++passCounter_;
    wsRenderer* renderer = wsRenderer::get();
    if (casters.empty() || !renderer || !renderer->device) return;
    // A map not reached this pass keeps no first caster.
    for (Map& map : maps_) map.firstCaster = nullptr;
    pfDevice* device = renderer->device;
    pfSurface* saved = nullptr;
    device->getRenderTarget(0, &saved);
    pfViewport savedViewport;
    device->getViewport(savedViewport);
    // The maps are drawn without depth. A depth surface smaller than a map (the frame's, when
    // the maps are larger than the frame) would cut the clear and the casters off at its size.
    pfSurface* savedDepth = nullptr;
    device->getDepthStencilSurface(&savedDepth);
    device->setDepthStencilSurface(nullptr);
    // No depth test or depth writes. Casters blend with alpha, and the alpha test is set to
    // alphaRef 1.
    renderer->setRenderState(pfRenderState::zEnable, 0);
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 1);
    renderer->setRenderState(pfRenderState::zWriteEnable, 0);
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    pfViewport whole;
    whole.width = whole.height = mapSize();
    device->setViewport(whole);

    // One view per directional layer and one for the ground layer.
    wsViewportRenderData views[4] = {wsViewportRenderData(false), wsViewportRenderData(false),
                                     wsViewportRenderData(false), wsViewportRenderData(false)};
    pfSurface* surface = nullptr;
    int32_t mapIndex = -1;
    bool havePrevious = false;
    int32_t previousKey = -1;
    bool previousProxy = false;
    for (uint32_t i = 0; i < casters.size(); ++i) {
        wsVisualShadowContext* c = casters[i];
        const bool proxy = isProxy(c);
        const int32_t key = keyOf(c, proxy, fb);
        const bool ground = !proxy && c->hasGroundLayer(fb);
        // This is the same rule by which fitView ends a group, so each new group starts exactly
        // where the previous fitView stopped.
        const bool newGroup =
            !havePrevious || key != previousKey || key == -1 || proxy != previousProxy;
        if (newGroup) {
            pfSafeRelease(surface);
            ++mapIndex;
            // When there are more groups than maps, the rest stay unrendered and keep stale
            // stamps.
            if (static_cast<size_t>(mapIndex) >= maps_.size()) break;
            fitView(casters, i, fb, mapIndex, views);
            Map& map = maps_[static_cast<size_t>(mapIndex)];
            map.key = key;
            if (!map.texture || pfFailed(map.texture->getSurfaceLevel(0, &surface))) {
                // The group stays unrendered; its next caster starts a group of its own.
                surface = nullptr;
                havePrevious = false;
                continue;
            }
            device->setRenderTarget(0, surface);
            // Proxy maps are cleared to white with zero alpha, and the others to zero in every
            // channel.
            device->clear(0, nullptr, pfClearFlag::target, proxy ? 0x00FFFFFFu : 0u, 1.0f, 0);
        }
        // In a proxy group only the first caster is drawn, with all channels. Each ordinary caster
        // draws ground into blue, layer 2 into red, layer 1 into green and layer 0 into alpha.
        if (!proxy || newGroup) {
            renderer->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::all);
            if (!proxy) {
                if (ground) {
                    renderer->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::blue);
                    c->drawShadowCaster(views[kGroundLayer], fb);
                }
                const int32_t n = c->getLayerCount(fb);
                if (n >= 3) {
                    renderer->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::red);
                    c->drawShadowCaster(views[2], fb);
                }
                if (n >= 2) {
                    renderer->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::green);
                    c->drawShadowCaster(views[1], fb);
                }
                renderer->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::alpha);
            }
            c->drawShadowCaster(views[0], fb);
        }
        previousKey = key;
        previousProxy = proxy;
        havePrevious = true;
    }
    // Restores the render target, depth surface and viewport saved at the start, and drops the
    // references taken when they were read.
    pfSafeRelease(surface);
    renderer->setRenderState(pfRenderState::colorWriteEnable, pfColorWrite::all);
    renderer->setRenderState(pfRenderState::zEnable, 1);
    device->setRenderTarget(0, saved);
    device->setDepthStencilSurface(savedDepth);
    device->setViewport(savedViewport);
    pfSafeRelease(saved);
    pfSafeRelease(savedDepth);
}

// Collects the triangles of the caster's receiver trimeshes that match its mask, within the reach
// of its shadow centre. A primitive without a transform or identity entry is skipped. Each layer
// then gets a ring-buffer batch whose texture coordinates project the world positions onto the
// plane across the light. The batches stay queued until drawShadows draws them.
void wsShadowManager::gatherReceivers(wsVisualShadowContext& c, uint32_t fb, int32_t mapIndex) {
    const Map& map = maps_[static_cast<size_t>(mapIndex)];
    const float reach = map.extent * kReceiverReach;
    const elVec3 centre = *c.getShadowCentre();
    const uint32_t mask = static_cast<uint32_t>(c.getReceiverMask(fb));
    const auto& primitives = c.getReceiverPrimitives(fb);
    const auto& transforms = c.getReceiverTransforms(fb);
    const auto& identity = c.getReceiverIdentity(fb);
    receiverTriangles_.clear();
    for (size_t i = 0; i < primitives.size(); ++i) {
        auto* mesh = dynamic_cast<elTrimeshPrimitive*>(primitives[i].get());
        if (!mesh || !(mesh->mask() & mask) || i >= transforms.size() || i >= identity.size())
            continue;
        mesh->collectShadowTriangles(centre, reach, kMinNormalY, kHeightWindow, kHeightWindow,
                                     kExcludedSurface, transforms[i], identity[i] != 0,
                                     receiverTriangles_, &receiverScratch_);
    }
    const uint32_t count = static_cast<uint32_t>(receiverTriangles_.size());
    if (!count) return;
    wsRenderer* renderer = wsRenderer::get();
    // The layer count is clamped to 0 to 3, and the ground layer is the batch with k equal to
    // layers.
    const uint32_t layers = static_cast<uint32_t>(std::min(std::max(c.getLayerCount(fb), 0), 3));
    const uint32_t total = layers + (c.hasGroundLayer(fb) ? 1 : 0);
    for (uint32_t k = 0; k < total; ++k) {
        const bool ground = k == layers;
        Batch batch;
        batch.layer = ground ? kGroundLayer : k;
        batch.map = mapIndex;
        batch.triangles = count;
        // Allocates three vertices and three indices per triangle. A failed allocation skips only
        // this layer.
        renderer->ring.alloc(batch.geometry, count * 3, kVertexDeclarationImmediate, count * 3);
        if (!batch.geometry.valid) continue;
        const elVec3 d = ground ? elVec3(0, 1, 0) : *c.getLightDirection(fb, k);
        // The ground's direction is straight up, so it takes -x as the up hint, since crossing y
        // with y would give zero.
        const elVec3 up = ground ? elVec3(-1, 0, 0) : elVec3(0, 1, 0);
        const elVec3 u = wsCross(up, d).normalisedSafe();
        const elVec3 v = -wsCross(d, u).normalisedSafe();
        // Projects onto u and v, then scales and offsets them. With an extent of 4, a point 2
        // units along u from the centre gets u = 2 x 0.125 + 0.5 = 0.75. The centre lands at 0.5,
        // and a point a full extent away lands at 0 or 1.
        const float scale = 0.5f / map.extent;
        const elVec4& colour = *c.getLayerColour(fb, batch.layer);
        const uint32_t rgb =
            wsColourByte(colour.x) << 16 | wsColourByte(colour.y) << 8 | wsColourByte(colour.z);
        // The layer colour's alpha is scaled by the caster's opacity and kept within a byte.
        float alpha = colour.w * 255.0f * c.getShadowOpacity(fb);
        alpha = std::clamp(alpha, 0.0f, 255.0f);
        auto* vertices = static_cast<wsImmediateVertex*>(batch.geometry.vertices);
        for (uint32_t t = 0; t < count; ++t) {
            const wsShadowReceiverTriangle& triangle = receiverTriangles_[t];
            // At a normal y of 0.7 the fade is 0.5, and at 0.9 or more it is full. Below 0.5 it
            // goes negative and the max clamps it to 0.
            const float fade =
                triangle.normalY < 0.9f ? (triangle.normalY - kMinNormalY) / 0.4f : 1.0f;
            const uint32_t a = static_cast<uint32_t>(std::max(0.0f, fade * alpha));
            for (uint32_t corner = 0; corner < 3; ++corner) {
                const elVec3& p = triangle.corners[corner];
                wsImmediateVertex& out = vertices[t * 3 + corner];
                out.x = p.x;
                out.y = p.y;
                out.z = p.z;
                out.u = elVec3::dot(p - centre, u) * scale + 0.5f;
                out.v = elVec3::dot(p - centre, v) * scale + 0.5f;
                out.colour = a << 24 | rgb;
                // Triangles share no vertices, so the indices simply count up from the batch's
                // first vertex.
                batch.geometry.indices[t * 3 + corner] =
                    batch.geometry.firstVertex + t * 3 + corner;
            }
        }
        renderer->ring.unlock();
        receiverBatches_.push_back(batch);
    }
    receiverTriangles_.clear();
}

// Begins the shader even when no batch of this layer exists. The texel offset applies only to
// shadow-draw shaders. Each batch samples its own map's texture.
void wsShadowManager::drawLayerBatches(uint32_t layer, uint32_t shaderId, float texelOffset,
                                       wsViewportRenderData& view) {
    wsRenderer* renderer = wsRenderer::get();
    wsShaderManager* shaders = wsShaderManager::get();
    if (wsShader* shader = shaders ? shaders->getShader(shaderId) : nullptr) {
        shader->begin(view);
        if (auto* draw = dynamic_cast<wsShaderShadowDraw*>(shader))
            draw->setTexelOffset(texelOffset, texelOffset);
    }
    for (const Batch& batch : receiverBatches_) {
        if (batch.layer != layer || !batch.geometry.valid) continue;
        const Map& map = maps_[static_cast<size_t>(batch.map)];
        renderer->ring.draw(*renderer, map.texture, pfPrimitiveType::triangleList, batch.geometry,
                            batch.geometry.firstIndex, batch.triangles);
        renderer->countDraw(wsRenderer::kDrawShadow, batch.triangles);
    }
}

// Proxies are skipped here. For each run of adjacent ordinary casters sharing a key, only the
// first gathers receivers, except that key -1 never merges. The batches are drawn in three passes
// with the near plane shifted, and the batches and states are reset at the end.
void wsShadowManager::drawShadows(uint32_t fb, const vectorfast<wsVisualShadowContext*>& casters,
                                  wsViewportRenderData& view) {
    wsRenderer* renderer = wsRenderer::get();
    if (casters.empty() || !renderer) return;
    bool havePrevious = false;
    int32_t previousKey = -1;
    for (wsVisualShadowContext* c : casters) {
        if (c->isShadowProxy()) continue;
        const int32_t key = c->getShadowKey(fb);
        if (havePrevious && key != -1 && key == previousKey) continue;
        previousKey = key;
        havePrevious = true;
        // A caster that got no map in this frame's pass has nothing to project.
        const int32_t map = currentMap(*c);
        if (map >= 0) gatherReceivers(*c, fb, map);
    }
    if (receiverBatches_.empty()) return;

    view.nearPlane += kNearShift;
    renderer->computeViewportMatrices(view);
    const uint32_t point = static_cast<uint32_t>(pfTextureFilter::point);
    const uint32_t linear = static_cast<uint32_t>(pfTextureFilter::linear);
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 1);
    renderer->setRenderState(pfRenderState::zWriteEnable, 0);
    renderer->setRenderState(pfRenderState::cullMode, pfCull::cw);
    renderer->setRenderState(pfRenderState::zFunc, pfCmp::lessEqual);
    renderer->setSamplerAddress(0, pfAddress::clamp, pfAddress::clamp);
    renderer->setRenderState(pfRenderState::stencilEnable, 1);
    renderer->setRenderState(pfRenderState::stencilRef, 16);
    // The stencil compares against 16 under mask 127.
    renderer->setRenderState(pfRenderState::stencilMask, 127);
    renderer->setRenderState(pfRenderState::stencilWriteMask, 127);
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    renderer->setRenderState(pfRenderState::alphaFunc, pfCmp::greaterEqual);

    // Ground layers first.
    renderer->setRenderState(pfRenderState::stencilFunc, pfCmp::equal);
    renderer->setRenderState(pfRenderState::stencilPass, pfStencilOp::keep);
    renderer->setSamplerFilter(0, linear, linear, linear, 0.0f, 1);
    drawLayerBatches(kGroundLayer, kGroundShader, 1.0f / 512.0f, view);
    // Then each directional layer's hard core, marking the stencil...
    renderer->setRenderState(pfRenderState::stencilFunc, pfCmp::greater);
    renderer->setRenderState(pfRenderState::stencilPass, pfStencilOp::replace);
    renderer->setRenderState(pfRenderState::alphaRef, view.alphaReference);
    renderer->setSamplerFilter(0, point, point, point, 0.0f, 1);
    for (uint32_t k = 0; k < 3; ++k) drawLayerBatches(k, kSecondPass[k], 0.0f, view);
    // ...and its soft edge where nothing was marked.
    renderer->setRenderState(pfRenderState::stencilPass, pfStencilOp::keep);
    renderer->setSamplerFilter(0, linear, linear, linear, 0.0f, 1);
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    for (uint32_t k = 0; k < 3; ++k) drawLayerBatches(k, kThirdPass[k], 1.0f / 1024.0f, view);

    // The batches go so the next call gathers afresh. Stencil, addressing and the near plane
    // return to their usual settings.
    receiverBatches_.clear();
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    renderer->setRenderState(pfRenderState::alphaFunc, pfCmp::greaterEqual);
    renderer->setRenderState(pfRenderState::stencilEnable, 0);
    renderer->setSamplerAddress(0, pfAddress::wrap, pfAddress::wrap);
    view.nearPlane -= kNearShift;
    renderer->computeViewportMatrices(view);
}
