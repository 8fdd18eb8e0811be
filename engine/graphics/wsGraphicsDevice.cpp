/*
 * Game-thread side of the graphics device. It owns the viewport render records, sends level
 * set-up, level release and other commands to the renderer, runs an asynchronous loading render
 * through the async_ handshake, and answers screen, projection and resource queries. Methods that
 * change what a frame can point to follow one pattern: note whether the loading render was active,
 * call suspendAsync (which returns its callback), usually call drainRenderer to push two skipped
 * packets through, do the work, then call resumeAsync with that callback. purging_ is raised while
 * contexts or level data are torn down.
 */
#include "engine/graphics/wsGraphicsDevice.h"

#include <cmath>
#include <new>

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/core/elFileManager.h"
#include "engine/core/elFormat.h"
#include "engine/core/elMath.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/elViewportList.h"
#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsDebugTextQueue.h"
#include "engine/graphics/wsDrawPrim.h"
#include "engine/graphics/wsMatrix4.h"
#include "engine/graphics/wsRenderCommand.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/graphics/wsWindow.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsDecalContext.h"
#include "engine/scene/wsDecalLists.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPVS.h"
#include "platform/graphics/pfMatrix.h"
#include "platform/kernel/pfThread.h"

namespace {

constexpr uint32_t kPathBytes = 256;
using elMath::kDegreesToRadians;

// Returns false when there is no file manager; the name is formatted into a 256-byte path first.
bool fileExists(const char* format, const char* name) {
    elFileManager* files = elFileManager::getInstance();
    if (!files) return false;
    char path[kPathBytes];
    formatString(path, kPathBytes, format, name);
    return files->fileExists(path);
}

}  // namespace

void wsGraphicsDevice::create() {
    // With nothrow, a failed allocation leaves s_device null; the constructor publishes the object
    // in s_device, its only reference here.
    if (!s_device) new (std::nothrow) wsGraphicsDevice();
}

wsGraphicsDevice::wsGraphicsDevice() : gameThreadId_(pfCurrentThreadId()) {
    postEffectCommand_.kind = wsRenderCommandKind::postEffectSettings;
    postEffectCommand_.word1 = 0xFFFFFFFF;
    postEffectCommand_.word2 = 1;
    const wsRenderer* renderer = wsRenderer::get();
    // With no renderer yet, the -1 fallback stores 0xFFFFFFFF.
    postEffectCommand_.word3 = static_cast<uint32_t>(renderer ? renderer->maxAnisotropy : -1);
    heldTextureSets_.reserve(1);
    tyreTrackInputs_.reserve(wsRenderFrame::kTyreTrackRoom);
    for (float& value : layerFloats_) value = 1.0f;
    // Every record starts free; records_ owns them and freeRecords_ holds plain pointers into it.
    freeRecords_.reserve(kViewportRecords);
    for (uint32_t i = 0; i < kViewportRecords; ++i) {
        records_.push_back(std::make_unique<wsViewportRenderData>());
        freeRecords_.push_back(records_.back().get());
    }
    s_device = this;
}

wsGraphicsDevice::~wsGraphicsDevice() {
    // The loading render is suspended and ended before the records are reset.
    suspendAsync();
    async_.end();
    // The contexts the records still hold go before the records.
    for (const std::unique_ptr<wsViewportRenderData>& record : records_) record->reset();
    // Cleared only when it names this object, so destroying another instance does not unpublish
    // this one.
    if (s_device == this) s_device = nullptr;
}

void wsGraphicsDevice::initGameSide() {
    elBlockPoolWarmList::warmAll();
    wsPVSCache::instance().reserve(kModelGroupSlots);
    wsModelCache::instance().reserve(kModelSlots);
    wsTextureSetCache::instance().reserve(kTextureSetSlots);
    wsAnimationCache::instance().reserve(kAnimationSlots);
    wsDecalLists::create();
}

elGraphicsDevice::asyncRenderCallback* wsGraphicsDevice::suspendAsync() {
    // Returns null without touching anything when the loading render is not active.
    if (!isAsyncRendering()) return nullptr;
    asyncRenderCallback* callback = async_.callback.load();
    if (async_.isRunning()) {
        // With the thread running: wait for its acknowledge, kick it, then wait for idle, all
        // before the callback and active flag are cleared.
        async_.acknowledge.wait();
        async_.kick.set();
        async_.idle.wait();
    }
    // acknowledge is reset so the next suspend waits for a new one.
    async_.acknowledge.reset();
    async_.callback.store(nullptr);
    async_.active.store(0);
    return callback;
}

