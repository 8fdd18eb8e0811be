#include "engine/graphics/wsRenderer.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/core/elErrorText.h"
#include "engine/core/elGame.h"
#include "engine/graphics/wsWindow.h"
#include "engine/scene/wsDecalLists.h"
#include "engine/scene/wsEffectShaderSources.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsShadowManager.h"
#include "engine/scene/wsTyreTrackManager.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

// What the shader classes read from the effect managers, for as long as the renderer runs.
wsEffectShaderSources s_effectSources;

const char* gameTitle() {
    elGame* game = elGame::getInstance();
    return game ? game->getTitle() : "";
}

}  // namespace

void wsRenderer::create() {
    if (!get()) new (std::nothrow) wsRenderer();
}

wsRenderer::wsRenderer() {
    callbacks_.reserve(64);
    s_renderer.store(this);
}

wsRenderer::~wsRenderer() {
    drainTextureQueue();
    releaseDevice();
    for (int slot = 0; slot < 2; ++slot) {
        delete free_[slot];
        delete ready_[slot];
    }
    wsRenderer* self = this;
    s_renderer.compare_exchange_strong(self, nullptr);
}

bool wsRenderer::createFrameEvents() {
    claimStepThread();
    for (int slot = 0; slot < 2; ++slot) {
        ready_[slot] = new (std::nothrow) pfEvent(false, false);
        free_[slot] = new (std::nothrow) pfEvent(true, true);
        if (!ready_[slot] || !free_[slot]) return false;
    }
    return true;
}

bool wsRenderer::startup(const char* commandLine, pfShowCommand show) {
    if (!createFrameEvents()) {
        showErrorBox("CreateEvent() failed.");
        return false;
    }
    parseCommandLine(commandLine);
    layoutScreens();
    warmHeapForDevice();

    wsWindow::create();
    wsWindow* window = wsWindow::get();
    if (!window || !createGameWindow(*window, windowX, windowY, getWindowWidth(), getWindowHeight(),
                                     fullscreen, gameTitle(), show)) {
        if (lastError.empty()) lastError = "Unable to create the game window.";
        showErrorBox(lastError.c_str());
        return false;
    }

    // What the switches asked for, for a second try when the saved settings cannot be made.
    const std::vector<ScreenSize> switchScreens = screens;
    const uint32_t switchWidth = displayWidth, switchHeight = displayHeight;
    const bool switchFullscreen = fullscreen, switchFxaa = fxaa, switchHalfRate = halfRate;
    const int32_t switchAnisotropy = maxAnisotropy;
    const bool fromFile = loadSettings();

    bool created = createDevice();
    if (!created && fromFile) {
        // A saved size or mode this display cannot make would stop every start until the file
        // went: the game starts with the default settings instead, and the file stays until the
        // player saves new ones.
        std::fprintf(stderr,
                     "%s: the saved display settings could not be used (%s); starting with the "
                     "default display settings.\n",
                     gameTitle(), lastError.c_str());
        screens = switchScreens;
        displayWidth = switchWidth;
        displayHeight = switchHeight;
        fullscreen = switchFullscreen;
        fxaa = switchFxaa;
        halfRate = switchHalfRate;
        maxAnisotropy = switchAnisotropy;
        layoutScreens();
        setWindowFullscreen(*window, getWindowWidth(), getWindowHeight(), fullscreen);
        lastError.clear();
        created = createDevice();
    }
    if (!created) {
        destroyGameWindow(*window);
        showErrorBox(lastError.c_str());
        return false;
    }
    textureQueue.attach(device);

    wsShaderManager::create();
    wsShaderManager* shaders = wsShaderManager::get();
    if (!shaders || !shaders->createPrograms()) {
        drainTextureQueue();
        destroyGameWindow(*window);
        releaseDevice();
        showErrorBox("Failed to create basic vertex / pixel shaders");
        return false;
    }
    // Linked while the renderer waits for the game thread's first frame: the driver's first
    // compile, which readies its compiler, and the pairs the first frames draw with overlap the
    // game's own start instead of stalling its first frame.
    shaders->beginLinking();

    wsShadowManager::create();
    wsDecalLists::create();
    wsTyreTrackManager::create();
    wsPostFxManager::create();
    if (wsPostFxManager* postFx = wsPostFxManager::get()) {
        std::lock_guard<std::mutex> lock(displayLock);
        postFx->targetWidth = presentParameters.backBufferWidth;
        postFx->targetHeight = presentParameters.backBufferHeight;
    }
    wsShaderSources::set(&s_effectSources);

    debugTextLines = static_cast<int32_t>(screens[0].height) / 10 - 2;
    measureRefreshRate();
    pacer_.start();
    return true;
}

void wsRenderer::shutdown() {
    wsShaderSources::set(nullptr);
    wsPostFxManager::destroy();
    wsShaderManager::destroy();
    wsTyreTrackManager::destroy();
    wsDecalLists::destroy();
    wsShadowManager::destroy();
    releaseResourceCaches();
    ring.release();
    textureTable.clear();
    drainTextureQueue();
    releaseDevice();
    if (wsWindow* window = wsWindow::get()) destroyGameWindow(*window);
    for (int slot = 0; slot < 2; ++slot) {
        delete free_[slot];
        free_[slot] = nullptr;
        delete ready_[slot];
        ready_[slot] = nullptr;
    }
    quit_.store(0);
}

void wsRenderer::drainTextureQueue() {
    // What was given up goes now, while the device still exists; nothing is created any more.
    textureQueue.setSuspended(true);
    textureQueue.processTextureQueue();
    textureQueue.detach();
    textureQueue.setSuspended(false);
}

void wsRenderer::layoutScreens() {
    uint32_t width = getWindowWidth();
    screenOrigins.clear();
    int32_t y = 0;
    for (const ScreenSize& screen : screens) {
        int32_t x = (static_cast<int32_t>(width) - static_cast<int32_t>(screen.width)) / 2;
        screenOrigins.push_back(ScreenOrigin{x, y});
        y += static_cast<int32_t>(screen.height);
    }
}

uint32_t wsRenderer::getWindowWidth() const {
    uint32_t width = 0;
    for (const ScreenSize& screen : screens) width = std::max(width, screen.width);
    return width;
}

uint32_t wsRenderer::getWindowHeight() const {
    uint32_t height = 0;
    for (const ScreenSize& screen : screens) height += screen.height;
    return height;
}

wsRenderer::ScreenSize wsRenderer::getScreenSize(uint32_t index) const {
    if (index == 0 && !screens.empty()) return screens[0];
    if (index == 1 && screens.size() >= 2) return screens[1];
    return ScreenSize{};
}
