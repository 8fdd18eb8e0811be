/*
 * Runs one program of the basic 3D family through a pass. The constructor looks up its vertex and
 * pixel constant handles by name, and several later steps run only when their handle is present.
 * begin sets the per-view defaults once per pass. setObject then rewrites the per-object constants
 * and render states before each draw. end restores the blend, depth-write and stencil states that
 * setObject changed. An occlusion query, made only for programs with a lightColour constant, is
 * begun in setObject and ended in end, and it is released on device loss and remade on reset.
 */
#include "engine/shaders/wsShaderBasic3d.h"

#include "engine/core/elFormat.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elVisualShader.h"
#include "engine/scene/wsAnimationSampling.h"
#include "engine/scene/wsModelFormat.h"
#include "engine/shaders/wsShaderSources.h"

namespace {

constexpr uint32_t kDualTexturedProgram = 60;
constexpr uint32_t kShadowPackProgram = 106;
constexpr uint32_t kHazeProgram = 53;
constexpr uint32_t kSoftDistortProgram = 50;
// Stencil bit that sky draws compare against and write in setObject.
constexpr uint32_t kSkyStencil = 0x80;

}  // namespace

wsShaderBasic3d::wsShaderBasic3d(const wsShaderProgramRecord& program, uint32_t programIndex,
                                 bool sky, bool additive, const char16_t* name, int32_t handleSet)
    : wsShader(program, handleSet),
      name_(name),
      textureTransform_(vertexConstant("textureTransform")),
      textureTranslation_(vertexConstant("textureTranslation")),
      projectionTransform_(vertexConstant("projectionTransform")),
      projectionTranslation_(vertexConstant("projectionTranslation")),
      distortOffset_(vertexConstant("g_distortOffset")),
      lightColour_(pixelConstant("lightColour")),
      illuminateColour_(pixelConstant("g_illuminateColor")),
      outerEdgeColour_(pixelConstant("g_outerEdgeColor")),
      innerScale_(pixelConstant("g_innerScale")),
      dynamicColour_(pixelConstant("g_dynamicColor")),
      distortScale_(pixelConstant("g_distortScale")),
      inverseProjection_(pixelConstant("matInvProj")),
      inverseViewProjection_(pixelConstant("matInvViewProj")),
      widthHeight_(pixelConstant("g_widthHeight")),
      program_(programIndex),
      sky_(sky ? 1 : 0),
      additive_(additive) {
    lookupLit(lit_);
    // The query exists only for programs that have a lightColour constant; onResetDevice keeps the
    // same rule.
    if (lightColour_) createQuery();
    lookupBaseConstants();
}

wsShaderBasic3d::~wsShaderBasic3d() { pfSafeRelease(query_); }

bool wsShaderBasic3d::createQuery() {
    return !pfFailed(device()->createQuery(pfQueryType::occlusion, &query_));
}

void wsShaderBasic3d::releaseResources() {
    haze_.release();
    // Clearing the failure flag lets loadMaterialTextures try the haze pack again after the next
    // level's set-up.
    hazeFailed_ = false;
}

void wsShaderBasic3d::classify(wsModelMaterial& material) {
    // The checks run in order and a later one overrides an earlier one, so an additive program 60
    // ends in bucket 3, not 1. A program matching none of them leaves the material's bucket as it
    // was.
    if (program_ == kDualTexturedProgram) material.renderBucket = 1;
    if (program_ == kShadowPackProgram) material.renderBucket = 4;
    if (additive_) material.renderBucket = 3;
}

bool wsShaderBasic3d::wantsMaterialTextures() { return program_ == kHazeProgram; }

void wsShaderBasic3d::bindMaterialParameters(wsModelMaterial& material) {
    bindNamed(material, {{"g_innerScale", innerScale_, false},
                         {"g_illuminateColor", illuminateColour_, false},
                         {"g_outerEdgeColor", outerEdgeColour_, false},
                         {"g_distortOffset", distortOffset_, true},
                         {"g_distortScale", distortScale_, false}});
    wsShader::bindMaterialParameters(material);
}

