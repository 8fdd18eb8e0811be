// Lens flares, god rays and deferred light volumes of the post-processing manager.
#include <algorithm>
#include <cmath>

#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsMatrix4.h"
#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/wsEffectHelpers.h"
#include "engine/scene/wsFlareVisibility.h"
#include "engine/scene/wsLightContext.h"
#include "engine/scene/wsPostFxFlareContext.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/shaders/wsShaderManager.h"
#include "engine/shaders/wsShaderPostFx.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfMatrix.h"
#include "platform/graphics/pfQuery.h"
#include "platform/graphics/pfTexture.h"

namespace {

// Shader-manager entries used for each pass. The int32 values are flare kinds, compared against
// Block::kind.
constexpr uint32_t kSpriteEntry = 1;
constexpr uint32_t kWorldSpriteEntry = 66;
constexpr uint32_t kTwoTextureEntry = 41;
constexpr uint32_t kFlareMaskEntry = 15;
constexpr uint32_t kRadialEntry = 16;
constexpr uint32_t kBloomEntry = 14;
constexpr uint32_t kPointLightEntry = 39;
constexpr uint32_t kSpotLightEntry = 40;
constexpr int32_t kGodRaySource = 4;
constexpr int32_t kSecondTexture = 5;
constexpr int32_t kSceneDistort = 6;
constexpr int32_t kSceneSoft = 7;
constexpr uint32_t kSceneDistortEntry = 37;
constexpr uint32_t kSceneSoftEntry = 38;
// Scene-colour billboards take their texture window in pixels of a 512-pixel sheet.
constexpr float kSheetSize = 512.0f;
// kGodRayFlag is tested in postEffectFlags. kRaysTarget and kMaskedTarget index targets_, the two
// surfaces the god-ray passes render between.
constexpr uint32_t kGodRayFlag = 0x8;
constexpr uint32_t kRaysTarget = 18;
constexpr uint32_t kMaskedTarget = 19;
// Multiplied by the clip-space w of a flare to get the side of its occlusion-test quad, so the
// quad grows with w.
constexpr float kVisibilityScale = 0.01f;

// Converts the filter enum to the plain uint32 that setSamplerFilter takes.
uint32_t filter(pfTextureFilter f) { return static_cast<uint32_t>(f); }

// A missing record gives a null device texture, so a flare whose texture never loaded can still be
// passed straight to drawSprite.
pfBaseTexture* deviceTexture(wsTextureRecord* record) {
    return record ? record->texture.load() : nullptr;
}

// Null when no shader manager exists; otherwise whatever getShader returns for the entry, which
// callers also check for null.
wsShader* shaderOf(uint32_t entry) {
    wsShaderManager* shaders = wsShaderManager::get();
    return shaders ? shaders->getShader(entry) : nullptr;
}

// A sprite shader begun for a view, with the identity world.
wsShader* beginSprite(uint32_t entry, wsViewportRenderData& view) {
    wsShader* shader = shaderOf(entry);
    if (!shader) return nullptr;
    shader->begin(view);
    // Sprite corners are already given in final world or screen coordinates, so the object
    // transform is the identity.
    pfMatrix identity;
    pfMatrixIdentity(&identity);
    shader->setObject(identity, nullptr, nullptr, -1);
    shader->setFloat(1.0f);
    return shader;
}

// One quad of four corners (x, y, z) with texture coordinates from (u0, v0) at the first corner
// to (u1, v1) at the third.
void drawSprite(const elVec3 corners[4], uint32_t colour, pfBaseTexture* texture,
                const float uvRect[4] = nullptr) {
    // Without a uvRect the sprite samples the whole texture, from (0,0) to (1,1).
    static constexpr float kWhole[4] = {0, 0, 1, 1};
    const float* r = uvRect ? uvRect : kWhole;
    wsRenderer* renderer = wsRenderer::get();
    wsDynamicGeometry geometry;
    // Takes 4 immediate vertices and 6 indices from the dynamic ring. If the ring cannot supply
    // them, the sprite is silently skipped.
    renderer->ring.alloc(geometry, 4, kVertexDeclarationImmediate, 6);
    if (!geometry.valid) return;
    auto* v = static_cast<wsImmediateVertex*>(geometry.vertices);
    // The texture corners follow the corner order. For uvRect {0.1, 0.2, 0.3, 0.4}, corner 1 gets
    // (0.3, 0.2) and corner 3 gets (0.1, 0.4).
    const float uv[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i].x, corners[i].y, corners[i].z, uv[i][0], uv[i][1], colour};
    wsWriteQuadIndices(geometry.indices, geometry.firstVertex);
    // The ring is unlocked before its geometry is drawn as two triangles starting at firstIndex.
    renderer->ring.unlock();
    renderer->ring.draw(*renderer, texture, pfPrimitiveType::triangleList, geometry,
                        geometry.firstIndex, 2);
    renderer->countDraw(wsRenderer::kDrawPostFx, 2);
}

