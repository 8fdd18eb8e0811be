// Screen-space ambient occlusion of the post-processing manager: two occlusion terms of the
// layer's linear depth, multiplied into its image.
#include <algorithm>

#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/shaders/wsShaderPostFx.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfMatrix.h"
#include "platform/graphics/pfTexture.h"

namespace {

// The post-effect colour-table entries of the two passes: 32 draws each occlusion term and 33
// multiplies both terms into the layer's image.
constexpr uint32_t kTermsEntry = 32;
constexpr uint32_t kCombineEntry = 33;
// Indices into targets_. Target 3 holds the linear depth written by renderLinearDepth, and the
// terms sample it. Targets 4 and 5 receive the local and the global term.
constexpr uint32_t kLinearDepth = 3;
constexpr uint32_t kLocalTerm = 4;
constexpr uint32_t kGlobalTerm = 5;

// Sets the minify and magnify filters of the stage to f with mip filtering off, and clamps both
// axes so that taps at the rectangle's edge do not wrap to the far side.
void sampler(uint32_t stage, pfTextureFilter f) {
    wsRenderer* renderer = wsRenderer::get();
    const uint32_t value = static_cast<uint32_t>(f);
    renderer->setSamplerFilter(stage, value, value, static_cast<uint32_t>(pfTextureFilter::none),
                               0.0f, 1);
    renderer->setSamplerAddress(stage, pfAddress::clamp, pfAddress::clamp);
}

}  // namespace

// The steps run in this order: the linear depth, then the two terms (which sample it), then the
// combine. The combine exchanges the renderer's colour targets through pingPong. The viewport is
// saved first and restored last, since the depth and term passes draw into other targets.
void wsPostFxManager::renderAmbientOcclusion(const wsRenderLayerSettings& r) {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device) return;
    // The combine draws from one colour target into the other; the back buffer has no partner.
    if (!renderer->colourTargetTextures[0] || !renderer->colourTargetTextures[1]) return;
    const float left = r.rectangle[0], right = r.rectangle[1];
    const float top = r.rectangle[2], bottom = r.rectangle[3];
    // An empty rectangle has no pixels and no projection.
    if (!(right > left) || !(bottom > top)) return;
    pfViewport saved;
    renderer->device->getViewport(saved);
    renderLinearDepth(r);

    // An orthographic projection of the layer's rectangle with y down. For left 0 and right 1280,
    // m00 = 2/1280 and m30 = -1, so x = 0 maps to -1 and x = 1280 maps to 1. For top 0 and bottom
    // 720, y = 0 maps to 1 and y = 720 maps to -1.
    pfMatrix projection{};
    projection.m[0][0] = 2.0f / (right - left);
    projection.m[1][1] = -2.0f / (bottom - top);
    projection.m[2][2] = 1.0f / 110.0f;
    projection.m[3][0] = (left + right) / (left - right);
    projection.m[3][1] = (bottom + top) / (bottom - top);
    projection.m[3][2] = 1.0f / 11.0f;
    projection.m[3][3] = 1.0f;
    // The size is clamped to 1 so that an unset frame size cannot divide by zero. At a width of
    // 1280, u runs from 0.5/1280 to 1 + 0.5/1280, which shifts the whole target by half a texel.
    const float w = static_cast<float>(std::max(targetWidth, 1u));
    const float h = static_cast<float>(std::max(targetHeight, 1u));
    const Quad quad{left, top, right, bottom, 0.5f / w, 0.5f / h, 1.0f + 0.5f / w, 1.0f + 0.5f / h};
    fullLayerStates();
    renderOcclusionTerms(r, projection, quad);

    // Stage 0 is the latest colour image, bound by pingPong and point-sampled. Stages 1 and 2 are
    // the two terms. Blending and the alpha test are off so the product replaces the other
    // target's pixels instead of mixing with them. Both are turned back on afterwards.
    beginPass(kCombineEntry, projection);
    sampler(0, pfTextureFilter::point);
    renderer->setTexture(1, targets_[kLocalTerm].texture);
    sampler(1, pfTextureFilter::linear);
    renderer->setTexture(2, targets_[kGlobalTerm].texture);
    sampler(2, pfTextureFilter::linear);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 0);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 0);
    pingPong(quad);
    renderer->setRenderState(pfRenderState::alphaBlendEnable, 1);
    renderer->setRenderState(pfRenderState::alphaTestEnable, 1);
    // The terms are render targets again for the next view that asks.
    renderer->setTexture(1, nullptr);
    renderer->setTexture(2, nullptr);
    renderer->device->setViewport(saved);
}

// Both term surfaces are fetched before anything is drawn, so a failure leaves both terms as they
// were. The first surface is pushed so that popRenderTarget restores the renderer's own target.
// The second is set on the device directly inside that push. Each fetched surface holds a
// reference, released at the end.
void wsPostFxManager::renderOcclusionTerms(const wsRenderLayerSettings& r,
                                           const pfMatrix& projection, const Quad& quad) {
    wsRenderer* renderer = wsRenderer::get();
    pfTexture* local = targets_[kLocalTerm].texture;
    pfTexture* global = targets_[kGlobalTerm].texture;
    pfSurface* surfaces[2] = {};
    if (!local || !global || pfFailed(local->getSurfaceLevel(0, &surfaces[0]))) return;
    // The first surface's reference is already held and must be dropped here.
    if (pfFailed(global->getSurfaceLevel(0, &surfaces[1]))) {
        surfaces[0]->release();
        return;
    }
    renderer->pushRenderTarget(surfaces[0]);
    wsShaderPostFx* shader = beginPass(kTermsEntry, projection);
    fullLayerStates();
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    sampler(0, pfTextureFilter::point);
    renderer->setTexture(1, targets_[kLinearDepth].texture);
    sampler(1, pfTextureFilter::point);
    // Both draws use the same quad and inputs: the scene depth on stage 0 and the linear depth on
    // stage 1. Only the target and the constants differ, with true selecting the local term.
    for (uint32_t term = 0; term < 2; ++term) {
        renderer->device->setRenderTarget(0, surfaces[term]);
        if (shader) shader->setAmbientOcclusionConstants(term == 0, r);
        drawQuad(quad, renderer->depthTargetTexture);
    }
    renderer->setTexture(1, nullptr);
    renderer->popRenderTarget();
    surfaces[0]->release();
    surfaces[1]->release();
}
