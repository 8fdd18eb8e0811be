// Frame building: the packet rotation, the viewport records and the walk over each viewport's
// visuals.
#include "engine/core/elClock.h"
#include "engine/core/elFormat.h"
#include "engine/graphics/elDrawPrim.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/elViewportList.h"
#include "engine/graphics/wsDebugTextQueue.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/elVisualGeometry.h"
#include "engine/scene/wsCustomContextBase.h"
#include "engine/scene/wsVisual3dContext.h"

namespace {

// Viewports with either of these are never built.
constexpr uint32_t kNotBuilt = elViewportFlag::notBuiltA | elViewportFlag::notBuiltB;

// Puts the context into the packet's shadowCasters once per frame, using queuedFrame as the mark.
void queueShadowCaster(wsVisualShadowContext& context, wsRenderFrame& packet,
                       uint32_t frameNumber) {
    // Once a frame, however many viewports draw the context.
    if (context.queuedFrame == static_cast<int32_t>(frameNumber)) return;
    context.queuedFrame = static_cast<int32_t>(frameNumber);
    packet.shadowCasters.push_back(&context);
}

}  // namespace

// Returns 1 and builds nothing during asynchronous rendering. Otherwise it waits for a free
// packet, builds the synchronous viewports with the debug output, hands the packet on and returns
// the tick count.
uint32_t wsGraphicsDevice::present() {
    if (isAsyncRendering()) return 1;
    uint32_t start = getMicroseconds();
    uint32_t periods = beginFrame();
    // Zero periods count as one, so callers always advance at least one tick.
    ticks_ = periods ? periods : 1;
    uint32_t wait = getMicroseconds() - start;
    buildFrame(false);
    uint32_t built = getMicroseconds();
    // Game time of the frame without its wait for a packet; the next packet carries it.
    frameTime_ = static_cast<float>(built - wait - lastPresentTime_) / 1000.0f;
    lastPresentTime_ = built;
    submitFrame(false);
    // The next frame's printLine output starts at the top again.
    debugLists_[0].nextRow = kDebugTextFirstRow;
    g_debugTextEnabled.store((debugFlags & kDebugFlagText) ? 1 : 0);
    return ticks_;
}

// Blocks until the renderer releases packet packetIndex_, then returns that packet's viewport
// records to the free list and clears the packet. The renderer's period count for that packet is
// returned.
uint32_t wsGraphicsDevice::beginFrame() {
    wsRenderer* renderer = wsRenderer::get();
    // A stopped renderer frees nothing any more: the game runs on to its own end.
    renderer->waitForFreePacket(packetIndex_);
    current_ = &packets_[packetIndex_];
    for (wsViewportRenderData* record : current_->viewports) {
        record->reset();
        freeRecords_.push_back(record);
    }
    current_->clear();
    return renderer->getPeriods(packetIndex_);
}

// Builds only the asynchronous viewports. The frame time is 0, and no debug output is moved,
// because buildFrame(true) skips flushDebugToFrame.
uint32_t wsGraphicsDevice::buildAsyncFrame() {
    uint32_t periods = beginFrame();
    ticks_ = periods ? periods : 1;
    frameTime_ = 0.0f;
    buildFrame(true);
    submitFrame(false);
    return ticks_;
}

// Builds only active top-level viewports whose asynchronous flag matches the call and that have
// neither not-built flag. Child viewports are skipped here, and the frame-wide fields are filled
// after the walk.
void wsGraphicsDevice::buildFrame(bool asynchronous) {
    if (elViewportList* viewports = elViewportList::getInstance()) {
        for (elViewport* viewport : viewports->mainList()) {
            if (!viewport || !viewport->active || viewport->parent) continue;
            const bool forAsync = (viewport->flags & elViewportFlag::asynchronous) != 0;
            if (forAsync != asynchronous || (viewport->flags & kNotBuilt)) continue;
            buildViewport(*viewport);
        }
    }
    if (!asynchronous) flushDebugToFrame();
    current_->frameTime = frameTime_;
    current_->clearColour = clearColour_;
    current_->drawPrimBuffer = drawPrimBuffer_;
    current_->debugFlags = debugFlags;
    current_->ticks = ticks_;
    // The packet keeps a pointer to this frame's pool. submitFrame then moves the device to the
    // next pool, so texts stay readable while the renderer draws.
    current_->stringPool = &stringPools_[stringPool_];
    current_->frameNumber = frameNumber_;
    current_->asynchronous = asynchronous ? 1 : 0;
}

// Reuses a free record or grows the pool by one. records_ owns every record, and freeRecords_
// holds those that no packet uses.
wsViewportRenderData* wsGraphicsDevice::takeViewportRenderData() {
    if (freeRecords_.empty()) {
        records_.push_back(std::make_unique<wsViewportRenderData>());
        freeRecords_.push_back(records_.back().get());
    }
    wsViewportRenderData* record = freeRecords_.back();
    freeRecords_.pop_back();
    return record;
}

