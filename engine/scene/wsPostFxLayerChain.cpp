// The layer effect chain of the post-processing manager: the full-layer quad, the ping-pong
// between the renderer's colour targets, the glow blur, the luminance measurement and the
// depth-of-field images.
#include <algorithm>

#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/scene/wsLayerEffectPlan.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/shaders/wsShaderManager.h"
#include "engine/shaders/wsShaderPostFx.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfMatrix.h"
#include "platform/graphics/pfTexture.h"

namespace {

using Settings = wsRenderLayerSettings;

// Shader-manager entries this file binds by fixed index; every other pass takes its entry from the
// plan through entryOf.
constexpr uint32_t kCopyEntry = 11;
constexpr uint32_t kGlowEntry = 10;
constexpr uint32_t kLinearDepthEntry = 29;
constexpr uint32_t kFocusEntry = 31;
constexpr uint32_t kDownsampleEntry = 34;
// Same as the fixed 320x180 size of targets 16 and 17 in the manager's shape table, the two images
// the glow blur alternates between.
constexpr uint32_t kGlowWidth = 320;
constexpr uint32_t kGlowHeight = 180;
// An even count, so the last of the alternating glow draws writes target 17, which the glow
// composite then reads.
constexpr uint32_t kGlowDraws = 6;
// Sent as all four components of g_verticalIncrement in the vertical smear pass.
constexpr float kSmearStep = 1.0f / 128.0f;
// Side of the square adapted-luminance texture; createToneTargets makes it the same size.
constexpr uint32_t kAdaptedSize = 8;
// The first luminance level is 512x512, and each later level is half the size of the one before
// it.
constexpr uint32_t kLuminanceLargest = 512;
constexpr uint32_t kLuminanceDownsampleEntry = 22;

uint32_t filter(pfTextureFilter f) { return static_cast<uint32_t>(f); }

// The same filter is used for minification and magnification; every call here passes 0.0f and 1
// for the last two arguments.
void samplerFilter(uint32_t sampler, pfTextureFilter f, pfTextureFilter mip) {
    wsRenderer::get()->setSamplerFilter(sampler, filter(f), filter(f), filter(mip), 0.0f, 1);
}

void samplerClamp(uint32_t sampler) {
    wsRenderer::get()->setSamplerAddress(sampler, pfAddress::clamp, pfAddress::clamp);
}

// Does nothing when the shader has no pixel constant table or no constant with that name, so a
// caller can set a constant that only some entries declare.
void setPixelFloats(wsShaderPostFx& shader, const char* name, float x, float y, float z, float w) {
    pfConstantTable* table = shader.pixelTable();
    if (!table) return;
    const pfConstantHandle handle = table->getConstantByName(0, name);
    if (!handle) return;
    const pfVector4 value{x, y, z, w};
    table->setVector(wsRenderer::get()->device, handle, &value);
}

// Saves render target 0, the viewport and the depth surface; unbinds the depth surface.
struct SavedTargets {
    // All three are captured before the depth surface is unbound, so the destructor puts back the
    // state exactly as it was on entry.
    SavedTargets() {
        pfDevice* device = wsRenderer::get()->device;
        device->getRenderTarget(0, &target);
        device->getDepthStencilSurface(&depth);
        device->getViewport(viewport);
        device->setDepthStencilSurface(nullptr);
    }
    // Restores the target, depth surface and viewport, then releases the two surfaces that the
    // constructor's getters returned.
    ~SavedTargets() {
        pfDevice* device = wsRenderer::get()->device;
        device->setRenderTarget(0, target);
        device->setDepthStencilSurface(depth);
        device->setViewport(viewport);
        if (target) target->release();
        if (depth) depth->release();
    }
    // Copying is deleted so that each saved surface is released only once.
    SavedTargets(const SavedTargets&) = delete;
    SavedTargets& operator=(const SavedTargets&) = delete;

    pfSurface* target = nullptr;
    pfSurface* depth = nullptr;
    pfViewport viewport{};
};

// Binds mip level 0 and then drops its own reference to the surface; on a null texture or a failed
// lookup the previous target stays bound.
void setTarget(pfTexture* texture) {
    pfSurface* surface = nullptr;
    if (!texture || pfFailed(texture->getSurfaceLevel(0, &surface))) return;
    wsRenderer::get()->device->setRenderTarget(0, surface);
    surface->release();
}

// Always starts at the origin and uses the full 0..1 depth range.
void setViewportSize(uint32_t width, uint32_t height) {
    pfViewport v{0, 0, width, height, 0.0f, 1.0f};
    wsRenderer::get()->device->setViewport(v);
}

}  // namespace

