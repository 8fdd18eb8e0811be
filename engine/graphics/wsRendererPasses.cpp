// The viewport passes over one packet: the depth pass, the colour passes with the views' 2D
// entries and fades, and the 2D pass.
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsDrawPrim.h"
#include "engine/graphics/wsRenderFrame.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/wsDecalContext.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsShadowManager.h"
#include "engine/scene/wsTyreTrackManager.h"
#include "engine/scene/wsVisualContext.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

// Layers run from 0 to 11; renderViewports uses step 12, one past the last layer, as its screen
// stage.
constexpr int32_t kLayers = 12;
// Views on this screen number are capture views: drawn layer by layer in renderViewports and left
// out of the depth pass.
constexpr int32_t kCaptureScreen = 3;
// A 3D entry whose high key word carries any of these bits is drawn in the depth pass.
constexpr uint32_t kDepthEntries =
    wsDrawKey::opaque | wsDrawKey::alphaTested | wsDrawKey::depthPriming;
// Switches of a view's layer settings that need the scene depth, and the post-effect flag each
// also needs (0: none).
struct DepthUse {
    uint32_t layerSwitch;
    uint32_t postEffectFlag;
};
// A switch counts only when its post-effect flag is 0 or is set in postEffectFlags.
constexpr DepthUse kDepthUses[] = {
    {wsRenderLayerSettings::kMotionBlur, 0x40},
    {wsRenderLayerSettings::kDepthOfField, 0x20},
    {wsRenderLayerSettings::kGodRays, 0x08},
    {wsRenderLayerSettings::kAmbientOcclusion, 0},
};

}  // namespace

// Records a clear only when the viewport covers the whole render target from its origin and that
// target is the current colour target (or rendering is not offscreen): on a 1280x720 target a 0,0
// 1280x720 viewport qualifies, one starting at x 10 does not. The stored pixel-write count lets
// stillCleared tell whether anything was drawn since.
void wsRenderer::noteClear(uint32_t colour) {
    cleared_ = ClearedTarget{};
    pfSurface* target = nullptr;
    pfViewport viewport;
    if (pfFailed(device->getRenderTarget(0, &target)) || !target ||
        pfFailed(device->getViewport(viewport))) {
        pfSafeRelease(target);
        return;
    }
    const pfSurfaceDesc& size = target->desc();
    const bool whole = viewport.x == 0 && viewport.y == 0 && viewport.width >= size.width &&
                       viewport.height >= size.height;
    const bool current = !offscreenRendering || target == colourTargetSurfaces[currentColourTarget];
    target->release();
    if (whole && current)
        cleared_ = ClearedTarget{true, device->pixelWrites(), currentColourTarget, colour};
}

// True only while nothing has been written since noteClear and the same target and clear colour
// are still in use.
bool wsRenderer::stillCleared(uint32_t colour) const {
    return cleared_.valid && cleared_.writes == device->pixelWrites() &&
           cleared_.target == currentColourTarget && cleared_.colour == colour;
}

// Screen-1 views are shifted by the second screen's origin when screenOffset is set; without a
// second origin the call returns false and sets nothing, which callers use to skip the view.
// Negative positions clamp to 0 without shrinking the size: left -5, width 100 gives x 0, width
// 100.
bool wsRenderer::setViewViewport(const wsViewportRenderData& view, bool screenOffset) {
    pfViewport viewport;
    int32_t x = static_cast<int32_t>(view.left);
    int32_t y = static_cast<int32_t>(view.top);
    if (view.screen == 1 && screenOffset) {
        if (screenOrigins.size() < 2) return false;
        x += screenOrigins[1].x;
        y += screenOrigins[1].y;
    }
    viewport.x = static_cast<uint32_t>(x < 0 ? 0 : x);
    viewport.y = static_cast<uint32_t>(y < 0 ? 0 : y);
    viewport.width = static_cast<uint32_t>(view.width);
    viewport.height = static_cast<uint32_t>(view.height);
    device->setViewport(viewport);
    return true;
}

