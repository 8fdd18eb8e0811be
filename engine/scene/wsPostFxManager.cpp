/*
 * Owns the post-processing render targets and the state the layer effect chain reads from them.
 * init fills each slot's size and format from the shape table, creates the textures, the capture
 * targets and the tone-mapping targets, and loads the helper models and textures. onLostDevice
 * frees only the device textures and flare queries and keeps every size and format, so
 * onResetDevice can rebuild the same set; release also clears those descriptions. copySceneColour
 * and copyToCaptureTarget copy the current colour surface into these targets. Flare query records
 * are deleted only in processReleaseQueue or the destructor; queueRelease just adds them to a list
 * guarded by a mutex.
 */
#include "engine/scene/wsPostFxManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/core/elFileManager.h"
#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"

namespace {

const elBlockPoolWarmEntry kWarm{22, &wsFlareQueryRecord::warm};

// Each target's size as a right shift of the frame size (or a fixed size), and its format.
enum class Role { argb, depth, intensity };
struct TargetShape {
    uint32_t shift;
    uint32_t fixedWidth;
    uint32_t fixedHeight;
    Role role;
    bool optional;
};
// Example at 1280x720: a shift of 1 gives 640x360, a shift of 2 gives 320x180, and entries 16 and
// 17 are fixed at 320x180. Entries marked optional get no texture unless init is asked for the
// optional targets.
constexpr TargetShape kShapes[wsPostFxManager::kTargets] = {
    {0, 0, 0, Role::argb, false},      {1, 0, 0, Role::argb, false},
    {0, 0, 0, Role::argb, false},      {0, 0, 0, Role::depth, false},
    {0, 0, 0, Role::depth, false},     {0, 0, 0, Role::depth, false},
    {0, 0, 0, Role::intensity, false}, {0, 0, 0, Role::argb, false},
    {2, 0, 0, Role::argb, false},      {0, 0, 0, Role::intensity, true},
    {1, 0, 0, Role::intensity, true},  {2, 0, 0, Role::intensity, true},
    {3, 0, 0, Role::intensity, true},  {0, 0, 0, Role::argb, true},
    {1, 0, 0, Role::argb, true},       {2, 0, 0, Role::argb, true},
    {0, 320, 180, Role::argb, false},  {0, 320, 180, Role::argb, false},
    {1, 0, 0, Role::argb, false},      {1, 0, 0, Role::argb, false},
};
constexpr uint32_t kLuminanceLargest = 512;
constexpr uint32_t kAdaptedSize = 8;

// Returns null for a zero size, a missing device or a failed creation; the texture has one mip
// level and is a render target in the default pool.
pfTexture* makeTarget(uint32_t width, uint32_t height, pfFormat format) {
    wsRenderer* renderer = wsRenderer::get();
    pfTexture* texture = nullptr;
    if (!renderer || !renderer->device || width == 0 || height == 0) return nullptr;
    if (pfFailed(renderer->device->createTexture(width, height, 1, pfUsage::renderTarget, format,
                                                 pfPool::defaultPool, &texture)))
        return nullptr;
    return texture;
}

// A null rectangle means the whole surface, and stretchRect scales between different sizes without
// filtering.
void copyInto(pfSurface* source, const pfRect* sourceRect, pfTexture* texture,
              const pfRect* destinationRect) {
    wsRenderer* renderer = wsRenderer::get();
    if (!source || !texture || !renderer || !renderer->device) return;
    pfSurface* destination = nullptr;
    if (pfFailed(texture->getSurfaceLevel(0, &destination))) return;
    renderer->device->stretchRect(source, sourceRect, destination, destinationRect,
                                  pfTextureFilter::none);
    destination->release();
}

}  // namespace

// Allocates without throwing, so s_manager can stay null; a second call keeps the manager that
// already exists.
void wsPostFxManager::create() {
    if (!s_manager) s_manager = new (std::nothrow) wsPostFxManager();
}

void wsPostFxManager::destroy() {
    delete s_manager;
    s_manager = nullptr;
}