void wsShaderBasic3d::loadMaterialTextures(elVisual3d* /*visual*/) {
    // The load is tried at most once. It is skipped while the haze is held or after a failed
    // attempt, until releaseResources clears both.
    if (program_ != kHazeProgram || haze_.held() || hazeFailed_) return;
    char path[128];
    formatString(path, sizeof path, "graphics/%s/batchTextures.brres", environmentName);
    hazeFailed_ = !haze_.load(path);
}

void wsShaderBasic3d::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
    setMatrix(pixelTable_, inverseProjection_, view.inverseProjection);
    setMatrix(pixelTable_, inverseViewProjection_, view.inverseViewProjection);
    setViewLight(view, lit_);
    set(vertexTable_, textureTransform_, 1.0f, 0.0f, 0.0f, 1.0f);
    set(vertexTable_, textureTranslation_, 0.0f, 0.0f, 0.0f, 0.0f);
    setMaterialDefaults(16.0f);
    set(pixelTable_, lightColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, illuminateColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, outerEdgeColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, innerScale_, 4.0f);
    set(pixelTable_, dynamicColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(vertexTable_, projectionTransform_, 1.0f, 0.0f, 0.0f, 1.0f);
    set(vertexTable_, projectionTranslation_, 0.0f, 0.0f, 0.0f, 0.0f);
    set(vertexTable_, distortOffset_, 0.0f, 0.0f, 0.0f, 0.0f);
    set(pixelTable_, distortScale_, 0.0f, 0.0f, 0.0f, 0.0f);
    set(pixelTable_, repositionPixel_, view.reposition);
    // Example: with a 1280 by 720 target the constant becomes (1280, 720, 0.0015625, about
    // 0.00278). The fallback to 1 for a zero view size keeps the divisions finite.
    if (widthHeight_) {
        // Before the first level set-up there is no effect target: the view's size stands in,
        // so that the reciprocals stay finite.
        float w = 0.0f, h = 0.0f;
        wsShaderSources* sources = wsShaderSources::get();
        if (!sources || !sources->effectTargetSize(w, h) || w <= 0.0f || h <= 0.0f) {
            w = view.width > 0.0f ? view.width : 1.0f;
            h = view.height > 0.0f ? view.height : 1.0f;
        }
        set(pixelTable_, widthHeight_, w, h, 2.0f / w, 2.0f / h);
    }
    wsRenderer* renderer = wsRenderer::get();
    // Stage 11 gets the haze only when one is held.
    if (pfBaseTexture* haze = haze_.texture()) bindLinear(11, haze);
    // Soft distortion reads the renderer's depth target on stage 12 with clamped addressing.
    if (program_ == kSoftDistortProgram) {
        bindLinear(12, renderer->depthTargetTexture);
        renderer->setSamplerAddress(2, pfAddress::clamp, pfAddress::clamp);
    }
    // sky_ is passed as 1 or 0, so sky programs get their own fog set-up.
    setFogConstants(sky_, view);
}

