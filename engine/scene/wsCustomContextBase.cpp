/*
 * Shared render-context behaviour for geometry built at run time. It loads the pack texture, plus
 * a second one when the visual names a second pack, supplies the draw-key texture byte, and wraps
 * shader and blend state around the subclass's draw. As a shadow caster it reuses the subclass's
 * own update to pick one draw entry and fill the per-packet shadow record, then replays that entry
 * through draw into the shadow view. shadowSource routes shader shadow lookups to the proxy when
 * one is set, and to this context otherwise.
 */
#include "engine/scene/wsCustomContextBase.h"

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/elVisualGeometry.h"
#include "engine/scene/wsEffectHelpers.h"
#include "engine/scene/wsVisual3dContext.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

// 139 begins its own shader; 140-142 are drawn inside the pass's, like 9.
constexpr uint32_t kFirstParticleShader = 139;
// Shader ids above kFirstParticleShader, up to and including this one, count as shadowed in
// beginGeometryShader.
constexpr uint32_t kLastParticleShader = 142;
// A fixed caster radius and proxy height are written into every shadow record, whatever the
// geometry's size.
constexpr float kCasterRadius = 10.0f;
constexpr float kProxyHeight = 250.0f;

pfMatrix identity() {
    pfMatrix m;
    pfMatrixIdentity(&m);
    return m;
}

}  // namespace

wsCustomContextBase::wsCustomContextBase(const elModelResource& pack,
                                         const elModelResource& texture, elVisualGeometry* visual)
    : packName(pack), textureName(texture), visual(visual) {
    // Inside this body the parameters pack and texture shadow the members, so this->texture and
    // this->pack name the members and packName/textureName the copied names.
    this->texture = wsLoadPackTexture(packName, textureName, this->pack);
    if (visual && visual->secondTexturePack.isValid())
        texture2 = wsLoadPackTexture(visual->secondTexturePack, visual->secondTexture, pack2);
}

wsCustomContextBase::~wsCustomContextBase() {
    shadowProxy.release();
    pack.release();
    pack2.release();
}

uint32_t wsCustomContextBase::textureKeyByte() const {
    // Only the low byte of tableSlot fits the key's bits 8-15, so slot 0x1A3 becomes 0xA3.
    return texture ? static_cast<uint32_t>(texture->tableSlot) & 0xFF : 0;
}

wsVisualContext* wsCustomContextBase::shadowSource() {
    if (shadowProxy) return shadowProxy.get();
    return this;
}

// Radius 1 and the origin are used when there is no visual.
float wsCustomContextBase::getShadowRadius() { return visual ? visual->shadowRadius : 1.0f; }

elVec3 wsCustomContextBase::getShadowPosition() {
    return visual ? visual->shadowPosition : elVec3();
}

bool wsCustomContextBase::prepareShadow(uint32_t fb, elViewport& viewport, int32_t shadowKey,
                                        int32_t proxyShadowKey) {
    // update pushes into a private scratch list, so the view's real draw lists are untouched; the
    // list is emptied before and after so only this call's entries are seen.
    shadowScratch_.clear();
    // A context whose update queues nothing, such as one without triangles, casts no shadow this
    // packet.
    if (!update(fb, viewport, shadowScratch_) || shadowScratch_.empty()) return false;
    // Only the first entry is kept; drawShadowCaster draws it again later with the same fb.
    shadowDrawEntry = shadowScratch_[0];
    shadowScratch_.clear();
    wsShadowRecord& record = shadow[fb];
    record.casterPosition = visual ? visual->position : elVec3();
    record.opacity = 1.0f;
    record.casterRadius = kCasterRadius;
    record.proxyHeight = kProxyHeight;
    record.shadowKey = shadowKey;
    record.proxyShadowKey = proxyShadowKey;
    record.receiverMask = -1;
    record.layerCount = 1;
    record.groundLayer = 0;
    // Only the first light's direction is used, with a single layer.
    record.lightDirections[0] = viewport.getLight(0).direction;
    record.listTrimeshReceivers();
    return true;
}

void wsCustomContextBase::drawShadowCaster(wsViewportRenderData& shadowView, uint32_t fb) {
    wsShaderManager* shaders = wsShaderManager::get();
    // The entry's shader is begun on the shadow view here, because beginGeometryShader itself
    // begins only kFirstParticleShader.
    if (wsShader* shader = shaders ? shaders->getShader(shadowDrawEntry.shaderId()) : nullptr)
        shader->begin(shadowView);
    draw(fb, shadowView, shadowDrawEntry);
}

void wsCustomContextBase::beginGeometryShader(uint32_t shaderId, bool additive,
                                              wsViewportRenderData& view) {
    wsShaderManager* shaders = wsShaderManager::get();
    wsShader* shader = shaders ? shaders->getShader(shaderId) : nullptr;
    if (shader) {
        // Shadowed covers shader 9 and 140 to 142. Shader 139 fails the strict > test but still
        // gets setObject through the next condition.
        const bool shadowed = shaderId == kShadowedShader ||
                              (shaderId > kFirstParticleShader && shaderId <= kLastParticleShader);
        if (shaderId == kFirstParticleShader) shader->begin(view);
        if (shadowed || shaderId == kFirstParticleShader)
            shader->setObject(identity(), shadowSource(), nullptr, -1);
        // The vertex colours carry the geometry's opacity; the draw alpha stays whole.
        shader->setFloat(1.0f);
    }
    // Non-additive geometry keeps whatever blend state the pass set.
    if (!additive) return;
    wsRenderer* renderer = wsRenderer::get();
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::one);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::one);
    // Fog would add its colour once more for every layer of added geometry.
    if (shader) shader->disableFog();
}

void wsCustomContextBase::endGeometryShader(uint32_t shaderId, wsViewportRenderData& view) {
    wsRenderer* renderer = wsRenderer::get();
    // This restores the source-alpha blend that the additive path replaced.
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    wsShaderManager* shaders = wsShaderManager::get();
    if (wsShader* shader = shaders ? shaders->getShader(shaderId) : nullptr)
        shader->setFogConstants(0, view);
}