wsPostFxManager::wsPostFxManager() {
    // -1 marks a capture slot that has no entry in captures_.
    std::fill(std::begin(captureMap_), std::end(captureMap_), -1);
}

// Pending releases are handled first, so records in the queue are deleted through it before the
// remaining records are freed.
wsPostFxManager::~wsPostFxManager() {
    processReleaseQueue();
    release();
    for (wsFlareQueryRecord* record : queryRecords_) {
        for (pfQuery*& query : record->query) pfSafeRelease(query);
        delete record;
    }
    queryRecords_.clear();
}

void wsPostFxManager::describeTargets(bool optional) {
    const wsRenderer* renderer = wsRenderer::get();
    for (uint32_t i = 0; i < kTargets; ++i) {
        const TargetShape& shape = kShapes[i];
        Target& t = targets_[i];
        // For example, shift 2 on a 1280x720 frame gives 320x180; a fixed size ignores the frame
        // size.
        t.width = shape.fixedWidth ? shape.fixedWidth : targetWidth >> shape.shift;
        t.height = shape.fixedHeight ? shape.fixedHeight : targetHeight >> shape.shift;
        switch (shape.role) {
            case Role::argb: t.format = renderer ? renderer->argbFormat : pfFormat::unknown; break;
            case Role::depth:
                t.format = renderer && renderer->depthTargetWanted ? renderer->depthTargetFormat
                                                                   : pfFormat::unknown;
                break;
            case Role::intensity:
                t.format = renderer ? renderer->intensityFormat : pfFormat::unknown;
                break;
        }
        // An unknown format makes createTarget skip the slot, so that slot never gets a texture.
        if (shape.optional && !optional) t.format = pfFormat::unknown;
    }
}

bool wsPostFxManager::createTarget(Target& target) {
    // A slot without a format counts as success, so onResetDevice does not stop at the slots it
    // deliberately skips.
    if (target.format == pfFormat::unknown) return true;
    target.texture = makeTarget(target.width, target.height, target.format);
    return target.texture != nullptr;
}

void wsPostFxManager::init(uint32_t width, uint32_t height, uint32_t kind, bool optional,
                           uint8_t flagByte, const wsCaptureRequest* captures,
                           uint32_t captureCount) {
    targetWidth = width;
    targetHeight = height;
    setupKind_ = kind;
    describeTargets(optional);
    // Creation results are ignored here, so a failed slot simply stays null.
    for (Target& t : targets_) createTarget(t);
    const wsRenderer* renderer = wsRenderer::get();
    for (uint32_t i = 0; captures && i < captureCount; ++i) {
        const wsCaptureRequest& request = captures[i];
        // Out-of-range indices are skipped. A repeated index points the map at the newer entry,
        // and the older entry stays in captures_ unused. A failed texture is stored as null, and
        // getCaptureTarget then returns null.
        if (request.index < 0 || request.index >= static_cast<int32_t>(kCaptureSlots)) continue;
        captureMap_[request.index] = static_cast<int32_t>(captures_.size());
        captures_.push_back({makeTarget(request.width, request.height,
                                        renderer ? renderer->argbFormat : pfFormat::unknown),
                             request.width, request.height});
    }
    createToneTargets();
    flagByte_ = flagByte;
    sphere_ = wsModelHandle(elModelResource("misc/sphere/sphere"), false);
    halfSphere_ = wsModelHandle(elModelResource("misc/halfsphere/halfsphere"), false);
    postEffectTexture_.load("graphics/misc/postfx/batchTextures.brres");
    scanlineTexture_.load("graphics/misc/scanlines/batchTextures.brres");
    constexpr const char* kWarpPack = "graphics/misc/nitrowarp/batchTextures.brres";
    elFileManager* files = elFileManager::getInstance();
    // The warp texture is loaded only when its pack exists, so it can stay empty.
    if (files != nullptr && files->fileExists(kWarpPack)) warpTexture_.load(kWarpPack);
    levelSetUp_ = true;
}

void wsPostFxManager::releaseTargetTextures() {
    for (Target& t : targets_) pfSafeRelease(t.texture);
    for (Capture& c : captures_) pfSafeRelease(c.texture);
}