void wsGraphicsDevice::resumeAsync(asyncRenderCallback* callback) {
    // Does nothing while already active or when no thread runs; active and the callback are stored
    // before the kick.
    if (isAsyncRendering() || !async_.isRunning()) return;
    async_.active.store(1);
    async_.callback.store(callback);
    async_.kick.set();
}

void wsGraphicsDevice::startAsyncRendering(asyncRenderCallback* callback) {
    if (isAsyncRendering()) return;
    // Debug text is turned off and queue 0 emptied before the first packets go out.
    g_debugTextEnabled.store(0);
    wsDebugTextQueue& queue = getDebugTextQueues()[0];
    queue.counters[0] = queue.counters[1] = 0;
    queue.entries.clear();
    beginFrame();
    submitFrame(true);
    // The renderer gets a first frame of the asynchronous viewports from this thread, so that
    // the thread starts on the next packet.
    beginFrame();
    buildFrame(true);
    submitFrame(false);
    resumeAsync(callback);
}

void wsGraphicsDevice::stopAsyncRendering() {
    suspendAsync();
    // The loading render stays suspended; the viewports it deferred are merged into the list.
    if (elViewportList* viewports = elViewportList::getInstance()) viewports->mergeDeferred();
}

void wsGraphicsDevice::pauseAsync() {
    // Read before suspendAsync, which clears the active flag.
    const bool wasActive = isAsyncRendering();
    asyncRenderCallback* callback = suspendAsync();
    drainRenderer();
    if (wasActive) resumeAsync(callback);
}

void wsGraphicsDevice::drainRenderer() {
    // Two skipped packets in a row, each begun and submitted from this thread.
    for (int packet = 0; packet < 2; ++packet) {
        beginFrame();
        submitFrame(true);
    }
    // After the drain, every live decal context is asked to rebuild.
    if (wsDecalLists* decals = wsDecalLists::get())
        for (wsDecalContext* decal : decals->live) decal->requestRebuild();
    // The skipped packets moved the string pools on: the pool these texts point into is emptied
    // for the next frame but one, while the renderer could still be drawing them from the next.
    debugLists_[0].texts.clear();
    debugLists_[0].worldTexts.clear();
    for (wsDebugTextLists& lists : debugLists_) lists.queuedTexts.clear();
}

bool wsGraphicsDevice::postCommand(wsRenderCommand& command) {
    const bool wasActive = isAsyncRendering();
    asyncRenderCallback* callback = suspendAsync();
    // The renderer is called with the loading render suspended, and its result is passed back.
    const bool result = wsRenderer::get()->postCommand(command);
    if (wasActive) resumeAsync(callback);
    return result;
}

void wsGraphicsDevice::releaseVisualContexts() {
    // Drains the renderer and resumes the loading render, if it was active, before the contexts
    // are cleared.
    pauseAsync();
    purging_ = 1;
    if (elViewportList* viewports = elViewportList::getInstance()) {
        for (elViewport* viewport : viewports->mainList()) {
            // Only top-level viewports of the main list are visited; null entries and viewports
            // with a parent are skipped.
            if (!viewport || viewport->parent) continue;
            for (const elSSP<elVisual>& visual : viewport->visuals) {
                if (visual) visual->setContext(nullptr);
            }
        }
    }
    purging_ = 0;
}

void wsGraphicsDevice::shutdown() {
    // Suspended and ended first, so the pauseAsync inside releaseVisualContexts only drains:
    // nothing is active to suspend or resume.
    suspendAsync();
    async_.end();
    releaseVisualContexts();
    releaseHeldTextureSets();
    wsRenderCommand quit;
    quit.kind = wsRenderCommandKind::quit;
    // quit is posted last, after the contexts and held texture sets are released.
    wsRenderer::get()->postCommand(quit);
}

int32_t wsGraphicsDevice::getScreenCount() {
    return static_cast<int32_t>(wsRenderer::get()->getScreenCount());
}