// The view index of a view: its render layer, one flare query record and fade each.
uint32_t viewIndexOf(const wsViewportRenderData& view) {
    // Clamps the render layer into 0..11 so it always indexes the kViews-sized queries and fades
    // arrays; a layer of 20 maps to 11.
    return static_cast<uint32_t>(std::clamp(view.layer, 0, 11));
}

}  // namespace

// Used in three modes. The visibility pass draws small depth-tested world quads and wraps each in
// an occlusion query. The ordinary pass draws screen-space sprites faded by the previous query
// result. The god-ray pass draws only source flares and records the light's screen position. fb
// must be 0 or 1 because each context keeps two blocks.
void wsPostFxManager::drawLensFlares(wsViewportRenderData& view, uint32_t fb,
                                     const vectorfast<wsVisualContext*>& flares, bool visibility,
                                     bool godRaySource) {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device || fb > 1) return;
    const uint32_t spriteEntry = visibility ? kWorldSpriteEntry : kSpriteEntry;
    wsShader* sprite = beginSprite(spriteEntry, view);
    // Tracks whether the two-texture shader is bound, so shaders are switched only when
    // consecutive flares need a different one.
    bool secondActive = false;
    const uint32_t linear = filter(pfTextureFilter::linear);
    renderer->setRenderState(pfRenderState::cullMode, pfCull::none);
    // The visibility pass writes only the colour-write mask 8 and depth-tests with lessEqual, so
    // hidden quads produce no samples. Other passes write all 15 mask bits and ignore depth.
    renderer->setRenderState(pfRenderState::colorWriteEnable, visibility ? 8u : 15u);
    renderer->setRenderState(pfRenderState::zFunc, visibility ? pfCmp::lessEqual : pfCmp::always);
    renderer->setRenderState(pfRenderState::zWriteEnable, 0);
    renderer->setSamplerAddress(0, pfAddress::clamp, pfAddress::clamp);
    renderer->setSamplerFilter(0, linear, linear, linear, 0.0f, 1);
    // Additive one/one blending for every flare sprite.
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::one);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::one);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 1);
    renderer->setRenderState(pfRenderState::alphaRef, 1);

    const elMatrix34& camera = view.cameraTransform;
    const elVec3 forward = camera.rows[2];
    const elVec3 up = camera.rows[1];
    const elVec3 eye = camera.translation();
    const elVec3 right = wsCross(up, forward);
    const uint32_t e = viewIndexOf(view);
    const float w = static_cast<float>(std::max(targetWidth, 1u));
    const float h = static_cast<float>(std::max(targetHeight, 1u));

    for (wsVisualContext* context : flares) {
        auto* c = dynamic_cast<wsPostFxFlareContext*>(context);
        if (!c) continue;
        wsPostFxFlareContext::Block& b = c->blocks[fb];
        // Only flares that request an occlusion test take part in the visibility pass.
        if (visibility && !b.occlusionTest) continue;
        const int32_t k = b.kind;
        // The god-ray pass keeps only kind 4. The other passes drop kind 4, except the visibility
        // pass, so god-ray sources are occlusion-tested but never drawn as ordinary sprites.
        if (godRaySource ? k != kGodRaySource : (k == kGodRaySource && !visibility)) continue;
        // Scene-colour kinds are drawn by drawSceneColourFlares instead.
        if (k == kSceneDistort || k == kSceneSoft) continue;
        // Cleared before the early exits, so a flare skipped below stays invisible for this pass.
        c->visible = 0;
        const elVec3 d = b.position - eye;
        // Skips flares on or behind the camera plane, or with a NaN distance, since !(x > 0) also
        // catches NaN. Kind 3 is exempt and also ignores its direction.
        if (!(elVec3::dot(forward, d) > 0.0f) && k != 3) continue;
        // facing is 1 when the flare's direction points straight at the camera and negative when
        // it points away.
        const float facing = k == 3 ? 1.0f : -elVec3::dot(forward, b.direction);
        // A zero intensity from the fade table hides the flare for this pass.
        const wsFlareStrength strength = wsFlareStrengthFor(k, b.distanceFade, facing, d.length());
        c->intensity = strength.intensity;
        c->sizeFactor = strength.sizeFactor;
        c->visible = strength.intensity > 0.0f ? 1 : 0;
        if (!c->visible) continue;

        // The fade stays 1 in the visibility and god-ray passes and for flares without an
        // occlusion test.
        float fade = 1.0f;
        wsFlareQueryRecord* record = c->queries[e];
        // Reads the query issued for the other packet (fb 1 reads slot 0). If its result is not
        // ready, issued stays set and the pixel count stored earlier is used again.
        if (!visibility && b.occlusionTest) {
            const uint32_t before = fb ^ 1;
            if (record && record->issued[before] && record->query[before]) {
                uint32_t pixels = 0;
                if (record->query[before]->getData(&pixels, sizeof(pixels), 0) == pfResults::ok) {
                    record->pixels[before] = pixels;
                    record->issued[before] = 0;
                }
            }
            // The fade steps toward visible when the last known pixel count is nonzero, and toward
            // hidden otherwise or when no record exists.
            c->fades[e] = wsStepFlareFade(c->fades[e], record && record->pixels[before] != 0);
            fade = c->fades[e];
        }
        // Publishes the fade into the block. update copies it to the visual when this packet
        // returns to the game thread.
        if (b.occlusionTest) b.visibility = c->fades[e];

        elVec3 corners[4];
        uint32_t colour = 0;
        if (visibility) {
            // Example: a clip w of 200 gives q = 2, so the quad extends one unit along right and
            // up from the flare.
            const float q = wsTransformPoint(view.viewProjection, b.position).w * kVisibilityScale;
            const elVec3 rx = right * (q * 0.5f), uy = up * (q * 0.5f);
            corners[0] = b.position - rx + uy;
            corners[1] = b.position + rx + uy;
            corners[2] = b.position + rx - uy;
            corners[3] = b.position - rx - uy;
            colour = 0xFFFFFF00;
        } else {
            const pfVector4 clip = wsTransformPoint(view.viewProjection, b.position);
            // A zero w cannot be projected to the screen, so the flare is skipped.
            if (clip.w == 0.0f) continue;
            // Clip to screen fractions with v flipped: x/w = 0.5 gives u = 0.75, and y/w = 0.5
            // gives v = 0.25.
            const float u = (clip.x / clip.w + 1.0f) * 0.5f;
            const float v = (1.0f - clip.y / clip.w) * 0.5f;
            // Half extents from the texture's pixel size. Example: a 64-pixel texture with size 2
            // and factor 0.5 gives hx = 32.
            float hx = c->spriteWidth * 0.5f * b.spriteSize[0] * strength.sizeFactor;
            float hy = c->spriteHeight * 0.5f * b.spriteSize[1] * strength.sizeFactor;
            // Shifts the sprite along the line through the screen centre: no shift at u = 0.5,
            // +offset at u = 0, and -offset at u = 1.
            const float gx = b.spriteOffset[0] * (1.0f - 2.0f * u);
            const float gy = b.spriteOffset[1] * (1.0f - 2.0f * v);
            float cx, cy;
            if (godRaySource) {
                lightScreenPosition[0] = u;
                lightScreenPosition[1] = v;
                cx = gx + u * static_cast<float>(targets_[kRaysTarget].width);
                cy = gy + v * static_cast<float>(targets_[kRaysTarget].height);
            } else {
                // Scales the sprite by the view's share of the target. A 640-wide view in a
                // 1280-wide target halves hx.
                hx *= view.width / w;
                hy *= view.height / h;
                cx = view.left + gx + u * view.width;
                cy = view.top + gy + v * view.height;
            }
            corners[0] = elVec3(cx - hx, cy - hy, 1.0f);
            corners[1] = elVec3(cx + hx, cy - hy, 1.0f);
            corners[2] = elVec3(cx + hx, cy + hy, 1.0f);
            corners[3] = elVec3(cx - hx, cy + hy, 1.0f);
            // Alpha is colour alpha times fade times intensity, clamped to 0..1, and RGB is
            // premultiplied by it. Example: alpha 0.8, fade 0.5 and red 1 give a = 0.4 and red
            // 0.4. God-ray sources keep their raw colour and alpha.
            float a = b.colour[3];
            if (!godRaySource) a *= fade * strength.intensity;
            a = std::clamp(a, 0.0f, 1.0f);
            const bool premultiply = !godRaySource;
            colour = packColourARGB(elVec4(b.colour[0] * (premultiply ? a : 1.0f),
                                           b.colour[1] * (premultiply ? a : 1.0f),
                                           b.colour[2] * (premultiply ? a : 1.0f), a));
        }

        pfQuery* begun = nullptr;
        if (!visibility) {
            // Only kind 5 uses the two-texture shader and stage 1. Switching back re-begins the
            // plain sprite shader and clears stage 1.
            const bool wantSecond = k == kSecondTexture;
            if (wantSecond != secondActive) {
                beginSprite(wantSecond ? kTwoTextureEntry : spriteEntry, view);
                renderer->setTexture(1, wantSecond ? deviceTexture(c->secondTexture) : nullptr);
                secondActive = wantSecond;
            }
        } else {
            // The query record for this view index is created on first use. While issued[fb] is
            // set, no new query starts in that slot, so an unread result is not overwritten.
            if (!record) record = c->queries[e] = createQueryRecord();
            if (record && !record->issued[fb]) {
                if (!record->query[fb])
                    renderer->device->createQuery(pfQueryType::occlusion, &record->query[fb]);
                if (record->query[fb] &&
                    record->query[fb]->issue(pfIssue::begin) == pfResults::ok) {
                    record->issued[fb] = 1;
                    begun = record->query[fb];
                }
            }
        }
        drawSprite(corners, colour, deviceTexture(c->flareTexture));
        // The query is ended right after the sprite, so it counts only this flare's pixels.
        if (begun) begun->issue(pfIssue::end);
    }
    (void)sprite;
    // Restores stage 1, full colour writes and the always depth test for the passes that follow.
    if (secondActive) renderer->setTexture(1, nullptr);
    renderer->setRenderState(pfRenderState::colorWriteEnable, 15u);
    renderer->setRenderState(pfRenderState::zFunc, pfCmp::always);
}