void wsShaderBasic3d::setObject(const pfMatrix& world, wsVisualContext* context,
                                const wsModelMaterial* material, int32_t /*mesh*/) {
    // Row-vector order applies world first, then the view-projection stored by begin. The result
    // is kept only for lastWorldViewProjection().
    pfMatrixMultiply(&lastWorldViewProjection_, &world, &viewProjection_);
    // After the world matrices, the texture transform goes back to identity, so an animation set
    // for an earlier object does not carry over.
    setWorldMatrices(world, lit_);
    set(vertexTable_, textureTransform_, 1.0f, 0.0f, 0.0f, 1.0f);
    set(vertexTable_, textureTranslation_, 0.0f, 0.0f, 0.0f, 0.0f);
    elVisualShader* block = blockOf(context);
    if (block) {
        const float* t = block->projectionTransform;
        set(vertexTable_, projectionTransform_, t[0], t[1], t[2], t[3]);
        set(vertexTable_, projectionTranslation_, block->projectionTranslation[0],
            block->projectionTranslation[1], 0.0f, 0.0f);
    }
    wsRenderer* renderer = wsRenderer::get();
    // Additive drawing adds source colour onto the target. end restores alpha blending.
    if (additive_) {
        renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcColor);
        renderer->setRenderState(pfRenderState::destBlend, pfBlend::one);
    }
    if (lightColour_) {
        // Depth writes are off for light-colour programs until end turns them back on.
        renderer->setRenderState(pfRenderState::zWriteEnable, 0);
        if (block) {
            const float b = block->lightIntensity;
            set(pixelTable_, lightColour_, b, b, b, 1.0f);
        }
        // The query alternates across passes. A pass with none pending begins one, and end ends
        // it. A later pass then polls it: when the result is ready, the pixel count goes to the
        // block and the pending flag clears, so the pass after that begins a new query.
        if (query_) {
            if (!queryPending_) {
                query_->issue(pfIssue::begin);
                queryPending_ = true;
                queryIssued_ = true;
            } else {
                uint32_t pixels = 0;
                // Polls without waiting. While the result is not ready, the query stays pending,
                // no new one begins, and end issues nothing.
                if (query_->getData(&pixels, sizeof pixels, 0) == pfResults::ok) {
                    if (block) block->occlusionResult = static_cast<int32_t>(pixels);
                    queryPending_ = false;
                }
            }
        }
    }
    // Sky draws test bit 0x80 of the stencil with the greater comparison and write that bit where
    // they pass. end switches stenciling off again.
    if (sky_) {
        renderer->setRenderState(pfRenderState::stencilEnable, 1);
        renderer->setRenderState(pfRenderState::stencilFunc, pfCmp::greater);
        renderer->setRenderState(pfRenderState::stencilRef, kSkyStencil);
        renderer->setRenderState(pfRenderState::stencilMask, kSkyStencil);
        renderer->setRenderState(pfRenderState::stencilPass, pfStencilOp::replace);
        renderer->setRenderState(pfRenderState::stencilWriteMask, kSkyStencil);
    }
    if (block) {
        const elVec4& c = block->dynamicColour;
        set(pixelTable_, dynamicColour_, c.x, c.y, c.z, c.w);
    }
    // The shadow map is bound only with a context, and material parameters are applied only with a
    // material.
    if (context) bindShadowMap(casterOf(context));
    if (material) applyMaterialParameters(material, false);
}

void wsShaderBasic3d::setTextureTransform(const wsAnimation* animation, int32_t channel,
                                          float time) {
    setTextureAnimation(animation, channel, time, textureTransform_, textureTranslation_);
}

void wsShaderBasic3d::end() {
    wsRenderer* renderer = wsRenderer::get();
    // The stencil is disabled only when the renderer's state cache shows it enabled, which avoids
    // a redundant state change.
    if (sky_ &&
        renderer->stateCache.renderStates[static_cast<uint32_t>(pfRenderState::stencilEnable)])
        renderer->setRenderState(pfRenderState::stencilEnable, 0);
    if (additive_) {
        renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
        renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    }
    if (lightColour_) renderer->setRenderState(pfRenderState::zWriteEnable, 1);
    // Only a pass that began the query ends it, so polling passes issue nothing here.
    if (queryIssued_) {
        query_->issue(pfIssue::end);
        queryIssued_ = false;
    }
}

void wsShaderBasic3d::onLostDevice() {
    pfSafeRelease(query_);
    // Both flags clear with the query, so the begin/poll cycle restarts cleanly once onResetDevice
    // recreates it.
    queryPending_ = false;
    queryIssued_ = false;
}

// Succeeds without a query when the program has no lightColour constant; otherwise the result
// depends on remaking the query.
bool wsShaderBasic3d::onResetDevice() { return !lightColour_ || createQuery(); }