void wsRenderer::renderDepthPass() {
    wsShaderManager* shaders = wsShaderManager::get();
    if (!depthTargetSurface || !shaders || !drawnPacket_) return;
    const wsRenderFrame& packet = *drawnPacket_;
    // The pass runs if depthNormalPass is on, or any view has flares that need scene colour, or
    // any view turns on one of the kDepthUses switches; the scan stops at the first reason.
    bool wanted = depthNormalPass;
    for (size_t i = 0; i < packet.viewports.size() && !wanted; ++i) {
        // Scene-colour flares sample the scene depth.
        if (wsPostFxManager::flaresNeedSceneColour(packet.viewports[i]->flares, drawnSlot_))
            wanted = true;
        const wsRenderLayerSettings& settings = packet.viewports[i]->layerSettings;
        for (const DepthUse& use : kDepthUses) {
            if (settings.switches[use.layerSwitch] &&
                (use.postEffectFlag == 0 || (postEffectFlags & use.postEffectFlag)))
                wanted = true;
        }
    }
    if (!wanted) return;

    unbindTextures();
    pfSurface* saved = nullptr;
    // The current target 0 is kept, with its reference, so it can be restored after the pass.
    device->getRenderTarget(0, &saved);
    device->setRenderTarget(0, depthTargetSurface);
    const bool withNormals = normalTargetSurface && depthNormalPass;
    if (withNormals) device->setRenderTarget(1, normalTargetSurface);
    // Only the target flag is given, so this clear leaves the z buffer as it is.
    device->clear(0, nullptr, pfClearFlag::target, 0x00FF0000, 1.0f, 0);
    wsShader::resetMaterialCache();
    shaders->selectPass(withNormals ? wsShaderManager::kDepthNormalPass
                                    : wsShaderManager::kDepthPass);
    setRenderState(pfRenderState::lighting, 0);
    setRenderState(pfRenderState::cullMode, pfCull::none);
    setRenderState(pfRenderState::zFunc, pfCmp::lessEqual);
    setRenderState(pfRenderState::zWriteEnable, 1);
    setRenderState(pfRenderState::alphaBlendEnable, 0);
    setRenderState(pfRenderState::alphaRef, 127);

    for (wsViewportRenderData* view : packet.viewports) {
        // Capture views are skipped, and so are screen-1 views that setViewViewport rejects.
        if (view->screen == kCaptureScreen) continue;
        computeViewportMatrices(*view);
        if (!setViewViewport(*view, true)) continue;
        if (!view->sorted) sortDrawLists(*view);
        uint64_t lastKey = 0;
        wsShader* lastShader = nullptr;
        wsShader* shader = nullptr;
        for (const wsDrawEntry& entry : view->drawList3d) {
            const uint32_t high = entry.keyHigh();
            // Entries with none of the depth bits are skipped; state and shader are reapplied only
            // when the key's draw state changes.
            if (!(high & kDepthEntries)) continue;
            if (!sameDrawState(entry.key, lastKey)) {
                // Alpha-tested and depth-priming entries share the depth alpha-test shader; other
                // entries use their own shader. A shader's begin runs only when it differs from
                // the last one begun, and a null shader is passed on to drawDepth as is.
                if (high & (wsDrawKey::alphaTested | wsDrawKey::depthPriming)) {
                    setRenderState(pfRenderState::alphaRef, 127);
                    setRenderState(pfRenderState::alphaTestEnable, 1);
                    shader = shaders->getShader(withNormals ? wsShaderManager::kDepthNormalAlphaTest
                                                            : wsShaderManager::kDepthAlphaTest);
                } else {
                    setRenderState(pfRenderState::alphaTestEnable, 0);
                    shader = shaders->getShader(entry.shaderId());
                }
                if (shader && shader != lastShader) {
                    shader->begin(*view);
                    wsShader::resetMaterialCache();
                    lastShader = shader;
                }
                lastKey = entry.key;
            }
            entry.context->drawDepth(drawnSlot_, *view, entry, shader);
        }
    }

    if (withNormals) device->setRenderTarget(1, nullptr);
    device->setRenderTarget(0, saved);
    pfSafeRelease(saved);
    // The colour pass starts with a fresh depth buffer.
    uint32_t flags = pfClearFlag::zBuffer;
    if (stencil) flags |= pfClearFlag::stencil;
    device->clear(0, nullptr, flags, 0, 1.0f, 0);
    shaders->selectPass(wsShaderManager::kColourPass);
}