// Renders god-ray sources into the rays target and masks them by depth into the masked target. It
// then blurs them radially back into rays and, if enabled, adds target 0 as bloom. The device's
// target, depth surface and viewport are saved and put back at the end.
void wsPostFxManager::renderGodRays(const wsRenderLayerSettings& r, wsViewportRenderData& view,
                                    uint32_t fb, const vectorfast<wsVisualContext*>& flares) {
    wsRenderer* renderer = wsRenderer::get();
    pfTexture* rays = targets_[kRaysTarget].texture;
    pfTexture* masked = targets_[kMaskedTarget].texture;
    if (!renderer || !renderer->device || fb > 1 || !(postEffectFlags & kGodRayFlag) || !rays ||
        !masked)
        return;
    // With no source flare the rays target is only cleared, and only the bloom pass can draw into
    // it.
    uint32_t sources = 0;
    for (wsVisualContext* context : flares)
        if (auto* c = dynamic_cast<wsPostFxFlareContext*>(context))
            sources += c->blocks[fb].kind == kGodRaySource ? 1 : 0;
    pfDevice* device = renderer->device;
    // The saved surfaces are set back and then released at the end.
    pfSurface* savedTarget = nullptr;
    pfSurface* savedDepth = nullptr;
    pfViewport savedViewport;
    device->getRenderTarget(0, &savedTarget);
    device->getDepthStencilSurface(&savedDepth);
    device->getViewport(savedViewport);
    // Depth is detached while rendering into the rays-sized targets.
    device->setDepthStencilSurface(nullptr);
    const uint32_t rw = targets_[kRaysTarget].width, rh = targets_[kRaysTarget].height;
    device->setViewport(pfViewport{0, 0, rw, rh, 0.0f, 1.0f});
    // Binds level 0 of a texture as render target 0 and drops the reference getSurfaceLevel
    // returned. If getting the surface fails, the current target is left bound.
    auto bind = [device](pfTexture* texture) {
        pfSurface* surface = nullptr;
        if (pfFailed(texture->getSurfaceLevel(0, &surface))) return;
        device->setRenderTarget(0, surface);
        surface->release();
    };
    bind(rays);
    device->clear(0, nullptr, pfClearFlag::target, 0xFF000000, 1.0f, 0);
    if (sources) {
        // A view sized to the rays target that keeps the real layer, so drawLensFlares uses the
        // same query and fade slot as the real view.
        wsViewportRenderData copy(false);
        copy.cameraTransform = view.cameraTransform;
        copy.view = view.view;
        copy.projection = view.projection;
        copy.viewProjection = view.viewProjection;
        copy.inverseViewProjection = view.inverseViewProjection;
        copy.layer = view.layer;
        copy.width = static_cast<float>(rw - 1);
        copy.height = static_cast<float>(rh - 1);
        copy.right = copy.width;
        copy.bottom = copy.height;
        drawLensFlares(copy, fb, flares, false, true);
        bind(masked);
    }
    const float w = static_cast<float>(std::max(targetWidth, 1u));
    const float h = static_cast<float>(std::max(targetHeight, 1u));
    // The quad covers the rays target plus one pixel, and texture coordinates are offset by half a
    // texel of the full target (0.5/1280 ≈ 0.00039 at width 1280).
    const Quad quad{0.0f,     0.0f,     float(rw) + 1.0f, float(rh) + 1.0f,
                    0.5f / w, 0.5f / h, 1.0f + 0.5f / w,  1.0f + 0.5f / h};
    const pfMatrix projection = targetProjection(static_cast<float>(rw), static_cast<float>(rh));
    fullLayerStates();
    renderer->setSamplerAddress(0, pfAddress::clamp, pfAddress::clamp);
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    const uint32_t point = filter(pfTextureFilter::point);
    const uint32_t linear = filter(pfTextureFilter::linear);
    if (sources) {
        // Mask pass: reads rays (stage 0) and the depth target (stage 1) with point filtering,
        // writing into masked.
        if (wsShaderPostFx* shader = beginPass(kFlareMaskEntry, projection)) shader->begin(view);
        renderer->setTexture(1, renderer->depthTargetTexture);
        for (uint32_t s = 0; s < 2; ++s) renderer->setSamplerFilter(s, point, point, point, 0, 1);
        drawQuad(quad, rays);
        // Radial pass back into rays, reading masked with the light position recorded by the
        // god-ray draw.
        bind(rays);
        if (wsShaderPostFx* shader = beginPass(kRadialEntry, projection)) {
            shader->begin(view);
            shader->beginPass(projection);
            shader->setGodRayLight(lightScreenPosition[0], lightScreenPosition[1], r);
        }
        for (uint32_t s = 0; s < 2; ++s)
            renderer->setSamplerFilter(s, linear, linear, linear, 0, 1);
        drawQuad(quad, masked);
    }
    // Bloom runs whether or not sources exist. It adds target 0 one/one into the bound target,
    // then restores srcAlpha/invSrcAlpha blending.
    if (r.switches[wsRenderLayerSettings::kGodRayBloom]) {
        renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
        if (wsShaderPostFx* shader = beginPass(kBloomEntry, projection)) {
            shader->begin(view);
            shader->beginPass(projection);
            shader->setGodRayBloomConstants(r);
        }
        for (uint32_t s = 0; s < 2; ++s)
            renderer->setSamplerFilter(s, linear, linear, linear, 0, 1);
        renderer->setRenderState(pfRenderState::srcBlend, pfBlend::one);
        renderer->setRenderState(pfRenderState::destBlend, pfBlend::one);
        drawQuad(quad, targets_[0].texture);
        renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
        renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    }
    renderer->setTexture(1, nullptr);
    device->setRenderTarget(0, savedTarget);
    device->setDepthStencilSurface(savedDepth);
    device->setViewport(savedViewport);
    if (savedTarget) savedTarget->release();
    if (savedDepth) savedDepth->release();
}

