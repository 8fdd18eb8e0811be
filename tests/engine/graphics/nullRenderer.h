#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsShadowManager.h"
#include "engine/shaders/wsShaderManager.h"
#include "platform/graphics/pfNullBackend.h"
#include "platform/kernel/pfEvent.h"

// A clock whose time moves only when the renderer sleeps or a test advances it.
class ManualClock : public wsFrameClock {
public:
    uint32_t counter() override { return now.load(); }
    void sleep(uint32_t milliseconds) override {
        now.fetch_add(milliseconds * 1000000u);
        sleptMs.fetch_add(milliseconds);
    }
    void sleepUntil(uint32_t deadline) override {
        const uint32_t at = now.load();
        if (static_cast<int32_t>(deadline - at) > 0) now.store(deadline);
    }
    std::atomic<uint32_t> now{0};
    std::atomic<uint32_t> sleptMs{0};
};

// A renderer on the null device with no window, its frames not held to the display, its shader
// programs made, and the device's draws and clears recorded. adjust may change the adapter before
// the device exists.
struct NullRenderer {
    explicit NullRenderer(const char* commandLine = "",
                          const std::function<void(pfAdapterInfo&)>& adjust = {}) {
        renderer.backend = pfGraphicsBackend::null;
        renderer.d3d = pfCreateGraphics(pfGraphicsBackend::null);
        if (adjust) adjust(renderer.d3d->adapterInfo());
        renderer.createFrameEvents();
        renderer.parseCommandLine(commandLine);
        renderer.layoutScreens();
        created = renderer.createDevice();
        if (created) {
            renderer.measureRefreshRate();
            renderer.device->record().recording = true;
            renderer.textureQueue.attach(renderer.device);
            wsShaderManager::create();
            created = wsShaderManager::get()->createPrograms();
            wsPostFxManager::create();
            wsShadowManager::create();
        }
        renderer.pacer().setHolding(false);
    }
    // A level's post-processing targets go with the device they were made on.
    ~NullRenderer() {
        if (wsPostFxManager* postFx = wsPostFxManager::get()) postFx->release();
    }
    pfDevice& device() { return *renderer.device; }
    pfGraphicsControl& control() { return renderer.d3d->control(); }

    wsRenderer renderer;
    bool created = false;
};

// The window thread of a test: runs renderer steps until the renderer stops or the test ends
// (ending releases a step that waits for a packet). It has claimed the steps when the
// constructor returns, so the test thread's frames wait for it from the first.
class WindowThread {
public:
    explicit WindowThread(wsRenderer& renderer) : renderer_(renderer) {
        renderer_.watchProducer(&ended_);
        thread_ = std::thread([this] {
            renderer_.claimStepThread();
            claimed_.set();
            while (!leave_.load() && !renderer_.isStopped()) renderer_.renderFrame();
        });
        claimed_.wait();
    }
    ~WindowThread() { join(); }
    void join() {
        if (!thread_.joinable()) return;
        leave_.store(true);
        ended_.set();
        thread_.join();
        renderer_.watchProducer(nullptr);
    }

private:
    wsRenderer& renderer_;
    pfEvent ended_{true, false};
    pfEvent claimed_{true, false};
    std::atomic<bool> leave_{false};
    std::thread thread_;
};
