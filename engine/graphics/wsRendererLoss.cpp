// Device loss: the callback registry, the lost and reset sequences, display changes and the
// fullscreen toggle.
#include <algorithm>
#include <mutex>

#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/graphics/wsRenderCommand.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsWindow.h"
#include "engine/scene/wsPostFxManager.h"

// Registration takes no ownership and does not check for duplicates: a pointer added twice is
// called twice per event, and one remove drops only its first copy.
void wsRenderer::addLostDeviceCallback(wsLostDeviceCallback* callback) {
    std::lock_guard<pfRecursiveLock> lock(callbackLock_);
    callbacks_.push_back(callback);
}

void wsRenderer::removeLostDeviceCallback(wsLostDeviceCallback* callback) {
    std::lock_guard<pfRecursiveLock> lock(callbackLock_);
    auto found = std::find(callbacks_.begin(), callbacks_.end(), callback);
    if (found != callbacks_.end()) callbacks_.erase(found);
}

// Callbacks run in registration order, then the post-processing manager, then the renderer's own
// queries, targets and ring. The lock is recursive because onResetDevice calls this while it
// already holds it.
void wsRenderer::onLostDevice() {
    std::lock_guard<pfRecursiveLock> lock(callbackLock_);
    for (wsLostDeviceCallback* callback : callbacks_) callback->onLostDevice();
    // The post-processing targets go after the registered objects and come back before them.
    if (wsPostFxManager* postFx = wsPostFxManager::get()) postFx->onLostDevice();
    releaseTimingQueries();
    releaseTargets();
    ring.release();
    deviceLost = true;
}

// Rebuilds in the reverse order of onLostDevice: the post-processing manager (a missing one counts
// as success), then each callback in registration order, then queries, targets and ring. The first
// failure stops the chain, and the target creations short-circuit, so a failed colour target
// leaves depth, normal and ring untried.
bool wsRenderer::onResetDevice() {
    std::lock_guard<pfRecursiveLock> lock(callbackLock_);
    wsPostFxManager* postFx = wsPostFxManager::get();
    bool made = !postFx || postFx->onResetDevice();
    for (wsLostDeviceCallback* callback : callbacks_) {
        if (!made) break;
        if (!callback->onResetDevice()) {
            made = false;
            break;
        }
    }
    if (made) {
        createTimingQueries();
        made = createColourTargets() && createDepthTarget() && createNormalTarget() && createRing();
    }
    if (!made) {
        // Let go of what was made again, so that the device can still be reset: a reset fails
        // while any object of the default pool is alive.
        onLostDevice();
        return false;
    }
    deviceLost = false;
    return true;
}

// The parameters are stored before the reset is tried, so presentParameters holds the requested
// values even when it fails; the two callers below put the previous ones back themselves.
pfResult wsRenderer::resetDevice(const pfPresentParameters& parameters) {
    {
        std::lock_guard<std::mutex> lock(displayLock);
        presentParameters = parameters;
    }
    pfResult result = device->reset(parameters);
    // Every device state is back to its default.
    if (!pfFailed(result)) resetStateCache();
    return result;
}

bool wsRenderer::applyDisplaySettings(const wsRenderCommand& command) {
    // Only a single screen can be reconfigured. The command carries size, refresh rate and sample
    // count in its words, and the fullscreen and FXAA switches in its first two bytes.
    if (screens.size() > 1) return false;
    uint32_t width = command.word1;
    uint32_t height = command.word2;
    uint32_t refreshRate = command.word3;
    uint32_t multiSample = command.word4;
    bool toFullscreen = command.bytes[0] != 0;
    bool toFxaa = command.bytes[1] != 0;
    // When only the FXAA switch differs, the device is not reset at all.
    if (width == displayWidth && height == displayHeight && refreshRate == displayRefreshRate &&
        multiSample == displayMultiSample && toFullscreen == fullscreen) {
        fxaa = toFxaa;
        return true;
    }

    onLostDevice();
    wsWindow* window = wsWindow::get();
    // The windowed position is saved only on a change from windowed to fullscreen.
    if (window && !fullscreen && toFullscreen) rememberWindowedPosition(*window);

    pfPresentParameters previous = presentParameters;
    pfPresentParameters next = previous;
    next.backBufferWidth = width;
    next.backBufferHeight = height;
    // Sample counts from 2 to 16 pass through and anything else becomes 0: 4 stays 4, while 1 or
    // 32 gives 0. displayMultiSample keeps the raw value, so a repeated request for 1 matches and
    // skips the reset.
    next.multiSampleType = multiSample >= 2 && multiSample <= 16 ? multiSample : 0;
    next.multiSampleQuality = 0;
    next.windowed = !toFullscreen;
    next.fullScreenRefreshRateInHz = toFullscreen ? refreshRate : 0;
    next.flags = pfPresentFlag::discardDepthStencil;
    if (pfFailed(resetDevice(next))) {
        // The device stays lost; the next renderer step resets it with these.
        std::lock_guard<std::mutex> lock(displayLock);
        presentParameters = previous;
        return false;
    }
    // On this path onResetDevice has already released everything and left deviceLost set; the
    // device goes back to the previous parameters and the display fields stay unchanged.
    if (!onResetDevice()) {
        resetDevice(previous);
        return false;
    }

    if (window) setWindowFullscreen(*window, width, height, toFullscreen);
    displayWidth = width;
    displayHeight = height;
    displayRefreshRate = refreshRate;
    displayMultiSample = multiSample;
    fullscreen = toFullscreen;
    screens[0] = ScreenSize{width, height};
    fxaa = toFxaa;
    measureRefreshRate();
    return true;
}

bool wsRenderer::toggleFullscreen() {
    if (screens.size() > 1) return false;
    onLostDevice();
    wsWindow* window = wsWindow::get();
    if (window && !fullscreen) rememberWindowedPosition(*window);

    pfPresentParameters previous = presentParameters;
    uint32_t refreshRate = 0;
    // Going fullscreen keeps the current rate if the mode list offers it at the current size, else
    // takes the highest rate listed for that size: with 60, 120 and 144 Hz listed, 60 stays 60 and
    // 75 becomes 144. No matching mode, or going windowed, leaves 0.
    if (previous.windowed) {
        bool current = false;
        for (const DisplayMode& mode : displayModes) {
            if (mode.width != displayWidth || mode.height != displayHeight) continue;
            if (mode.refreshRate == displayRefreshRate) current = true;
            refreshRate = std::max(refreshRate, mode.refreshRate);
        }
        if (current) refreshRate = displayRefreshRate;
    }

    pfPresentParameters next = previous;
    // Taking the current fullscreen value flips the mode.
    next.windowed = fullscreen;
    next.fullScreenRefreshRateInHz = refreshRate;
    next.flags = pfPresentFlag::discardDepthStencil;
    if (pfFailed(resetDevice(next))) {
        // The device stays lost; the next renderer step resets it with these.
        std::lock_guard<std::mutex> lock(displayLock);
        presentParameters = previous;
        return false;
    }
    if (!onResetDevice()) {
        resetDevice(previous);
        return false;
    }

    if (window) setWindowFullscreen(*window, displayWidth, displayHeight, !fullscreen);
    fullscreen = !fullscreen;
    // The rate changes only on entering fullscreen; leaving keeps the last fullscreen rate.
    if (fullscreen) displayRefreshRate = refreshRate;
    measureRefreshRate();
    return true;
}