// Lights each deferred point light with the sphere model and each spot light with the half sphere.
// Each model is scaled and oriented per light, reads the depth and normal targets, and is blended
// additively under a stencil test.
void wsPostFxManager::drawLightVolumes(wsViewportRenderData& view, uint32_t fb,
                                       const vectorfast<wsVisualContext*>& lights) {
    wsRenderer* renderer = wsRenderer::get();
    // Both models must be loaded, non-empty and have device buffers, or no light volume is drawn.
    wsModel* models[2] = {sphere_.get(), halfSphere_.get()};
    if (!renderer || !renderer->device || fb > 1) return;
    for (wsModel* m : models)
        // The render thread's preparation of a loaded model: its device buffers.
        if (!m || !m->loaded || !m->header || m->header->primitiveCount == 0 ||
            !m->createDeviceBuffers())
            return;
    const uint32_t point = filter(pfTextureFilter::point);
    const uint32_t linear = filter(pfTextureFilter::linear);
    const uint32_t none = filter(pfTextureFilter::none);
    renderer->setRenderState(pfRenderState::cullMode, pfCull::ccw);
    renderer->setRenderState(pfRenderState::zFunc, pfCmp::always);
    renderer->setRenderState(pfRenderState::zWriteEnable, 0);
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::one);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::one);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 1);
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    // With reference and masks all 128, only the top stencil bit takes part in the test, and keep
    // leaves the stencil unchanged.
    renderer->setRenderState(pfRenderState::stencilEnable, 1);
    renderer->setRenderState(pfRenderState::stencilFunc, pfCmp::greater);
    renderer->setRenderState(pfRenderState::stencilRef, 128);
    renderer->setRenderState(pfRenderState::stencilMask, 128);
    renderer->setRenderState(pfRenderState::stencilPass, pfStencilOp::keep);
    renderer->setRenderState(pfRenderState::stencilWriteMask, 128);
    renderer->setTexture(2, renderer->depthTargetTexture);
    renderer->setSamplerFilter(2, point, point, none, 0.0f, 1);
    renderer->setSamplerAddress(2, pfAddress::clamp, pfAddress::clamp);
    renderer->setTexture(3, renderer->normalTargetTexture);
    renderer->setSamplerFilter(3, linear, linear, none, 0.0f, 1);
    renderer->setSamplerAddress(3, pfAddress::clamp, pfAddress::clamp);
    // Pass 0 uses the point-light shader with the sphere and pass 1 the spot shader with the half
    // sphere. wsLightInVolumePass decides which light kinds go in each pass.
    for (uint32_t pass = 0; pass < 2; ++pass) {
        auto* shader =
            dynamic_cast<wsShaderPostFx*>(shaderOf(pass == 0 ? kPointLightEntry : kSpotLightEntry));
        if (!shader) continue;
        shader->begin(view);
        const wsModel& model = *models[pass];
        const wsModelPrimitive& primitive = model.primitives[0];
        for (wsVisualContext* context : lights) {
            auto* light = dynamic_cast<wsLightContext*>(context);
            if (!light) continue;
            const wsLightContext::Frame& f = light->frames[fb];
            if (!wsLightInVolumePass(f.kind, pass)) continue;
            // A frame whose forward axis is the light's direction.
            const elVec3 forward = f.direction.normalisedSafe();
            elVec3 side = wsCross(elVec3(0, 1, 0), forward).normalisedSafe();
            if (side.length() == 0.0f) side = elVec3(1, 0, 0);
            const elVec3 up = wsCross(forward, side);
            // Kind 0 scales uniformly by radius; other kinds use the per-axis spot extents.
            const elVec3 scale = f.kind == 0 ? elVec3(f.radius, f.radius, f.radius) : f.spotExtents;
            pfMatrix world{};
            // Scaled axes fill rows 0 to 2 and the position fills row 3, so the world matrix is
            // multiplied before viewProjection.
            const elVec3 axes[3] = {side * scale.x, up * scale.y, forward * scale.z};
            for (int row = 0; row < 3; ++row) {
                world.m[row][0] = axes[row].x;
                world.m[row][1] = axes[row].y;
                world.m[row][2] = axes[row].z;
            }
            world.m[3][0] = f.position.x;
            world.m[3][1] = f.position.y;
            world.m[3][2] = f.position.z;
            world.m[3][3] = 1.0f;
            pfMatrix worldViewProjection;
            pfMatrixMultiply(&worldViewProjection, &world, &view.viewProjection);
            const float cone[4] = {f.coneAngles[0][0], f.coneAngles[0][1], f.coneAngles[1][0],
                                   f.coneAngles[1][1]};
            shader->setDeferredLight(worldViewProjection, f.colour, f.radius, f.position,
                                     f.direction, cone);
            // Only the model's first primitive is drawn, as indexCount / 3 triangles.
            renderer->bindGeometry(model.vertexBuffers[primitive.stream], primitive.stride,
                                   model.indexBuffer, static_cast<int32_t>(primitive.declaration));
            renderer->device->drawIndexedPrimitive(pfPrimitiveType::triangleList, 0,
                                                   primitive.firstVertex, primitive.vertexCount,
                                                   primitive.firstIndex, primitive.indexCount / 3);
            renderer->countDraw(wsRenderer::kDrawPostFx, primitive.indexCount / 3);
        }
    }
    // Restores stencil, stages 2 and 3, and the cw cull mode for later passes.
    renderer->setRenderState(pfRenderState::stencilEnable, 0);
    renderer->setTexture(2, nullptr);
    renderer->setTexture(3, nullptr);
    renderer->setRenderState(pfRenderState::cullMode, pfCull::cw);
}