// Maps pixel coordinates to clip space with y flipped: with width 1280, x=0 gives -1, x=640 gives
// 0 and x=1280 gives +1, while y=0 gives +1. Every quad here has z=0, which comes out as 1/11.
pfMatrix wsPostFxManager::targetProjection(float width, float height) {
    pfMatrix m{};
    m.m[0][0] = 2.0f / width;
    m.m[1][1] = -2.0f / height;
    m.m[2][2] = 1.0f / 110.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][2] = 1.0f / 11.0f;
    m.m[3][3] = 1.0f;
    return m;
}

// Reads x and y from rectangle[0] and [2] and the width and height from [4] and [5]. Each UV is
// offset by half a texel; for example x0=0 on a 1280-wide target gives u0=0.5/1280. The max with 1
// avoids dividing by zero before the target size has been set.
wsPostFxManager::Quad wsPostFxManager::layerQuad(const Settings& r) const {
    const float w = static_cast<float>(std::max(targetWidth, 1u));
    const float h = static_cast<float>(std::max(targetHeight, 1u));
    const float x0 = r.rectangle[0], y0 = r.rectangle[2];
    const float x1 = x0 + r.rectangle[4], y1 = y0 + r.rectangle[5];
    return {x0, y0, x1, y1, (x0 + 0.5f) / w, (y0 + 0.5f) / h, (x1 + 0.5f) / w, (y1 + 0.5f) / h};
}

// Corners run clockwise from the top left and form two triangles, 0-1-3 and 1-2-3. Indices are
// offset by firstVertex because the ring buffer is shared. When the allocation fails, nothing is
// drawn or counted.
void wsPostFxManager::drawQuad(const Quad& q, pfBaseTexture* texture) {
    wsRenderer* renderer = wsRenderer::get();
    wsDynamicGeometry geometry;
    renderer->ring.alloc(geometry, 4, kVertexDeclarationImmediate, 6);
    if (!geometry.valid) return;
    auto* v = static_cast<wsImmediateVertex*>(geometry.vertices);
    v[0] = {q.x0, q.y0, 0.0f, q.u0, q.v0, 0xFFFFFFFF};
    v[1] = {q.x1, q.y0, 0.0f, q.u1, q.v0, 0xFFFFFFFF};
    v[2] = {q.x1, q.y1, 0.0f, q.u1, q.v1, 0xFFFFFFFF};
    v[3] = {q.x0, q.y1, 0.0f, q.u0, q.v1, 0xFFFFFFFF};
    const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) geometry.indices[i] = geometry.firstVertex + order[i];
    renderer->ring.unlock();
    // A null texture is drawn as none, not as the ring's blank stand-in.
    renderer->ring.draw(*renderer, texture, pfPrimitiveType::triangleList, geometry,
                        geometry.firstIndex, 2);
    if (!texture) renderer->setTexture(0, nullptr);
    renderer->countDraw(wsRenderer::kDrawPostFx, 2);
}

// Swaps the colour targets first and then draws from whichever texture the renderer now reports as
// the other target, so each step of the chain reads the previous step's result rather than the
// target it writes to.
void wsPostFxManager::pingPong(const Quad& quad) {
    wsRenderer* renderer = wsRenderer::get();
    renderer->swapColourTargets();
    drawQuad(quad, renderer->colourTargetTextures[renderer->otherColourTarget]);
}

// Returns null when there is no shader manager or the entry is not a post-fx shader. Callers use
// the result only to set constants and still draw after a null result.
wsShaderPostFx* wsPostFxManager::beginPass(uint32_t entry, const pfMatrix& projection) {
    wsShaderManager* shaders = wsShaderManager::get();
    auto* shader = shaders ? dynamic_cast<wsShaderPostFx*>(shaders->getShader(entry)) : nullptr;
    if (shader) shader->beginPass(projection);
    return shader;
}