void wsPostFxManager::releaseToneTargets() {
    pfSafeRelease(colourLookup_);
    for (pfTexture*& level : luminance_) pfSafeRelease(level);
    pfSafeRelease(adaptedLuminance_);
}

void wsPostFxManager::release() {
    sphere_.release();
    halfSphere_.release();
    postEffectTexture_.release();
    scanlineTexture_.release();
    warpTexture_.release();
    releaseTargetTextures();
    // Clearing the descriptions means a later onResetDevice creates nothing until init runs again.
    for (Target& t : targets_) t = Target{};
    captures_.clear();
    std::fill(std::begin(captureMap_), std::end(captureMap_), -1);
    releaseToneTargets();
    setupKind_ = 0;
    levelSetUp_ = false;
}

// Sizes, formats and capture entries are kept so that onResetDevice can rebuild the same textures;
// the issued counts are cleared together with the queries.
void wsPostFxManager::onLostDevice() {
    releaseTargetTextures();
    releaseToneTargets();
    for (wsFlareQueryRecord* record : queryRecords_) {
        for (pfQuery*& query : record->query) pfSafeRelease(query);
        record->issued[0] = record->issued[1] = 0;
    }
}

bool wsPostFxManager::onResetDevice() {
    for (Target& t : targets_) {
        // Stops at the first failure, so later slots and captures stay null.
        if (!createTarget(t)) return false;
    }
    const wsRenderer* renderer = wsRenderer::get();
    for (Capture& c : captures_) {
        c.texture =
            makeTarget(c.width, c.height, renderer ? renderer->argbFormat : pfFormat::unknown);
        if (!c.texture) return false;
    }
    // Outside a level there are no tone-mapping targets to make again.
    return !levelSetUp_ || createToneTargets();
}

bool wsPostFxManager::createToneTargets() {
    const wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device) return false;
    uint32_t size = kLuminanceLargest;
    // Level sizes are 512, 256, 128 and so on, one for each entry in luminance_.
    for (pfTexture*& level : luminance_) {
        level = makeTarget(size, size, renderer->argbFormat);
        if (!level) return false;
        size /= 2;
    }
    adaptedLuminance_ = makeTarget(kAdaptedSize, kAdaptedSize, renderer->argbFormat);
    if (!adaptedLuminance_) return false;
    // The lookup texture is dynamic because buildColourLookup locks it and writes it from the CPU;
    // it starts out filled with the default grading.
    if (pfFailed(renderer->device->createTexture(kLookupSize, kLookupSize, 1, pfUsage::dynamic,
                                                 pfFormat::x8r8g8b8, pfPool::defaultPool,
                                                 &colourLookup_))) {
        colourLookup_ = nullptr;
        return false;
    }
    buildColourLookup(wsColourGrading());
    return true;
}

void wsPostFxManager::buildColourLookup(const wsColourGrading& grading) {
    if (!colourLookup_) return;
    pfLockedRect locked;
    if (pfFailed(colourLookup_->lockRect(0, locked, nullptr, 0))) return;
    // The pitch is passed so that rows are written at the texture's real stride.
    wsFillColourLookup(grading, static_cast<uint8_t*>(locked.bits), locked.pitch);
    colourLookup_->unlockRect(0);
}

// Both paths return a surface with a reference that the caller must release.
pfSurface* wsPostFxManager::currentColourSurface() const {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || !renderer->device) return nullptr;
    pfSurface* surface = nullptr;
    if (renderer->offscreenRendering) {
        surface = renderer->colourTargetSurfaces[renderer->currentColourTarget];
        if (surface) surface->addRef();
        return surface;
    }
    if (pfFailed(renderer->device->getRenderTarget(0, &surface))) return nullptr;
    return surface;
}