// True as soon as any flare in packet fb is a scene-distort or scene-soft kind; false for an
// out-of-range fb.
bool wsPostFxManager::flaresNeedSceneColour(const vectorfast<wsVisualContext*>& flares,
                                            uint32_t fb) {
    if (fb > 1) return false;
    for (wsVisualContext* context : flares)
        if (auto* c = dynamic_cast<wsPostFxFlareContext*>(context))
            if (c->blocks[fb].kind == kSceneDistort || c->blocks[fb].kind == kSceneSoft)
                return true;
    return false;
}

void wsPostFxManager::drawSceneColourFlares(wsViewportRenderData& view, uint32_t fb,
                                            const vectorfast<wsVisualContext*>& flares) {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device || fb > 1) return;
    wsShader* shaders[2] = {shaderOf(kSceneDistortEntry), shaderOf(kSceneSoftEntry)};
    // Soft is begun before distort, so the distort shader ends up active, matching the initial
    // value of active.
    for (wsShader* shader : {shaders[1], shaders[0]}) {
        if (!shader) continue;
        shader->begin(view);
        shader->setFloat(1.0f);
    }
    int32_t active = kSceneDistort;
    const uint32_t linear = filter(pfTextureFilter::linear);
    // The depth target goes on stage 2 and target 0's texture on stage 3 as the scene colour these
    // flares sample.
    renderer->setTexture(2, renderer->depthTargetTexture);
    renderer->setSamplerFilter(2, linear, linear, filter(pfTextureFilter::none), 0.0f, 1);
    renderer->setSamplerAddress(2, pfAddress::clamp, pfAddress::clamp);
    renderer->setTexture(3, targets_[0].texture);
    renderer->setRenderState(pfRenderState::cullMode, pfCull::none);
    renderer->setRenderState(pfRenderState::zFunc, pfCmp::always);
    renderer->setRenderState(pfRenderState::zWriteEnable, 0);
    renderer->setSamplerAddress(0, pfAddress::mirror, pfAddress::mirror);
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 1);
    renderer->setRenderState(pfRenderState::alphaRef, 1);

    const elMatrix34& camera = view.cameraTransform;
    const elVec3 up = camera.rows[1];
    const elVec3 right = wsCross(up, camera.rows[2]);
    for (wsVisualContext* context : flares) {
        auto* c = dynamic_cast<wsPostFxFlareContext*>(context);
        if (!c) continue;
        const wsPostFxFlareContext::Block& b = c->blocks[fb];
        if (b.kind != kSceneDistort && b.kind != kSceneSoft) continue;
        // Re-begins a shader only when the kind changes between consecutive scene-colour flares.
        if (b.kind != active) {
            active = b.kind;
            if (wsShader* shader = shaders[active == kSceneDistort ? 0 : 1]) shader->begin(view);
        }
        // These flares are never marked visible.
        c->visible = 0;
        // A camera-facing world billboard whose size comes from spriteSize alone, not from the
        // texture size.
        const elVec3 rx = right * (b.spriteSize[0] * 0.5f);
        const elVec3 uy = up * (b.spriteSize[1] * 0.5f);
        const elVec3 corners[4] = {b.position - rx + uy, b.position + rx + uy, b.position + rx - uy,
                                   b.position - rx - uy};
        // The offset is in sheet pixels and the extent is already in texture units. An offset of
        // (128,256) with extent 0.25 gives u 0.25..0.5 and v 0.5..0.75.
        const float u0 = b.spriteOffset[0] / kSheetSize, v0 = b.spriteOffset[1] / kSheetSize;
        const float uv[4] = {u0, v0, u0 + b.textureExtent[0], v0 + b.textureExtent[1]};
        // Each channel is clamped to 0..1, with no premultiplication, because these flares blend
        // with srcAlpha/invSrcAlpha.
        const uint32_t colour = packColourARGB(
            elVec4(std::clamp(b.colour[0], 0.0f, 1.0f), std::clamp(b.colour[1], 0.0f, 1.0f),
                   std::clamp(b.colour[2], 0.0f, 1.0f), std::clamp(b.colour[3], 0.0f, 1.0f)));
        drawSprite(corners, colour, deviceTexture(c->flareTexture), uv);
    }
    // Releases stages 2 and 3 and restores full colour writes and the always depth test.
    renderer->setTexture(2, nullptr);
    renderer->setTexture(3, nullptr);
    renderer->setRenderState(pfRenderState::colorWriteEnable, 15u);
    renderer->setRenderState(pfRenderState::zFunc, pfCmp::always);
}