bool wsGraphicsDevice::isNarrowScreen(int32_t screen) {
    float size[2];
    getScreenSize(size, screen);
    // Width over height at or below the threshold is narrow: 1280 by 1024 gives 1.25 (narrow),
    // 1920 by 1080 gives 1.78 (not). A 0 by 0 size gives NaN, which compares false.
    return size[0] / size[1] <= 1.5555556f;
}

float* wsGraphicsDevice::getScreenSize(float size[2], int32_t screen) {
    wsRenderer* renderer = wsRenderer::get();
    // A negative screen or a missing renderer gives a zero size.
    wsRenderer::ScreenSize pixels = screen < 0 || !renderer
                                        ? wsRenderer::ScreenSize{}
                                        : renderer->getScreenSize(static_cast<uint32_t>(screen));
    size[0] = static_cast<float>(pixels.width);
    size[1] = static_cast<float>(pixels.height);
    return size;
}

float wsGraphicsDevice::getDisplayPeriod() {
    // getDisplayRate reads the same value as milliseconds (1000 / period), so this is seconds:
    // 16.667 gives about 0.0167.
    return wsRenderer::get()->getDisplayPeriod() / 1000.0f;
}

float wsGraphicsDevice::getDisplayRate() {
    wsRenderer* renderer = wsRenderer::get();
    const float period = renderer ? renderer->getDisplayPeriod() : 0.0f;
    // With no renderer, or a period that is not positive, the rate falls back to 60.
    return period > 0.0f ? 1000.0f / period : 60.0f;
}

bool wsGraphicsDevice::projectToScreen(const elCamera& camera, const elVec3& point, float& x,
                                       float& y, const elViewport& viewport) {
    // Row 3 of the camera transform is the eye, row 2 the forward direction and row 1 up.
    const elVec3& eye = camera.transform.rows[3];
    const elVec3 target = eye + camera.transform.rows[2];
    const pfVector3 from{eye.x, eye.y, eye.z};
    const pfVector3 at{target.x, target.y, target.z};
    const pfVector3 up{camera.transform.rows[1].x, camera.transform.rows[1].y,
                       camera.transform.rows[1].z};
    pfMatrix view, projection, viewProjection;
    pfMatrixLookAtRH(&view, &from, &at, &up);
    if (camera.orthographic) {
        pfMatrixOrthoRH(&projection, 2.0f * camera.orthoHalfHeight * camera.aspect,
                        2.0f * camera.orthoHalfHeight, camera.nearDistance, camera.farDistance);
    } else {
        projection =
            wsPerspectiveRH(camera.fov, camera.aspect, camera.nearDistance, camera.farDistance);
    }
    pfMatrixMultiply(&viewProjection, &view, &projection);
    const pfVector3 p{point.x, point.y, point.z};
    pfVector4 clip;
    pfVec3Transform(&clip, &p, &viewProjection);
    // A point with w not positive is refused, and x and y are left untouched.
    if (clip.w <= 0.0f) return false;
    // Clip space maps to 0..1 with y flipped: x/w = 0.5 gives sx 0.75, which is x 960 across a
    // viewport from 0 to 1280.
    const float sx = (clip.x / clip.w + 1.0f) / 2.0f;
    const float sy = (1.0f - clip.y / clip.w) / 2.0f;
    x = static_cast<float>(viewport.x0) + sx * static_cast<float>(viewport.x1 - viewport.x0);
    y = static_cast<float>(viewport.y0) + sy * static_cast<float>(viewport.y1 - viewport.y0);
    // x and y are written even for points outside the viewport; the result only says whether the
    // point is inside.
    return sx >= 0.0f && sx <= 1.0f && sy >= 0.0f && sy <= 1.0f;
}

bool wsGraphicsDevice::unprojectFromScreen(const elCamera& camera, float x, float y,
                                           elVec3& nearPoint, elVec3& farPoint,
                                           const elViewport& viewport) {
    nearPoint.setZero();
    farPoint.setZero();
    const float cx = static_cast<float>(viewport.x1 - viewport.x0) / 2.0f;
    const float cy = static_cast<float>(viewport.y1 - viewport.y0) / 2.0f;
    // A viewport one pixel across has no half width to divide by: its centre line.
    const float u = cx != 0.0f ? (cx - x) / cx : 0.0f;
    const float v = cy != 0.0f ? (cy - y) / cy : 0.0f;
    // fov is in degrees; t, the tangent of half of it, scales the offsets at each distance.
    const float t = std::tan(camera.fov * kDegreesToRadians / 2.0f);
    elVec3* outputs[2] = {&nearPoint, &farPoint};
    const float distances[2] = {camera.nearDistance, camera.farDistance};
    for (int i = 0; i < 2; ++i) {
        const float d = distances[i];
        // The point lies d along the camera's local z, offset by the half-extents at that
        // distance, then is moved to world space by the camera transform.
        elVec3 p(t * d * camera.aspect * u, t * d * v, d);
        elMatrix34::transformPoint(p, camera.transform);
        *outputs[i] = p;
    }
    return true;
}