// With depth testing always passing, no depth writes and no blending or alpha test, the quad
// simply overwrites the target.
void wsPostFxManager::fullLayerStates() {
    wsRenderer* renderer = wsRenderer::get();
    renderer->setRenderState(pfRenderState::lighting, 0);
    renderer->setRenderState(pfRenderState::cullMode, pfCull::none);
    renderer->setRenderState(pfRenderState::zFunc, pfCmp::always);
    renderer->setRenderState(pfRenderState::zWriteEnable, 0);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 0);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 0);
}

void wsPostFxManager::applyLayerEffects(const Settings& r) {
    wsRenderer* renderer = wsRenderer::get();
    // Runs only when the plan says the layer needs at least one effect.
    if (!renderer || !renderer->device || !wsLayerEffectPlan::runs(r)) return;
    // The chain draws from one colour target into the other; the back buffer has no partner.
    if (!renderer->colourTargetTextures[0] || !renderer->colourTargetTextures[1]) return;
    // These flags tell the plan which optional textures exist, so it can leave out any step that
    // would need a missing one.
    wsLayerEffectPlan plan;
    wsLayerEffectPlan::Targets have;
    have.adaptedLuminance = adaptedLuminance_ != nullptr;
    have.luminanceChain = std::all_of(std::begin(luminance_), std::end(luminance_),
                                      [](pfTexture* t) { return t != nullptr; });
    have.depthTexture = renderer->depthTargetTexture != nullptr;
    plan.build(r, postEffectFlags, have, glowReady != 0);

    // The lookup texture is refilled only when the plan asks for it; otherwise it keeps its last
    // contents.
    if (plan.has(wsLayerEffectPlan::kRebuildLookup)) {
        // The layer keeps its grading vectors in the order the device's setter takes them.
        wsColourGrading grading;
        grading.mid = r.grading[0];
        grading.low = r.grading[1];
        grading.high = r.grading[2];
        grading.shadowGamma = r.grading[3];
        grading.highlightGamma = r.grading[4];
        grading.shadowTint = r.grading[5];
        grading.highlightTint = r.grading[6];
        buildColourLookup(grading);
    }
    // Viewport, quad and projection are shared by every full-size pass below; passes into smaller
    // targets set their own.
    setViewportSize(targetWidth, targetHeight);
    const Quad quad = layerQuad(r);
    const pfMatrix projection =
        targetProjection(static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    fullLayerStates();

    // Blending is turned on so the draw combines with what the 8x8 adapted texture already holds,
    // and the toneMapRate constant is passed to the shader. The smallest luminance level is the
    // source.
    if (plan.has(wsLayerEffectPlan::kAdaptLuminance)) {
        if (plan.has(wsLayerEffectPlan::kMeasureLuminance)) measureLuminance();
        renderer->pushRenderTargetTexture(adaptedLuminance_);
        renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
        renderer->setRenderState(pfRenderState::alphaTestEnable, 0);
        // Scales the layer quad into the 8x8 target; for example, on a 1280x720 target an x1 of
        // 1280 becomes 8 and a y1 of 720 becomes 8.
        const float sx = static_cast<float>(kAdaptedSize) / static_cast<float>(targetWidth);
        const float sy = static_cast<float>(kAdaptedSize) / static_cast<float>(targetHeight);
        const Quad small{quad.x0 * sx, quad.y0 * sy, quad.x1 * sx, quad.y1 * sy,
                         quad.u0,      quad.v0,      quad.u1,      quad.v1};
        if (wsShaderPostFx* shader = beginPass(plan.entryOf(wsLayerEffectPlan::kAdaptLuminance),
                                               targetProjection(static_cast<float>(kAdaptedSize),
                                                                static_cast<float>(kAdaptedSize))))
            setPixelFloats(*shader, "g_tonemapFeedback", r.toneMapRate, r.toneMapRate,
                           r.toneMapRate, r.toneMapRate);
        samplerFilter(0, pfTextureFilter::linear, pfTextureFilter::linear);
        drawQuad(small, luminance_[kLuminanceLevels - 1]);
        renderer->popRenderTarget();
    }

    // Order matters: linear depth goes into target 3, the focus image reads the other colour
    // target into target 7, and target 7 is reduced into target 8. The composite then samples 7 on
    // stage 0 and 8 on stage 1.
    if (plan.has(wsLayerEffectPlan::kDepthOfField)) {
        renderLinearDepth(r);
        renderer->swapColourTargets();
        renderFocusImage(r);
        downsampleFocusImage();
        if (wsShaderPostFx* shader =
                beginPass(plan.entryOf(wsLayerEffectPlan::kDepthOfField), projection))
            shader->setDepthOfFieldParams(r);
        samplerFilter(0, pfTextureFilter::linear, pfTextureFilter::none);
        samplerFilter(1, pfTextureFilter::linear, pfTextureFilter::none);
        samplerClamp(0);
        samplerClamp(1);
        renderer->setTexture(1, targets_[8].texture);
        drawQuad(quad, targets_[7].texture);
    }

    // The states every later step draws with unless it changes them.
    beginPass(kGlowEntry, projection);
    fullLayerStates();
    samplerClamp(0);
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 1);
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    // Turns alpha blending and alpha testing off or back on together, around the passes that must
    // overwrite their target.
    const auto blendingOff = [renderer](bool off) {
        renderer->setRenderState(pfRenderState::alphaBlendEnable, off ? 0 : 1);
        renderer->setRenderState(pfRenderState::alphaTestEnable, off ? 0 : 1);
    };

    // The mask is also the post-effect texture when a capture index is given but no texture exists
    // for it.
    if (plan.has(wsLayerEffectPlan::kMotionBlur)) {
        // A mapped capture masks the blur; otherwise the post-effect texture sits on the stage.
        const bool masked = r.motionBlurCapture != Settings::kNoCapture;
        pfBaseTexture* mask = masked ? getCaptureTarget(r.motionBlurCapture) : nullptr;
        if (mask == nullptr) mask = postEffectTexture();
        if (wsShaderPostFx* shader =
                beginPass(plan.entryOf(wsLayerEffectPlan::kMotionBlur), projection))
            shader->setMotionBlurConstants(r, mask);
        blendingOff(true);
        pingPong(quad);
        blendingOff(false);
    }
    // Stages 0 to 2 use linear clamped sampling and stage 1 holds target 18. Entry 13 also binds
    // the scanline texture, point-sampled and wrapped, on stage 5; entry 17 binds the colour
    // lookup and the adapted luminance on stages 2 and 3.
    if (plan.has(wsLayerEffectPlan::kGodRayComposite)) {
        const uint32_t entry = plan.entryOf(wsLayerEffectPlan::kGodRayComposite);
        blendingOff(true);
        if (wsShaderPostFx* shader = beginPass(entry, projection)) shader->setCompositeConstants(r);
        for (uint32_t s = 0; s < 3; ++s) {
            samplerFilter(s, pfTextureFilter::linear, pfTextureFilter::none);
            samplerClamp(s);
        }
        renderer->setTexture(1, targets_[18].texture);
        if (entry == 13) {
            renderer->setSamplerFilter(5, filter(pfTextureFilter::point),
                                       filter(pfTextureFilter::point),
                                       filter(pfTextureFilter::none), 0.0f, 1);
            renderer->setSamplerAddress(5, pfAddress::wrap, pfAddress::wrap);
            renderer->setTexture(5, scanlineTexture());
        }
        if (entry == 17) {
            renderer->setTexture(2, colourLookup_);
            renderer->setTexture(3, adaptedLuminance_);
        }
        pingPong(quad);
        blendingOff(false);
    }
    if (plan.has(wsLayerEffectPlan::kRadialBlur)) {
        if (wsShaderPostFx* shader =
                beginPass(plan.entryOf(wsLayerEffectPlan::kRadialBlur), projection))
            shader->setGodRayBlurConstants(r);
        // Only blur mode 1 binds the warp texture on stage 5.
        if (r.godRayBlurMode == 1) {
            samplerFilter(5, pfTextureFilter::linear, pfTextureFilter::none);
            samplerClamp(5);
            renderer->setTexture(5, warpTexture());
        }
        pingPong(quad);
    }
    if (plan.has(wsLayerEffectPlan::kColourOffsets)) {
        if (wsShaderPostFx* shader =
                beginPass(plan.entryOf(wsLayerEffectPlan::kColourOffsets), projection))
            shader->setColourOffsets(r);
        pingPong(quad);
    }
    if (plan.has(wsLayerEffectPlan::kPixelation)) {
        if (wsShaderPostFx* shader =
                beginPass(plan.entryOf(wsLayerEffectPlan::kPixelation), projection))
            shader->setPixelParam(r);
        pingPong(quad);
    }
    if (plan.has(wsLayerEffectPlan::kVerticalSmear)) {
        if (wsShaderPostFx* shader =
                beginPass(plan.entryOf(wsLayerEffectPlan::kVerticalSmear), projection))
            setPixelFloats(*shader, "g_verticalIncrement", kSmearStep, kSmearStep, kSmearStep,
                           kSmearStep);
        pingPong(quad);
    }
    // Glow: requested now, composited once a low-resolution pass has blurred it.
    wsGlowState glow{glowRequested != 0, glowReady != 0};
    // The glow state is kept in two integer members between frames, so renderLowResPass sees what
    // was requested here.
    glow.chain(plan.wantsGlow);
    glowRequested = glow.requested ? 1 : 0;
    glowReady = glow.ready ? 1 : 0;
    // Composites target 17, the last image the low-resolution blur writes.
    if (plan.has(wsLayerEffectPlan::kGlow)) {
        if (wsShaderPostFx* shader = beginPass(kGlowEntry, projection))
            shader->setCompositeMode(targets_[17].texture);
        pingPong(quad);
    }
    // Clears stage 1 so that a later draw does not sample one of these targets by accident.
    renderer->setTexture(1, nullptr);
}

