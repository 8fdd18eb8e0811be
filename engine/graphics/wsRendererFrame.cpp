// The frame hand-off, the renderer step and the renderer commands.
#include "engine/core/elHeap.h"
#include "engine/graphics/wsRenderCommand.h"
#include "engine/graphics/wsRenderFrame.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/graphics/wsWindow.h"
#include "engine/scene/wsDecalLists.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsShadowManager.h"
#include "engine/scene/wsTyreTrackManager.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

// A lost device, or one whose objects could not be made again, is asked again after this.
constexpr uint32_t kLostSleepMs = 50;
// While the renderer waits for a frame it turns to queued textures and unlinked programs this
// often.
constexpr uint32_t kWaitSliceMs = 2;

}  // namespace

void wsRenderer::waitForFreePacket(uint32_t slot) {
    // Nobody else would ever give the packet back: the step that does runs here. The slot is
    // the renderer's next, since packets are drawn in the order they were handed over.
    if (!isStopped() && !free_[slot]->isSet() && onStepThread()) renderFrame();
    if (!isStopped()) free_[slot]->wait();
    // A stop frees both packets at once, though one may still be drawn.
    if (isStopped()) std::lock_guard<std::mutex> drawing(drawLock_);
}

void wsRenderer::handOver(uint32_t slot, wsRenderFrame* packet) {
    packets_[slot].store(packet);
    free_[slot]->reset();
    ready_[slot]->set();
}

bool wsRenderer::postCommand(wsRenderCommand& command) {
    if (isStopped()) return false;
    if (onStepThread()) {
        while (!isStopped() && !free_[packetIndex_.load()]->isSet()) renderFrame();
        return !isStopped() && executeCommand(command);
    }
    pfEvent::waitForBoth(*free_[0], *free_[1]);
    uint32_t slot;
    {
        std::lock_guard<std::mutex> lock(handoffLock_);
        if (isStopped()) return false;
        commandResult_.store(0);
        pendingCommand_.store(&command);
        // Both packets are free, so the renderer waits on this slot's ready event between
        // frames; the command rides on the slot the next packet would have used.
        slot = packetIndex_.load();
        free_[slot]->reset();
        ready_[slot]->set();
    }
    free_[slot]->wait();
    return commandResult_.load() != 0;
}

void wsRenderer::stop() {
    std::lock_guard<std::mutex> lock(handoffLock_);
    quit_.store(1);
    free_[0]->set();
    free_[1]->set();
}

void wsRenderer::renderFrame() {
    claimStepThread();
    if (isStopped()) return;
    uint32_t slot = packetIndex_.load();
    if (!waitForPacket(slot)) return;

    if (wsRenderCommand* command = pendingCommand_.load()) {
        commandResult_.store(executeCommand(*command) ? 1 : 0);
        pendingCommand_.store(nullptr);
        free_[slot]->set();
        return;
    }

    wsRenderFrame* packet = packets_[slot].load();
    {
        std::lock_guard<std::mutex> drawing(drawLock_);
        // After a stop the producer owns both packets again.
        if (isStopped()) return;
        if (!packet->skipped) {
            uint32_t stepStart = pacer_.clock().counter();
            rollOverStatistics(pacer_.getLastFrameTime());
            ring.resetCursors();
            if (checkDevice()) {
                passTimes.beginFrame(pacer_.clock());
                textureQueue.processTextureQueue();
                passTimes.mark(wsRendererPassTimes::kTextures, device);
                drawPacket(slot, *packet, stepStart);
                passTimes.endFrame(stderr);
            }
        }
    }
    giveBack(slot);
}

bool wsRenderer::waitForPacket(uint32_t slot) {
    for (;;) {
        if (producerEnded_) {
            // The game thread ended without handing anything over: nothing will come.
            const int woken = pfEvent::waitForEither(*ready_[slot], *producerEnded_, kWaitSliceMs);
            if (woken >= 0) return woken == 0;
        } else if (ready_[slot]->wait(kWaitSliceMs) == pfWaitResult::signalled) {
            return true;
        }
        // Textures a loading game thread queued are made while it goes on loading, rather
        // than all at once before the frame that follows; with none waiting, the level's
        // program pairs are linked one at a time.
        std::lock_guard<std::mutex> drawing(drawLock_);
        if (isStopped() || deviceLost) continue;
        if (textureQueue.hasIncoming()) {
            textureQueue.processTextureQueue(false);
        } else if (wsShaderManager* shaders = wsShaderManager::get()) {
            shaders->linkNext();
        }
    }
}

