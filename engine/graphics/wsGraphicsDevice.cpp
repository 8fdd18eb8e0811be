#include "engine/graphics/wsGraphicsDevice.h"

#include <new>

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/core/elClock.h"
#include "engine/core/elFileManager.h"
#include "engine/core/elFormat.h"
#include "engine/graphics/elViewportList.h"
#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsRenderCommand.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsWindow.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPVS.h"

namespace {

constexpr uint32_t kPathBytes = 256;

bool fileExists(const char* format, const char* name) {
    elFileManager* files = elFileManager::getInstance();
    if (!files) return false;
    char path[kPathBytes];
    formatString(path, kPathBytes, format, name);
    return files->fileExists(path);
}

}  // namespace

void wsGraphicsDevice::create() {
    if (!s_device) new (std::nothrow) wsGraphicsDevice();
}

wsGraphicsDevice::wsGraphicsDevice() {
    heldTextureSets_.reserve(1);
    s_device = this;
}

wsGraphicsDevice::~wsGraphicsDevice() {
    suspendAsync();
    async_.end();
    if (s_device == this) s_device = nullptr;
}

void wsGraphicsDevice::initGameSide() {
    elBlockPoolWarmList::warmAll();
    wsPVSCache::instance().reserve(kModelGroupSlots);
    wsModelCache::instance().reserve(kModelSlots);
    wsTextureSetCache::instance().reserve(kTextureSetSlots);
    wsAnimationCache::instance().reserve(kAnimationSlots);
}

uint32_t wsGraphicsDevice::present() {
    if (isAsyncRendering()) return 1;
    uint32_t start = getMicroseconds();
    uint32_t periods = beginFrame();
    ticks_ = periods ? periods : 1;
    uint32_t wait = getMicroseconds() - start;
    buildFrame(false);
    uint32_t built = getMicroseconds();
    // Game time of the frame without its wait for a packet; the next packet carries it.
    frameTime_ = static_cast<float>(built - wait - lastPresentTime_) / 1000.0f;
    lastPresentTime_ = built;
    submitFrame(false);
    return ticks_;
}

uint32_t wsGraphicsDevice::beginFrame() {
    wsRenderer* renderer = wsRenderer::get();
    // A stopped renderer frees nothing any more: the game runs on to its own end.
    renderer->waitForFreePacket(packetIndex_);
    current_ = &packets_[packetIndex_];
    return renderer->getPeriods(packetIndex_);
}

void wsGraphicsDevice::buildFrame(bool asynchronous) {
    current_->frameTime = frameTime_;
    current_->clearColour = clearColour_;
    current_->ticks = ticks_;
    current_->frameNumber = frameNumber_;
    current_->asynchronous = asynchronous ? 1 : 0;
}

void wsGraphicsDevice::submitFrame(bool skipped) {
    current_->skipped = skipped ? 1 : 0;
    wsRenderer::get()->handOver(packetIndex_, current_);
    packetIndex_ ^= 1;
    current_ = nullptr;
    ++frameNumber_;
}

uint32_t wsGraphicsDevice::buildAsyncFrame() {
    uint32_t periods = beginFrame();
    ticks_ = periods ? periods : 1;
    frameTime_ = 0.0f;
    buildFrame(true);
    submitFrame(false);
    return ticks_;
}

void wsGraphicsDevice::startAsyncRendering(elGraphicsDevice::asyncRenderCallback* callback) {
    if (isAsyncRendering()) return;
    beginFrame();
    submitFrame(true);
    // The renderer gets a first frame of the asynchronous viewports from this thread, so that
    // the thread starts on the next packet.
    beginFrame();
    buildFrame(true);
    submitFrame(false);
    resumeAsync(callback);
}

elGraphicsDevice::asyncRenderCallback* wsGraphicsDevice::suspendAsync() {
    if (!isAsyncRendering()) return nullptr;
    elGraphicsDevice::asyncRenderCallback* callback = async_.callback.load();
    if (async_.isRunning()) {
        async_.acknowledge.wait();
        async_.kick.set();
        async_.idle.wait();
    }
    async_.acknowledge.reset();
    async_.callback.store(nullptr);
    async_.active.store(0);
    return callback;
}

void wsGraphicsDevice::resumeAsync(elGraphicsDevice::asyncRenderCallback* callback) {
    if (isAsyncRendering() || !async_.isRunning()) return;
    async_.active.store(1);
    async_.callback.store(callback);
    async_.kick.set();
}

void wsGraphicsDevice::stopAsyncRendering() {
    suspendAsync();
    if (elViewportList* viewports = elViewportList::getInstance()) viewports->mergeDeferred();
}

void wsGraphicsDevice::pauseAsync() {
    const bool wasActive = isAsyncRendering();
    elGraphicsDevice::asyncRenderCallback* callback = suspendAsync();
    for (int packet = 0; packet < 2; ++packet) {
        beginFrame();
        submitFrame(true);
    }
    if (wasActive) resumeAsync(callback);
}

void wsGraphicsDevice::postCommand(wsRenderCommand& command) {
    const bool wasActive = isAsyncRendering();
    elGraphicsDevice::asyncRenderCallback* callback = suspendAsync();
    wsRenderer::get()->postCommand(command);
    if (wasActive) resumeAsync(callback);
}

void wsGraphicsDevice::shutdown() {
    suspendAsync();
    async_.end();
    pauseAsync();
    releaseHeldTextureSets();
    wsRenderCommand quit;
    quit.kind = wsRenderCommandKind::quit;
    wsRenderer::get()->postCommand(quit);
}

int32_t wsGraphicsDevice::getScreenCount() {
    return static_cast<int32_t>(wsRenderer::get()->getScreenCount());
}

bool wsGraphicsDevice::isNarrowScreen(int32_t screen) {
    float size[2];
    getScreenSize(size, screen);
    return size[0] / size[1] <= 1.5555556f;
}

float* wsGraphicsDevice::getScreenSize(float size[2], int32_t screen) {
    wsRenderer::ScreenSize pixels =
        screen < 0 ? wsRenderer::ScreenSize{}
                   : wsRenderer::get()->getScreenSize(static_cast<uint32_t>(screen));
    size[0] = static_cast<float>(pixels.width);
    size[1] = static_cast<float>(pixels.height);
    return size;
}

float wsGraphicsDevice::getDisplayPeriod() {
    return wsRenderer::get()->getDisplayPeriod() / 1000.0f;
}

void wsGraphicsDevice::setClearColour(const elVec4& colour, int32_t mode) {
    if (mode != 1) clearColour_ = packColourARGB(colour);
}

bool wsGraphicsDevice::isWindowForeground() {
    wsWindow* window = wsWindow::get();
    return window && window->isForeground();
}

bool wsGraphicsDevice::modelExists(const elModelResource& model) {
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
    command.word2 = options.bytes[0];
    command.word3 = options.shadowMapCount;
    command.word4 = options.tyreTrackCount;
    for (int i = 0; i < 5; ++i) command.bytes[i] = options.bytes[i + 1];
    command.word5 = options.postProcessingWords[0];
    command.word6 = options.postProcessingWords[1];
    postCommand(command);
}

void wsGraphicsDevice::releaseLevelRendering(uint8_t shaders, uint8_t shadows, uint8_t tyreTracks) {
    // The renderer must hold no frame before anything a frame may point to is let go.
    pauseAsync();
    wsRenderCommand command;
    command.kind = wsRenderCommandKind::levelRelease;
    command.word1 = uint32_t(shaders) | uint32_t(shadows) << 8 | uint32_t(tyreTracks) << 16;
    postCommand(command);
}