// Returns unless the glow state allows a low-resolution pass and both blur targets exist.
// SavedTargets puts the caller's target, depth surface and viewport back when the function
// returns.
void wsPostFxManager::renderLowResPass() {
    wsRenderer* renderer = wsRenderer::get();
    wsGlowState glow{glowRequested != 0, glowReady != 0};
    if (!renderer || !renderer->device ||
        !glow.lowResPass(targets_[16].texture && targets_[17].texture))
        return;
    glowReady = 1;
    SavedTargets saved;
    wsShaderPostFx* shader = beginPass(
        kGlowEntry,
        targetProjection(static_cast<float>(kGlowWidth), static_cast<float>(kGlowHeight)));
    fullLayerStates();
    samplerClamp(0);
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    renderer->setRenderState(pfRenderState::alphaRef, 1);
    setViewportSize(kGlowWidth, kGlowHeight);
    // UVs from 0 to 1 cover the whole source, and the first source, target 0, is larger than the
    // 320x180 quad.
    const Quad quad{0.0f, 0.0f, float(kGlowWidth), float(kGlowHeight), 0.0f, 0.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < kGlowDraws; ++i) {
        // Trace: 0→16, 16→17, 17→16, 16→17, 17→16, 16→17, so the blurred result ends in target 17.
        const uint32_t source = i == 0 ? 0 : (i % 2 ? 16 : 17);
        const uint32_t destination = i % 2 ? 17 : 16;
        // The shader is told the size of the source it reads; this is the frame-sized target 0 on
        // the first draw and 320x180 after that.
        if (shader)
            shader->setPingPongMode(static_cast<float>(targets_[source].width),
                                    static_cast<float>(targets_[source].height));
        setTarget(targets_[destination].texture);
        drawQuad(quad, targets_[source].texture);
    }
}

