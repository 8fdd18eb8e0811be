// The 3D context as a shadow caster: its record for the shadow manager on the game thread, and
// its primitives drawn into a shadow map on the render thread.
#include <algorithm>

#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/wsVisual3dContext.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

// Shadow-generation shaders: opaque, perspective, skinned, skinned perspective, alpha-tested.
constexpr uint32_t kCasterShader = 110;
constexpr uint32_t kPerspectiveCasterShader = 111;
constexpr uint32_t kSkinnedCasterShader = 112;
constexpr uint32_t kSkinnedPerspectiveCasterShader = 113;
constexpr uint32_t kAlphaCasterShader = 114;
// A draw item: instance and mesh in the first word, primitive in the second, whose top bit marks
// an alpha-tested primitive.
constexpr uint32_t kAlphaTestedItem = 0x80000000u;
// How far above a proxy group its map is rendered down from.
constexpr float kProxyHeight = 250.0f;

}  // namespace

bool wsVisual3dContext::prepareShadow(uint32_t fb, elViewport& viewport, int32_t shadowKey,
                                      int32_t proxyShadowKey) {
    shadowScratch_.clear();
    if (!update(fb, viewport, shadowScratch_)) return false;
    wsShadowRecord& record = shadow[fb];
    record.drawItems.clear();
    for (const wsDrawEntry& entry : shadowScratch_) {
        // The second entries of one primitive (fades, depth priming, blend passes) cast nothing
        // more.
        if (entry.key & (kExtraBit | kFadedBit | kClassFourSecondBit)) continue;
        const uint32_t first = entry.data[0] << 16 | (entry.data[1] & 0xFFFF);
        const uint32_t second = (entry.data[3] & ~kAlphaTestedItem) |
                                ((entry.key & kAlphaTestedBit) ? kAlphaTestedItem : 0);
        record.drawItems.push_back(uint64_t(first) << 32 | second);
    }
    shadowScratch_.clear();
    if (record.drawItems.empty()) return false;

    float scale = 1.0f;
    if (visual && (visual->flags & elVisual3d::kScaled))
        scale = std::max({visual->scale.x, visual->scale.y, visual->scale.z});
    const bool proxy = isShadowProxy() && owner;
    record.casterPosition = proxy ? owner->getShadowPosition() : getShadowPosition();
    record.casterRadius = proxy ? owner->getShadowRadius() : modelRadius * scale;
    record.casterSpan = 2.0f * modelRadius * scale;
    // A model's shadow is black in every layer; how dark it lies follows the visual's alpha.
    for (elVec4& colour : record.layerColours) colour = elVec4(0.0f, 0.0f, 0.0f, 1.0f);
    record.opacity = visual ? static_cast<float>(visual->alpha) / 255.0f : 1.0f;
    record.proxyHeight = kProxyHeight;
    record.shadowKey = shadowKey;
    record.proxyShadowKey = proxyShadowKey;
    record.receiverMask = -1;
    record.layerCount = 1;
    record.groundLayer = 0;
    // The viewport's lights shine along their directions; the record points back at them.
    for (uint32_t layer = 0; layer < 3; ++layer)
        record.lightDirections[layer] = -viewport.getLight(layer).direction;
    record.listTrimeshReceivers();
    return true;
}

void wsVisual3dContext::drawShadowCaster(wsViewportRenderData& shadowView, uint32_t fb) {
    wsShaderManager* shaders = wsShaderManager::get();
    if (!shaders) return;
    const bool perspective = usesPerspectiveShadow();
    wsShader* active = nullptr;
    for (const uint64_t item : shadow[fb].drawItems) {
        wsDrawEntry entry;
        entry.context = this;
        const uint32_t first = static_cast<uint32_t>(item >> 32);
        const uint32_t second = static_cast<uint32_t>(item);
        entry.data[0] = first >> 16;
        entry.data[1] = first & 0xFFFF;
        entry.data[3] = second & ~kAlphaTestedItem;
        if (entry.data[0] >= instances.size()) continue;
        const wsModel* m = instances[entry.data[0]].modelHandle.get();
        if (!m || entry.data[1] >= m->meshCount()) continue;
        const bool skinned = m->meshes[entry.data[1]].skinGroup >= 0;
        uint32_t id = kCasterShader;
        if (perspective)
            id = skinned ? kSkinnedPerspectiveCasterShader : kPerspectiveCasterShader;
        else if (skinned)
            id = kSkinnedCasterShader;
        else if (second & kAlphaTestedItem)
            id = kAlphaCasterShader;
        wsShader* shader = shaders->getShader(id);
        if (shader && shader != active) {
            shader->begin(shadowView);
            active = shader;
        }
        drawPrimitive(fb, shadowView, entry, shader, false);
    }
}