void wsGraphicsDevice::setClearColour(const elVec4& colour, int32_t mode) {
    // Mode 1 leaves the clear colour as it is; any other mode stores it packed as ARGB.
    if (mode != 1) clearColour_ = packColourARGB(colour);
}

bool wsGraphicsDevice::isWindowForeground() {
    wsWindow* window = wsWindow::get();
    return window && window->isForeground();
}

bool wsGraphicsDevice::modelExists(const elModelResource& model) {
    // The .p file is tried first; either file existing is enough.
    return fileExists("graphics/%s.p", model.getString()) ||
           fileExists("graphics/%s.bdae", model.getString());
}

bool wsGraphicsDevice::animationExists(const elAnimationResource& animation) {
    return fileExists("graphics/%s.anim.bdae", animation.getString());
}

bool wsGraphicsDevice::movieExists(const elTextureResource& texture) {
    return fileExists("raw:movies/%s.bik", texture.getString());
}

void wsGraphicsDevice::setupLevelRendering(const wsLevelRenderingOptions& options) {
    wsRenderCommand command;
    command.kind = wsRenderCommandKind::levelSetup;
    command.word1 = options.postProcessingParameter;
    // options.bytes[0] goes to word2, and options.bytes 1 to 5 go to the command's bytes 0 to 4.
    command.word2 = options.bytes[0];
    command.word3 = options.shadowMapCount;
    command.word4 = options.tyreTrackCount;
    for (int i = 0; i < 5; ++i) command.bytes[i] = options.bytes[i + 1];
    command.word5 = options.postProcessingWords[0];
    command.word6 = options.postProcessingWords[1];
    command.captures = options.captureRequests;
    // The loading render clears the primitive lists of the frames it builds and the renderer
    // draws them: the lists take their room again only once neither can reach them.
    const bool wasActive = isAsyncRendering();
    asyncRenderCallback* callback = suspendAsync();
    // The drain and re-reserve happen only when a wsDrawPrim is published; otherwise the command
    // is still posted with the loading render suspended.
    if (wsDrawPrim* primitives = wsDrawPrim::get()) {
        drainRenderer();
        primitives->reserveLists();
    }
    wsRenderer::get()->postCommand(command);
    if (wasActive) resumeAsync(callback);
}

void wsGraphicsDevice::releaseLevelRendering(uint8_t shaders, uint8_t shadows, uint8_t tyreTracks) {
    // Nothing a frame may point to goes, and no primitive list is freed, until the loading render
    // is stopped and the renderer holds no frame.
    const bool wasActive = isAsyncRendering();
    asyncRenderCallback* callback = suspendAsync();
    drainRenderer();
    purging_ = 1;
    // The lists are freed after the drain and before the levelRelease command is posted.
    if (wsDrawPrim* primitives = wsDrawPrim::get()) primitives->releaseLists();
    wsRenderCommand command;
    command.kind = wsRenderCommandKind::levelRelease;
    // Three flags are packed as bytes from low to high: shaders 1, shadows 2 and tyreTracks 3 give
    // 0x030201.
    command.word1 = uint32_t(shaders) | uint32_t(shadows) << 8 | uint32_t(tyreTracks) << 16;
    wsRenderer::get()->postCommand(command);
    tyreTrackInputs_.clear();
    for (wsDebugTextLists& lists : debugLists_) {
        lists.texts.clear();
        lists.worldTexts.clear();
        lists.panels.clear();
    }
    // Every layer's switches go off and its float goes back to 1, as in the constructor.
    for (int32_t layer = 0; layer < kLayers; ++layer) {
        for (uint8_t& on : layers_[layer].switches) on = 0;
        layerFloats_[layer] = 1.0f;
    }
    purging_ = 0;
    if (wasActive) resumeAsync(callback);
}