// A single copy pass over the layer rectangle through the ping-pong, so the other colour target
// holds the result; it needs both colour targets.
void wsPostFxManager::resolveLayerRect(const Settings& r) {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device || !renderer->colourTargetTextures[0] ||
        !renderer->colourTargetTextures[1])
        return;
    setViewportSize(targetWidth, targetHeight);
    fullLayerStates();
    samplerFilter(0, pfTextureFilter::linear, pfTextureFilter::none);
    samplerClamp(0);
    beginPass(kCopyEntry,
              targetProjection(static_cast<float>(targetWidth), static_cast<float>(targetHeight)));
    pingPong(layerQuad(r));
}

// Returns unless every luminance level exists. The quad and projection stay at 512 for every level
// while the viewport shrinks, so the same quad fills each smaller level.
void wsPostFxManager::measureLuminance() {
    wsRenderer* renderer = wsRenderer::get();
    for (pfTexture* level : luminance_)
        if (!level) return;
    SavedTargets saved;
    fullLayerStates();
    samplerClamp(0);
    const float largest = static_cast<float>(kLuminanceLargest);
    const pfMatrix projection = targetProjection(largest, largest);
    beginPass(kGlowEntry, projection);
    const float hx = 0.5f / static_cast<float>(std::max(targetWidth, 1u));
    const float hy = 0.5f / static_cast<float>(std::max(targetHeight, 1u));
    // The UVs are shifted by half a texel of the frame-sized target, and that shift is kept for
    // every level.
    const Quad quad{0.0f, 0.0f, largest, largest, hx, hy, 1.0f + hx, 1.0f + hy};
    pfTexture* source = targets_[0].texture;
    float width = static_cast<float>(targets_[0].width);
    float height = static_cast<float>(targets_[0].height);
    uint32_t size = kLuminanceLargest;
    for (pfTexture* level : luminance_) {
        setViewportSize(size, size);
        setTarget(level);
        // g_widthHeight receives the source size and two texels in UV units; for example, 512
        // gives 2/512.
        if (wsShaderPostFx* shader = beginPass(kLuminanceDownsampleEntry, projection))
            setPixelFloats(*shader, "g_widthHeight", width, height, 2.0f / std::max(width, 1.0f),
                           2.0f / std::max(height, 1.0f));
        samplerFilter(0, pfTextureFilter::linear, pfTextureFilter::linear);
        drawQuad(quad, source);
        // Each level becomes the source of the next: target 0 feeds 512, 512 feeds 256, and so on.
        source = level;
        width = height = static_cast<float>(size);
        size /= 2;
    }
    // Leaves alpha blending on, which matches the adapted-luminance draw that follows in
    // applyLayerEffects.
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
}