// Draws the view's 3D list in sorted order and runs renderViewportExtras exactly once: at the
// first state change entering depth-only or blended entries, or after the list if there are none.
// Keys opaque, opaque, blended put the extras just before the blended entry; as lastKey starts at
// 0, a list that begins blended gets them first.
void wsRenderer::drawViewEntries(wsViewportRenderData& view) {
    uint64_t lastKey = 0;
    bool extrasDone = false;
    for (const wsDrawEntry& entry : view.drawList3d) {
        if (!sameDrawState(entry.key, lastKey)) {
            const uint32_t last = static_cast<uint32_t>(lastKey >> 32);
            const uint32_t high = entry.keyHigh();
            // The extras go between the opaque entries and the first depth-only or blended one.
            const bool crossing =
                ((high & wsDrawKey::depthOnly) && !(last & wsDrawKey::depthOnly)) ||
                ((high & wsDrawKey::blended) && !(last & wsDrawKey::blended));
            if (crossing && !extrasDone) {
                renderViewportExtras(view);
                extrasDone = true;
            }
            applyDrawState(entry, view);
            lastKey = entry.key;
        }
        entry.context->draw(drawnSlot_, view, entry);
    }
    if (!extrasDone) renderViewportExtras(view);
}

// Order: tyre tracks, shadows with their casters sorted first, ambient occlusion, light volumes
// (which also need the normal target and the depth-normal pass), then scene-colour flares,
// preceded by a copy of the scene colour.
void wsRenderer::renderViewportExtras(wsViewportRenderData& view) {
    wsTyreTrackManager* tracks = wsTyreTrackManager::get();
    if ((view.flags & elViewportFlag::tyreTracks) && tracks) tracks->render(view);
    wsShadowManager* shadows = wsShadowManager::get();
    if ((view.flags & elViewportFlag::shadows) && shadows) {
        wsShadowManager::sortCasters(view.shadowList, drawnSlot_);
        shadows->drawShadows(drawnSlot_, view.shadowList, view);
    }
    wsPostFxManager* postFx = wsPostFxManager::get();
    if (!postFx) return;
    if (view.layerSettings.switches[wsRenderLayerSettings::kAmbientOcclusion])
        postFx->renderAmbientOcclusion(view.layerSettings);
    if (!view.lights.empty() && normalTargetTexture && depthNormalPass)
        postFx->drawLightVolumes(view, drawnSlot_, view.lights);
    if (wsPostFxManager::flaresNeedSceneColour(view.flares, drawnSlot_)) {
        postFx->copySceneColour();
        postFx->drawSceneColourFlares(view, drawnSlot_, view.flares);
    }
}

void wsRenderer::drawFlares(wsViewportRenderData& view, bool visibility) {
    wsPostFxManager* postFx = wsPostFxManager::get();
    if (!postFx) return;
    setViewViewport(view, false);
    computeViewportMatrices(view);
    // Flares are lights of their own: the view's fog does not veil them.
    const uint8_t fog = view.fogs[0].enabled;
    view.fogs[0].enabled = 0;
    postFx->drawLensFlares(view, drawnSlot_, view.flares, visibility, false);
    view.fogs[0].enabled = fog;
}