// Copies the scene into target 0, then target 0 into 1 and 1 into 2, so each copy reads the one
// made just before it.
void wsPostFxManager::copySceneColour() {
    pfSurface* scene = currentColourSurface();
    if (!scene) return;
    copyInto(scene, nullptr, targets_[0].texture, nullptr);
    scene->release();
    for (uint32_t i = 1; i <= 2; ++i) {
        pfSurface* previous = nullptr;
        if (!targets_[i - 1].texture ||
            pfFailed(targets_[i - 1].texture->getSurfaceLevel(0, &previous)))
            continue;
        copyInto(previous, nullptr, targets_[i].texture, nullptr);
        previous->release();
    }
}

void wsPostFxManager::copyToCaptureTarget(int32_t index) {
    pfTexture* capture = getCaptureTarget(index);
    if (!capture) return;
    const Capture& c = captures_[captureMap_[index]];
    pfSurface* scene = currentColourSurface();
    if (!scene) return;
    // Takes the top-left width×height of the scene and stretches it over the whole capture
    // texture.
    const pfRect rect{0, 0, static_cast<int32_t>(c.width), static_cast<int32_t>(c.height)};
    copyInto(scene, &rect, capture, nullptr);
    scene->release();
}

pfTexture* wsPostFxManager::getCaptureTarget(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(kCaptureSlots)) return nullptr;
    const int32_t at = captureMap_[index];
    if (at < 0 || at >= static_cast<int32_t>(captures_.size())) return nullptr;
    return captures_[at].texture;
}

// A positive amount fades toward white and a negative one toward black, with alpha |amount|; for
// example, -0.25 gives black at alpha 0.25. An amount of zero draws nothing.
void wsPostFxManager::drawViewportFade(const wsViewportRenderData& view, float amount) {
    wsRenderer* renderer = wsRenderer::get();
    if (amount == 0.0f || !renderer) return;
    const float grey = amount > 0.0f ? 1.0f : 0.0f;
    const uint32_t colour = packColourARGB(elVec4(grey, grey, grey, std::fabs(amount)));
    wsDynamicGeometry geometry;
    renderer->ring.alloc(geometry, 4, kVertexDeclarationImmediate, 6);
    if (!geometry.valid) return;
    const float x0 = view.left, y0 = view.top;
    const float x1 = view.left + view.width, y1 = view.top + view.height;
    auto* v = static_cast<wsImmediateVertex*>(geometry.vertices);
    v[0] = {x0, y0, 0.0f, 0.0f, 0.0f, colour};
    v[1] = {x1, y0, 0.0f, 1.0f, 0.0f, colour};
    v[2] = {x1, y1, 0.0f, 1.0f, 1.0f, colour};
    v[3] = {x0, y1, 0.0f, 0.0f, 1.0f, colour};
    const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) geometry.indices[i] = geometry.firstVertex + order[i];
    renderer->ring.unlock();
    renderer->ring.draw(*renderer, renderer->blankTexture, pfPrimitiveType::triangleList, geometry,
                        geometry.firstIndex, 2);
    renderer->countDraw(wsRenderer::kDrawPostFx, 2);
}

wsFlareQueryRecord* wsPostFxManager::createQueryRecord() {
    auto* record = new (std::nothrow) wsFlareQueryRecord();
    // The record stays in queryRecords_ until processReleaseQueue or the destructor deletes it.
    if (record) queryRecords_.push_back(record);
    return record;
}

void wsPostFxManager::queueRelease(wsFlareQueryRecord* record) {
    if (!record) return;
    std::lock_guard<std::mutex> lock(releaseLock_);
    releaseQueue_.push_back(record);
}

// The queue is swapped out under the lock, so deletion runs without holding it. A record that is
// queued twice is deleted once, because the second lookup finds nothing.
void wsPostFxManager::processReleaseQueue() {
    {
        std::lock_guard<std::mutex> lock(releaseLock_);
        releaseWork_.swap(releaseQueue_);
        releaseQueue_.clear();
    }
    for (wsFlareQueryRecord* record : releaseWork_) {
        auto found = std::find(queryRecords_.begin(), queryRecords_.end(), record);
        if (found == queryRecords_.end()) continue;
        for (pfQuery*& query : record->query) pfSafeRelease(query);
        queryRecords_.erase(found);
        delete record;
    }
    releaseWork_.clear();
}