void wsRenderer::giveBack(uint32_t slot) {
    pfEvent* freed = free_[slot];
    // The index moves before the free event is set: a command posted next reads it after its
    // wait for both free events.
    packetIndex_.store(slot ^ 1);
    freed->set();
}

bool wsRenderer::checkDevice() {
    if (deviceLost && !isWindowForeground()) {
        pacer_.clock().sleep(kLostSleepMs);
        return false;
    }
    pfResult result = device->testCooperativeLevel();
    if (result == pfResults::deviceLost) {
        if (!deviceLost) onLostDevice();
        pacer_.clock().sleep(kLostSleepMs);
        return false;
    }
    if (result == pfResults::deviceNotReset) {
        if (!deviceLost) onLostDevice();
        if (pfFailed(resetDevice(presentParameters))) return false;
        return onResetDevice();
    }
    if (pfFailed(result)) return false;
    if (deviceLost) {
        // A reset whose objects could not all be made again leaves the device usable but the
        // renderer without its targets: make them again before drawing anything.
        onLostDevice();
        if (!onResetDevice()) {
            pacer_.clock().sleep(kLostSleepMs);
            return false;
        }
    }
    return true;
}

void wsRenderer::drawPacket(uint32_t slot, wsRenderFrame& packet, uint32_t stepStart) {
    shaderTime += static_cast<float>(packet.ticks) * getDisplayPeriod() * 0.001f;
    pfQuery** queries = timingQueries[slot];
    if (queries[0]) {
        queries[0]->issue(pfIssue::end);
        queries[2]->issue(pfIssue::end);
    }
    device->beginScene();
    if (offscreenRendering) {
        device->getRenderTarget(0, &savedBackBuffer);
        device->setRenderTarget(0, colourTargetSurfaces[currentColourTarget]);
    }
    uint32_t clearFlags = pfClearFlag::target | pfClearFlag::zBuffer;
    if (stencil) clearFlags |= pfClearFlag::stencil;
    device->clear(0, nullptr, clearFlags, packet.clearColour, 1.0f, 0);
    noteClear(packet.clearColour);
    passTimes.mark(wsRendererPassTimes::kClear, device);

    drawnPacket_ = &packet;
    drawnSlot_ = slot;
    renderDepthPass();
    passTimes.mark(wsRendererPassTimes::kDepth, device);
    renderViewports();
    drawnPacket_ = nullptr;
    bindGeometry(nullptr, 0, nullptr, 0);
    if (offscreenRendering) copyToBackBuffer();
    passTimes.mark(wsRendererPassTimes::kFinalCopy, device);

    ScreenSize screen = getScreenSize(0);
    pfViewport viewport;
    viewport.x = static_cast<uint32_t>(screenOrigins.empty() ? 0 : screenOrigins[0].x);
    viewport.y = static_cast<uint32_t>(screenOrigins.empty() ? 0 : screenOrigins[0].y);
    viewport.width = screen.width;
    viewport.height = screen.height;
    device->setViewport(viewport);
    uint32_t heapBytesInUse = 0, heapArenaBytes = 0;
    if (packet.debugFlags & 0x10) {
        heapBytesInUse = heapStatistics().usedBytes;
        heapArenaBytes = static_cast<uint32_t>(kHeapArenaBytes);
    }
    cpuFrameTime = wsFrameClock::elapsedMs(stepStart, pacer_.clock().counter());
    overlayPacket_ = &packet;
    if (packet.debugFlags) renderStats(packet.debugFlags, heapBytesInUse, heapArenaBytes);
    if (!packet.panels.empty() || !packet.texts.empty()) {
        beginScreenOverlay();
        renderDebugPanels();
        renderDebugText();
    }
    overlayPacket_ = nullptr;
    passTimes.mark(wsRendererPassTimes::kOverlays, device);

    device->endScene();
    if (queries[1]) queries[1]->issue(pfIssue::end);
    device->present();
    passTimes.mark(wsRendererPassTimes::kPresent, device);
    ++framesPresented;
    readGpuFrameTime(slot ^ 1);

    bool halfRateHold = levelActive && halfRate && !packet.asynchronous;
    lastPeriods = pacer_.hold(getDisplayPeriod(), halfRateHold);
    passTimes.mark(wsRendererPassTimes::kHold, device);
    periods_[slot].store(lastPeriods);
}