// Walks the views from last to first and draws only the first match, so the qualifying view latest
// in the list wins and at most one fade is drawn per call. Channel 0 reads fade3d, any other
// channel fade2d; a zero amount or a missing fades flag skips the view.
void wsRenderer::drawLayerFade(const std::vector<wsViewportRenderData*>& views, int32_t layer,
                               int channel) {
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        const float amount = channel == 0 ? (*view)->fade3d : (*view)->fade2d;
        if ((*view)->layer != layer || amount == 0.0f || !((*view)->flags & elViewportFlag::fades))
            continue;
        beginScreenOverlay();
        if (wsPostFxManager* postFx = wsPostFxManager::get())
            postFx->drawViewportFade(**view, amount);
        return;
    }
}

// Shadow maps, tyre-track geometry and decals are built once, before the steps. Steps 0 to 11 each
// draw the capture views of that layer; step 12 draws every non-capture view. Each step runs the
// 3D scene, layer effects and fades, the remaining 2D items and, on capture steps, the copy into
// the capture target.
void wsRenderer::renderViewports() {
    wsShaderManager* shaders = wsShaderManager::get();
    if (!shaders || !drawnPacket_) return;
    const wsRenderFrame& packet = *drawnPacket_;
    wsPostFxManager* postFx = wsPostFxManager::get();
    if (postFx) postFx->processReleaseQueue();
    const std::vector<wsViewportRenderData*> everyView(packet.viewports.begin(),
                                                       packet.viewports.end());
    if (wsTyreTrackManager* tracks = wsTyreTrackManager::get()) tracks->buildGeometry(packet);
    if (wsShadowManager* shadows = wsShadowManager::get())
        shadows->renderShadowMaps(shadows->sortedCopy(packet.shadowCasters, drawnSlot_),
                                  drawnSlot_);
    wsDecalContext::buildAll(packet.decals, drawnSlot_);
    passTimes.mark(wsRendererPassTimes::kShadowMaps, device);
    // Stage A: the capture views of each layer; stage B (step 12): the screens.
    for (int32_t step = 0; step <= kLayers; ++step) {
        const bool capture = step < kLayers;
        selectedViews_.clear();
        for (wsViewportRenderData* view : packet.viewports) {
            const bool isCapture = view->screen == kCaptureScreen;
            if (capture ? (isCapture && view->layer == step) : !isCapture)
                selectedViews_.push_back(view);
        }
        // A capture step with no views is skipped, but the screen step always runs.
        if (capture && selectedViews_.empty()) continue;
        // Layer settings start fresh each step and are filled only by views with the layerSettings
        // flag and a layer in range; a later view on the same layer overwrites an earlier one.
        wsRenderLayerSettings layers[kLayers];

        for (wsViewportRenderData* view : selectedViews_) {
            if (view->screen == 1 && screenOrigins.size() < 2) continue;
            shaders->selectPass((view->flags & elViewportFlag::flatShading)
                                    ? wsShaderManager::kFlatPass
                                    : wsShaderManager::kColourPass);
            for (uint32_t counter : {1u, 2u, 3u, 4u, 6u, 7u})
                visualCounters[counter] += view->statistics[counter];
            // Per view: 2D items marked before 3D, the 3D list with its extras, items marked after
            // 3D, debug primitives, flares, then the view fade.
            render2dItems(*view, true, false);
            computeViewportMatrices(*view);
            if ((view->flags & elViewportFlag::layerSettings) && view->layer >= 0 &&
                view->layer < kLayers)
                layers[view->layer] = view->layerSettings;
            setViewViewport(*view, true);
            if (!view->sorted) sortDrawLists(*view);
            drawViewEntries(*view);
            render2dItems(*view, false, true);
            if (view->flags & elViewportFlag::debugPrimitives) renderDebugPrimitives3d(*view);
            if (!view->flares.empty() && postFx) drawFlares(*view, true);
            if (view->viewportFadeEnabled && (view->flags & elViewportFlag::fades)) {
                beginScreenOverlay();
                if (postFx) postFx->drawViewportFade(*view, view->viewportFade);
            }
        }
        passTimes.mark(wsRendererPassTimes::kScene, device);
        unbindTextures();
        // Only the screen step runs the low-resolution pass and copies the scene colour.
        if (!capture && postFx) {
            postFx->renderLowResPass();
            postFx->copySceneColour();
        }
        // A capture step processes only its own layer (step 3 gives layer 3); the screen step
        // processes all 12.
        for (int32_t layer = capture ? step : 0; layer < (capture ? step + 1 : kLayers); ++layer) {
            if (postFx) {
                const wsRenderLayerSettings& settings = layers[layer];
                // God rays look at views from the whole packet, not only the selected ones.
                if (settings.switches[wsRenderLayerSettings::kGodRays])
                    for (wsViewportRenderData* view : packet.viewports)
                        if (view->layer == layer && !view->flares.empty())
                            postFx->renderGodRays(settings, *view, drawnSlot_, view->flares);
                postFx->applyLayerEffects(settings);
                for (wsViewportRenderData* view : selectedViews_)
                    if (view->layer == layer && !view->flares.empty()) drawFlares(*view, false);
            }
            drawLayerFade(selectedViews_, layer, 0);
            // Layer rects are resolved only on the screen step and only when the current colour
            // target is not 0.
            if (!capture && postFx && currentColourTarget != 0)
                postFx->resolveLayerRect(layers[layer]);
        }
        passTimes.mark(wsRendererPassTimes::kPostEffects, device);
        for (wsViewportRenderData* view : selectedViews_) {
            // Items marked neither before nor after 3D draw here, after the layer effects.
            render2dItems(*view, false, false);
            if (view->flags & elViewportFlag::debugPrimitives) renderDebugPrimitives2d(*view);
        }
        if (!selectedViews_.empty()) {
            // Channel 1 fades come from every view in the packet, drawn per layer from 0 to 11
            // whenever this step had views.
            for (int32_t layer = 0; layer < kLayers; ++layer) drawLayerFade(everyView, layer, 1);
        }
        if (capture) {
            // Capture views that drew nothing leave the target as its last clear made it.
            const bool untouched = stillCleared(packet.clearColour);
            // The capture copy is told whether the target is untouched; a drawn target is then
            // cleared with colour, z and stencil if present, and the clear is recorded for the
            // next step.
            if (postFx) postFx->copyToCaptureTarget(step, untouched, packet.clearColour);
            if (!untouched) {
                uint32_t flags = pfClearFlag::target | pfClearFlag::zBuffer;
                if (stencil) flags |= pfClearFlag::stencil;
                device->clear(0, nullptr, flags, packet.clearColour, 1.0f, 0);
                noteClear(packet.clearColour);
            } else {
                // An untouched target is not cleared again; the write count is re-based so writes
                // made after the check do not mark it as drawn for the next capture step.
                cleared_.writes = device->pixelWrites();
            }
        }
        passTimes.mark(wsRendererPassTimes::kOverlay2d, device);
    }
    shaders->selectPass(wsShaderManager::kColourPass);
}