// Writes into target 3 at the layer rectangle's position but samples the whole depth texture from
// 0 to 1. Point sampling keeps depth values from being averaged across texels.
void wsPostFxManager::renderLinearDepth(const Settings& r) {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !targets_[3].texture) return;
    pfSurface* surface = nullptr;
    if (pfFailed(targets_[3].texture->getSurfaceLevel(0, &surface))) return;
    setViewportSize(targetWidth, targetHeight);
    Quad quad = layerQuad(r);
    quad.u0 = quad.v0 = 0.0f;
    quad.u1 = quad.v1 = 1.0f;
    renderer->pushRenderTarget(surface);
    surface->release();
    // matInvProj gets the layer's inverse projection only when the shader declares it.
    if (wsShaderPostFx* shader = beginPass(
            kLinearDepthEntry,
            targetProjection(static_cast<float>(targetWidth), static_cast<float>(targetHeight))))
        if (pfConstantTable* table = shader->pixelTable())
            if (pfConstantHandle h = table->getConstantByName(0, "matInvProj"))
                table->setMatrix(renderer->device, h, &r.inverseProjection);
    fullLayerStates();
    samplerFilter(0, pfTextureFilter::point, pfTextureFilter::none);
    samplerClamp(0);
    drawQuad(quad, renderer->depthTargetTexture);
    renderer->popRenderTarget();
}

// Reads the other colour target as the scene and target 3 as linear depth on stage 1, and writes
// target 7.
void wsPostFxManager::renderFocusImage(const Settings& r) {
    wsRenderer* renderer = wsRenderer::get();
    if (!targets_[7].texture) return;
    renderer->pushRenderTargetTexture(targets_[7].texture);
    const pfMatrix projection =
        targetProjection(static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    if (wsShaderPostFx* shader = beginPass(kFocusEntry, projection))
        shader->setDepthOfFieldPlanes(r);
    renderer->setTexture(1, targets_[3].texture);
    drawQuad(layerQuad(r), renderer->colourTargetTextures[renderer->otherColourTarget]);
    renderer->popRenderTarget();
}

// Reduces target 7 into target 8, which is a quarter of the frame size according to the shape
// table, using target 8's own size for the projection and the quad.
void wsPostFxManager::downsampleFocusImage() {
    wsRenderer* renderer = wsRenderer::get();
    if (!targets_[7].texture || !targets_[8].texture) return;
    renderer->pushRenderTargetTexture(targets_[8].texture);
    const float w = static_cast<float>(targets_[8].width);
    const float h = static_cast<float>(targets_[8].height);
    if (wsShaderPostFx* shader = beginPass(kDownsampleEntry, targetProjection(w, h)))
        shader->setDownsampleOffsets();
    drawQuad({0.0f, 0.0f, w, h, 0.0f, 0.0f, 1.0f, 1.0f}, targets_[7].texture);
    renderer->popRenderTarget();
}