void wsRenderer::copyToBackBuffer() {
    device->setRenderTarget(0, savedBackBuffer);
    // The frame's colour target onto the back buffer at the same size: a plain copy, or the
    // anti-aliased resolve of FXAA through its shader. The plain copy through shader 1 would
    // give every pixel as it is; the device's own copy gives the same without shading each of
    // them, which a software rasteriser does at the cost of a full-screen pass.
    const pfSurfaceDesc& size = savedBackBuffer->desc();
    pfSurface* frame = colourTargetSurfaces[currentColourTarget];
    if (!fxaa && frame && frame->desc().width == size.width &&
        frame->desc().height == size.height &&
        !pfFailed(
            device->stretchRect(frame, nullptr, savedBackBuffer, nullptr, pfTextureFilter::none))) {
        pfSafeRelease(savedBackBuffer);
        return;
    }
    wsShaderManager* shaders = wsShaderManager::get();
    wsShader* shader = shaders ? shaders->tableEntry(wsShaderManager::kColourPass,
                                                     fxaa ? wsShaderManager::kFxaa
                                                          : wsShaderManager::kScreenOverlay)
                               : nullptr;
    wsDynamicGeometry geometry;
    if (shader) ring.alloc(geometry, 4, kVertexDeclarationImmediate, 6);
    if (!geometry.valid) {
        device->stretchRect(colourTargetSurfaces[currentColourTarget], nullptr, savedBackBuffer,
                            nullptr, pfTextureFilter::none);
        pfSafeRelease(savedBackBuffer);
        return;
    }
    wsViewportRenderData whole(false);
    whole.width = static_cast<float>(size.width);
    whole.height = static_cast<float>(size.height);
    whole.right = whole.width - 1.0f;
    whole.bottom = whole.height - 1.0f;
    // Pixel centres sit on whole coordinates: the quad's edges half a pixel before them.
    const float x0 = -0.5f, y0 = -0.5f, x1 = whole.width - 0.5f, y1 = whole.height - 0.5f;
    auto* v = static_cast<wsImmediateVertex*>(geometry.vertices);
    v[0] = {x0, y0, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF};
    v[1] = {x1, y0, 0.0f, 1.0f, 0.0f, 0xFFFFFFFF};
    v[2] = {x1, y1, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF};
    v[3] = {x0, y1, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF};
    wsWriteQuadIndices(geometry.indices, geometry.firstVertex);
    ring.unlock();
    shader->begin(whole);
    pfMatrix identity;
    pfMatrixIdentity(&identity);
    shader->setObject(identity, nullptr, nullptr, -1);
    setRenderState(pfRenderState::alphaBlendEnable, 0);
    setRenderState(pfRenderState::alphaTestEnable, 0);
    setRenderState(pfRenderState::cullMode, pfCull::none);
    setRenderState(pfRenderState::zEnable, 0);
    setRenderState(pfRenderState::zWriteEnable, 0);
    setRenderState(pfRenderState::stencilEnable, 0);
    setSamplerAddress(0, pfAddress::clamp, pfAddress::clamp);
    ring.draw(*this, colourTargetTextures[currentColourTarget], pfPrimitiveType::triangleList,
              geometry, geometry.firstIndex, 2);
    // Nothing of the copy stays bound: the ring's buffers and the target go with a device loss.
    setTexture(0, nullptr);
    bindGeometry(nullptr, 0, nullptr, 0);
    setRenderState(pfRenderState::zEnable, 1);
    pfSafeRelease(savedBackBuffer);
}