void wsGraphicsDevice::buildViewport(elViewport& viewport) {
    // The record joins the packet first, and every field is then filled from the viewport.
    wsViewportRenderData& r = *takeViewportRenderData();
    current_->viewports.push_back(&r);
    formatString(r.name, sizeof r.name, "%s", viewport.name.getString());
    if (elCamera* camera = viewport.camera.get()) {
        r.orthographic = camera->orthographic;
        r.orthoHalfHeight = camera->orthoHalfHeight;
        r.cameraTransform = camera->transform;
        r.previousCameraTransform = camera->secondaryTransform;
        r.fov = camera->fov;
        r.previousFov = camera->secondaryFov;
        r.aspect = camera->aspect;
        r.nearPlane = camera->nearDistance;
        r.farPlane = camera->farDistance;
    }
    r.left = static_cast<float>(viewport.x0);
    r.top = static_cast<float>(viewport.y0);
    r.right = static_cast<float>(viewport.x1);
    r.bottom = static_cast<float>(viewport.y1);
    r.width = viewport.width;
    r.height = viewport.height;
    r.flags = viewport.flags;
    r.screen = viewport.screen;
    // Without the fog flag, only the enabled switches are cleared, and both fog sets keep their
    // old values.
    if (viewport.flags & elViewportFlag::fog) {
        for (int set = 0; set < 2; ++set) {
            const elViewport::Fog& fog = viewport.fogs[set];
            wsViewportRenderData::Fog& copy = r.fogs[set];
            copy.start = fog.start;
            copy.end = fog.end;
            copy.height = fog.height;
            copy.spare = fog.spare;
            copy.colour = fog.colour;
            copy.enabled = fog.enabled;
        }
    } else {
        r.fogs[0].enabled = 0;
        r.fogs[1].enabled = 0;
    }
    for (int slot = 0; slot < 4; ++slot) {
        r.lightDirections[slot] = viewport.lights[slot].direction;
        for (int c = 0; c < 3; ++c) r.lightColours[slot][c] = viewport.lights[slot].colours[c];
    }
    // A layer outside 0..kLayers-1 gets no layer settings, fades of 0 and a layer float of 1.
    const bool layerInRange = viewport.layer >= 0 && viewport.layer < kLayers;
    if ((viewport.flags & elViewportFlag::layerSettings) && layerInRange) {
        r.layerSettings = layers_[viewport.layer];
        // The layer's stored rectangle is replaced by this viewport's own edges and size.
        const float rectangle[6] = {r.left, r.right, r.top, r.bottom, r.width, r.height};
        for (int i = 0; i < 6; ++i) r.layerSettings.rectangle[i] = rectangle[i];
        r.layerSettings.switches[wsRenderLayerSettings::kColourGradingChanged] =
            colourGradingChanged_;
    }
    r.layer = viewport.layer;
    r.fade3d = layerInRange ? layerFades_[0][viewport.layer] : 0.0f;
    r.fade2d = layerInRange ? layerFades_[1][viewport.layer] : 0.0f;
    r.layerFloat = layerInRange ? layerFloats_[viewport.layer] : 1.0f;
    r.viewportFadeEnabled = viewport.viewportFadeEnabled;
    r.viewportFade = viewport.viewportFade;
    r.alphaReference = wsViewportRenderData::kAlphaReference;
    // Only these counters are zeroed here; the 3D visual counter is passed to collectVisuals.
    for (uint32_t counter : {1u, 2u, 3u, 4u, 6u, 7u}) r.statistics[counter] = 0;
    // Refreshed before the walk over the visuals, which gets this viewport for its culling and
    // updates.
    if (viewport.camera) viewport.camera->updateFrustumPlanes();
    collectVisuals(viewport.visualListRoot(), viewport, r,
                   r.statistics[wsViewportRenderData::kVisuals3d]);
}