void wsRenderer::renderDebugPrimitives3d(wsViewportRenderData& view) {
    wsDrawPrim* primitives = wsDrawPrim::get();
    if (!primitives || !drawnPacket_) return;
    setViewViewport(view, false);
    computeViewportMatrices(view);
    wsDrawEntry entry;
    // The key puts the blended bit in the high word and the debug shader id at bit 16.
    entry.key = uint64_t(wsDrawKey::blended) << 32 | uint64_t(wsShaderManager::kDebugPrimitives)
                                                         << 16;
    applyDrawState(entry, view);
    // The primitives are in world space (the identity world under the view's projection) and
    // carry their opacity in their vertex colours.
    wsShaderManager* shaders = wsShaderManager::get();
    if (wsShader* shader = shaders->getShader(wsShaderManager::kDebugPrimitives)) {
        pfMatrix world;
        pfMatrixIdentity(&world);
        shader->setObject(world, nullptr, nullptr, 0);
        shader->setFloat(1.0f);
    }
    // Z writes are turned on after applyDrawState, whatever it set for this blended key.
    setRenderState(pfRenderState::zWriteEnable, 1);
    primitives->render3d(drawnPacket_->drawPrimBuffer, *this);
}

void wsRenderer::renderDebugPrimitives2d(wsViewportRenderData& view) {
    wsDrawPrim* primitives = wsDrawPrim::get();
    if (!primitives || !drawnPacket_) return;
    wsDrawEntry entry;
    // Same synthetic key, with screen-space added and the screen overlay shader; no viewport or
    // matrices are set here.
    entry.key = uint64_t(wsDrawKey::blended | wsDrawKey::screenSpace) << 32 |
                uint64_t(wsShaderManager::kScreenOverlay) << 16;
    applyDrawState(entry, view);
    primitives->render2d(drawnPacket_->drawPrimBuffer, *this);
}