void wsRenderer::readGpuFrameTime(uint32_t slot) {
    // The other slot's queries belong to the frame before, so reading them never waits on the
    // device; results not there yet leave the time as it was.
    pfQuery** queries = timingQueries[slot];
    if (!queries[0] || framesPresented <= 1) return;
    uint64_t start = 0, end = 0, frequency = 0;
    if (queries[0]->getData(&start, sizeof(start), 0) != pfResults::ok ||
        queries[1]->getData(&end, sizeof(end), 0) != pfResults::ok ||
        queries[2]->getData(&frequency, sizeof(frequency), 0) != pfResults::ok || !frequency)
        return;
    gpuFrameTime = static_cast<float>(static_cast<double>(end - start) /
                                      static_cast<double>(frequency) * 1000.0);
}

bool wsRenderer::executeCommand(const wsRenderCommand& command) {
    switch (command.kind) {
        case wsRenderCommandKind::levelSetup:
            if (wsPostFxManager* postFx = wsPostFxManager::get()) {
                uint32_t width, height;
                {
                    std::lock_guard<std::mutex> lock(displayLock);
                    width = presentParameters.backBufferWidth;
                    height = presentParameters.backBufferHeight;
                }
                postFx->init(width, height, command.word1, command.bytes[2] != 0, command.bytes[3],
                             command.captures, command.word6);
            }
            if (wsShaderManager* shaders = wsShaderManager::get()) {
                shaders->acquireLevelResources();
                // Linked while the renderer waits for frames: neither this command nor the
                // level's first frames stall on every program pair at once.
                shaders->beginLinking();
            }
            if (wsShadowManager* shadows = wsShadowManager::get())
                shadows->createMaps(static_cast<int32_t>(command.word3));
            if (wsTyreTrackManager* tracks = wsTyreTrackManager::get())
                tracks->init(static_cast<int32_t>(command.word4));
            if (wsDecalLists* decals = wsDecalLists::get()) decals->reserve(512, 1024, 4096);
            levelActive = (command.word2 & 0xFF) != 0;
            shaderTime = 0.0f;
            depthNormalPass = command.bytes[4] != 0;
            return true;
        case wsRenderCommandKind::levelRelease: {
            // Bytes of word 1: shader level resources, shadow maps, tyre tracks.
            if (wsDecalLists* decals = wsDecalLists::get()) decals->releaseMemory();
            wsTyreTrackManager* tracks = wsTyreTrackManager::get();
            if ((command.word1 & 0xFF0000) && tracks) tracks->release();
            wsShadowManager* shadows = wsShadowManager::get();
            if ((command.word1 & 0xFF00) && shadows) shadows->releaseMaps();
            if (wsShaderManager* shaders = wsShaderManager::get();
                shaders && (command.word1 & 0xFF))
                shaders->releaseLevelResources();
            if (wsPostFxManager* postFx = wsPostFxManager::get()) postFx->release();
            levelActive = false;
            depthNormalPass = false;
            return true;
        }
        case wsRenderCommandKind::displaySettings: return applyDisplaySettings(command);
        case wsRenderCommandKind::postEffectSettings: {
            postEffectFlags = command.word1;
            if (wsPostFxManager* postFx = wsPostFxManager::get())
                postFx->postEffectFlags = command.word1;
            halfRate = (command.word2 & 0xFF) != 0;
            uint32_t limit = caps.maxAnisotropy;
            maxAnisotropy = static_cast<int32_t>(command.word3 > limit ? limit : command.word3);
            return true;
        }
        case wsRenderCommandKind::shadowQuality: {
            wsShadowManager* shadows = wsShadowManager::get();
            return shadows && shadows->setScale(wsShadowManager::qualityScale(command.word1));
        }
        case wsRenderCommandKind::quit: quit_.store(1); return true;
        default: return false;
    }
}

bool wsRenderer::isWindowForeground() const {
    wsWindow* window = wsWindow::get();
    return window && window->isForeground();
}