void wsGraphicsDevice::collectVisuals(vectorfast<elSSP<elVisual>>& list, elViewport& viewport,
                                      wsViewportRenderData& record, uint32_t& counter) {
    // Layers 0 to 31 give one mask bit, for example layer 3 gives 0x8. Any other layer gives 0, so
    // no model passes the mask test below.
    const uint32_t layerBit = viewport.layer >= 0 && viewport.layer < 32
                                  ? 1u << static_cast<uint32_t>(viewport.layer)
                                  : 0u;
    const uint32_t fb = packetIndex_;
    for (size_t n = 0; n < list.size(); ++n) {
        elVisual* visual = list[n].get();
        if (!visual) continue;
        // A context is created even for invisible visuals, before the visibility test.
        createVisualContext(visual, viewport.layer);
        if (!visual->visible) continue;
        switch (visual->type) {
            case kVisualModel: {
                // Counts every visible model, including those that are masked out or culled
                // afterwards.
                ++counter;
                const elVisual3d& model = static_cast<const elVisual3d&>(*visual);
                auto* context = static_cast<wsVisual3dContext*>(visual->context.get());
                if (!context || !(model.layerMask & layerBit)) break;
                if (context->isCulled(fb, viewport)) break;
                // Each of the two caster slots needs a context, a valid shadow model and its
                // enabled switch. A caster is listed for the packet once per frame, but for every
                // viewport that prepares it.
                if ((viewport.flags & elViewportFlag::shadows) && model.modelInfo) {
                    for (int s = 0; s < 2; ++s) {
                        wsVisual3dContext* caster = context->extraContexts[s].get();
                        if (!caster || !model.modelInfo->shadowModels[s].isValid() ||
                            !model.modelInfo->shadowEnabled[s])
                            continue;
                        queueShadowCaster(*caster, *current_, frameNumber_);
                        if (caster->prepareShadow(fb, viewport, -1, -1))
                            record.shadowList.push_back(caster);
                        // The caster joins the record's contexts even when prepareShadow returned
                        // false.
                        record.contexts.emplace_back(caster);
                    }
                }
                // A context is kept only when its update returned true.
                if (context->update(fb, viewport, record.drawList3d))
                    record.contexts.emplace_back(context);
                break;
            }
            case kVisualSprite: {
                auto* context = static_cast<wsVisualContext*>(visual->context.get());
                if (context && context->update(fb, viewport, record.drawList2d))
                    record.contexts.emplace_back(context);
                break;
            }
            case kVisualDecal: {
                auto* context = static_cast<wsVisualContext*>(visual->context.get());
                if (!context || !context->update(fb, viewport, record.drawList3d)) break;
                record.contexts.emplace_back(context);
                // Decals are also gathered for the whole packet.
                current_->decals.push_back(context);
                break;
            }
            case kVisualFlare:
            case kVisualLight: {
                auto* context = static_cast<wsVisualContext*>(visual->context.get());
                if (!context || !context->update(fb, viewport, record.drawList3d)) break;
                record.contexts.emplace_back(context);
                (visual->type == kVisualFlare ? record.flares : record.lights).push_back(context);
                break;
            }
            case kVisualParticles:
            case kVisualCustom:
                // Particles and custom geometry share one path through collectGeometry.
                collectGeometry(static_cast<elVisualGeometry&>(*visual), viewport, record);
                break;
            case kVisualGroup:
                // Groups recurse with the same record and counter, so nested models count towards
                // the viewport total.
                collectVisuals(static_cast<elVisualGroup*>(visual)->children, viewport, record,
                               counter);
                break;
            default: break;
        }
    }
}

void wsGraphicsDevice::collectGeometry(elVisualGeometry& visual, elViewport& viewport,
                                       wsViewportRenderData& record) {
    constexpr uint32_t kDrawn = elViewportFlag::particles | elViewportFlag::customGeometry;
    auto* context = static_cast<wsCustomContextBase*>(visual.context.get());
    // Either flag alone lets both particles and custom geometry through.
    if (!context || !(viewport.flags & kDrawn)) return;
    const uint32_t fb = packetIndex_;
    if (context->update(fb, viewport, record.drawList3d)) record.contexts.emplace_back(context);
    wsVisual3dContext* proxy = context->shadowProxy.get();
    if (!visual.shadowModel.isValid() || !proxy || !(viewport.flags & elViewportFlag::shadows))
        return;
    queueShadowCaster(*proxy, *current_, frameNumber_);
    // The proxy is prepared with the visual's shadow key. Like model casters, it is kept in
    // contexts whatever prepareShadow returns.
    if (proxy->prepareShadow(fb, viewport, -1, visual.shadowKey))
        record.shadowList.push_back(proxy);
    record.contexts.emplace_back(proxy);
}

void wsGraphicsDevice::flushDebugToFrame() {
    // World texts are resolved first, so they are part of the texts moved below.
    resolveWorldTexts();
    // The packet's emptied lists come back for the next frame: nothing is reallocated.
    current_->texts.clear();
    current_->texts.swap(debugLists_[0].texts);
    current_->panels.clear();
    current_->panels.swap(debugLists_[0].panels);
    for (int thread = 0; thread < 2; ++thread) {
        current_->queuedTexts[thread].clear();
        // Both queues go out with every synchronous frame.
        current_->queuedTexts[thread].swap(debugLists_[thread].queuedTexts);
    }
    current_->tyreTrackInputs.clear();
    // Pending tyre-track points move to the packet, and the device list is left empty.
    current_->tyreTrackInputs.swap(tyreTrackInputs_);
}

void wsGraphicsDevice::submitFrame(bool skipped) {
    // Hands the packet to the renderer and switches to the other of the two packets. current_
    // stays null until the next beginFrame.
    current_->skipped = skipped ? 1 : 0;
    wsRenderer::get()->handOver(packetIndex_, current_);
    packetIndex_ ^= 1;
    current_ = nullptr;
    // Draw-primitive buffers and string pools rotate and wrap to 0 after the last. The pool now
    // current is emptied for the next frame's texts.
    drawPrimBuffer_ = (drawPrimBuffer_ + 1) % kDrawPrimBuffers;
    if (elDrawPrim* primitives = elDrawPrim::getInstance())
        primitives->advanceFrame(drawPrimBuffer_);
    stringPool_ = (stringPool_ + 1) % kStringPools;
    // Cleared so a grading change reaches only the packet just built.
    colourGradingChanged_ = 0;
    stringPools_[stringPool_].used = 0;
    ++frameNumber_;
}