// Entries are picked by class: before3d takes those marked before 3D, after3d those marked after
// 3D, and with both false those marked neither. Each draws with the full-screen viewport or, for
// in-rectangle entries, the view's rectangle (negative left or top clamped to 0), switching only
// when that choice changes.
void wsRenderer::render2dItems(wsViewportRenderData& view, bool before3d, bool after3d) {
    if (view.screen == 1 && screenOrigins.size() < 2) return;
    // The first call of a frame can come before the view's 3D entries sort the lists.
    if (!view.sorted) sortDrawLists(view);
    // Only screen 1 uses its own size and origin; any other screen number, capture views included,
    // uses screen 0.
    const uint32_t s = view.screen == 1 ? 1 : 0;
    const ScreenSize size = getScreenSize(s);
    pfViewport full;
    full.x = static_cast<uint32_t>(s < screenOrigins.size() ? screenOrigins[s].x : 0);
    full.y = static_cast<uint32_t>(s < screenOrigins.size() ? screenOrigins[s].y : 0);
    full.width = size.width;
    full.height = size.height;
    device->setViewport(full);
    bool fullActive = true;
    pfViewport rectangle;
    rectangle.x = static_cast<uint32_t>(view.left < 0.0f ? 0.0f : view.left);
    rectangle.y = static_cast<uint32_t>(view.top < 0.0f ? 0.0f : view.top);
    rectangle.width = static_cast<uint32_t>(view.width);
    rectangle.height = static_cast<uint32_t>(view.height);

    // The view's rectangle is overwritten while its 2D entries draw and restored afterwards; a
    // 1280x720 screen gives right 1279 and bottom 719.
    const float saved[6] = {view.left, view.top, view.right, view.bottom, view.width, view.height};
    // 2D entries are placed in screen coordinates.
    view.left = 0.0f;
    view.top = 0.0f;
    view.width = static_cast<float>(size.width);
    view.height = static_cast<float>(size.height);
    view.right = view.width - 1.0f;
    view.bottom = view.height - 1.0f;

    uint64_t lastKey = 0;
    for (const wsDrawEntry& entry : view.drawList2d) {
        const uint32_t classes = entry.data[2];
        const bool selected = (before3d && (classes & wsDraw2dClass::before3d)) ||
                              (after3d && (classes & wsDraw2dClass::after3d)) ||
                              (!before3d && !after3d &&
                               !(classes & (wsDraw2dClass::before3d | wsDraw2dClass::after3d)));
        if (!selected) continue;
        const bool inRectangle = classes & wsDraw2dClass::inViewRectangle;
        if (inRectangle && fullActive) {
            device->setViewport(rectangle);
            fullActive = false;
        } else if (!inRectangle && !fullActive) {
            device->setViewport(full);
            fullActive = true;
        }
        if (!sameDrawState(entry.key, lastKey)) {
            applyDrawState(entry, view);
            lastKey = entry.key;
        }
        entry.context->draw(drawnSlot_, view, entry);
    }
    view.left = saved[0];
    view.top = saved[1];
    view.right = saved[2];
    view.bottom = saved[3];
    view.width = saved[4];
    view.height = saved[5];
}
