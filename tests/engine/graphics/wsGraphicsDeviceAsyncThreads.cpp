// The asynchronous loading render: a second frame producer the game thread hands over to and
// takes back from, on the null device with a window thread drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/elViewportList.h"
#include "engine/graphics/wsDrawPrim.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/wsPostFxManager.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/watchdog.h"

namespace {

// Records what the loading screen's animation would see.
struct CountingCallback : elGraphicsDevice::asyncRenderCallback {
    explicit CountingCallback(wsGraphicsDevice& device) : device(device) {}
    void render(uint32_t frames, float period) override {
        if (calls.fetch_add(1) == 0) frameNumberAtFirst = device.getFrameNumber();
        lastFrames = frames;
        lastPeriod = period;
    }
    wsGraphicsDevice& device;
    std::atomic<int> calls{0};
    std::atomic<uint32_t> frameNumberAtFirst{0};
    std::atomic<uint32_t> lastFrames{0};
    std::atomic<float> lastPeriod{0};
};

struct Viewports : elViewportList {
    void add(elViewport*) override {}
    void remove(elViewport*) override {}
    elViewport* mainViewport() override { return nullptr; }
    void mergeDeferred() override { ++merges; }
    int merges = 0;
};

void waitFor(const std::function<bool()>& done) {
    while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct AsyncRender : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(null.created);
        ASSERT_TRUE(device.startAsyncThread());
    }

    Watchdog dog{60};
    NullRenderer null;
    wsGraphicsDevice device;
    WindowThread window{null.renderer};
};

}  // namespace

TEST_F(AsyncRender, TwoPacketsFromTheGameThreadThenTheThreadBuildsUntilStoppedAndIdle) {
    // The stand-in takes the list's place: a list an earlier test made goes first, or it would
    // be lost.
    delete elViewportList::getInstance();
    Viewports viewports;
    CountingCallback callback(device);
    device.present();
    const uint32_t before = device.getFrameNumber();
    device.startAsyncRendering(&callback);
    EXPECT_TRUE(device.isAsyncRendering());
    waitFor([&] { return callback.calls.load() >= 5; });
    EXPECT_EQ(callback.frameNumberAtFirst.load(), before + 2)
        << "one skipped and one built packet before the thread takes over";
    EXPECT_FLOAT_EQ(callback.lastPeriod.load(), device.getDisplayPeriod());
    EXPECT_GE(callback.lastFrames.load(), 1u);
    EXPECT_EQ(device.present(), 1u) << "the game thread's present touches nothing";

    device.startAsyncRendering(&callback);  // running already: nothing
    device.stopAsyncRendering();
    EXPECT_FALSE(device.isAsyncRendering());
    EXPECT_EQ(viewports.merges, 1);
    const uint32_t frames = device.getFrameNumber();
    const int calls = callback.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(device.getFrameNumber(), frames) << "no frame is built after the stop";
    EXPECT_EQ(callback.calls.load(), calls);
    device.present();
    EXPECT_EQ(device.getFrameNumber(), frames + 1) << "the game thread builds again";
    device.stopAsyncRendering();
    EXPECT_EQ(viewports.merges, 2) << "a stop while stopped still merges";
    device.shutdown();
}

TEST_F(AsyncRender, PausesCommandsAndRestartsKeepOneProducerAtATime) {
    CountingCallback callback(device);
    for (int cycle = 0; cycle < 30; ++cycle) {
        device.startAsyncRendering(&callback);
        if (cycle % 3 == 0) device.pauseAsync();
        if (cycle % 3 == 1) device.setupLevelRendering(wsLevelRenderingOptions{});
        if (cycle % 3 == 2) device.releaseLevelRendering(1, 1, 1);
        EXPECT_TRUE(device.isAsyncRendering()) << "carried on after cycle " << cycle;
        if (cycle % 2) std::this_thread::sleep_for(std::chrono::microseconds(500));
        device.stopAsyncRendering();
        device.present();
    }
    device.shutdown();
    window.join();
    EXPECT_TRUE(null.renderer.isStopped());
}

// A level load as the loading screen runs it, with debug primitives recorded and drawn: the
// loading screen's entry releases level rendering, the loading render starts on the loading
// viewport (which draws primitives), the back end sets level rendering up while it runs, and the
// game thread takes the frames back. Level set-up reserves the primitive lists and release frees
// them; neither may happen while the loading render clears them or the window thread draws them.
// Every other load also releases level rendering again while the loading render runs.
TEST_F(AsyncRender, LevelLoadsChangeThePrimitiveListsOnlyWhileNoOtherThreadReachesThem) {
    // The level's post-processing targets and colour lookup, most of what a set-up costs, have
    // nothing to do with the primitive lists: left out, so that each load stays cheap.
    wsPostFxManager::destroy();
    wsDrawPrim primitives;
    CountingCallback callback(device);
    elSSP<elViewport> loading(new elViewport(elInstance("async"), 1, 4, 0, 0));
    loading->flags |= elViewportFlag::asynchronous | elViewportFlag::debugPrimitives;
    wsLevelRenderingOptions options;
    options.shadowMapCount = 1;
    for (int load = 0; load < 200; ++load) {
        device.releaseLevelRendering(1, 1, 1);
        primitives.drawLine(elVec3(0, 0, 0), elVec3(1, 1, 1));
        primitives.drawLine2d(elVec2(0, 0), elVec2(8, 8));
        device.startAsyncRendering(&callback);
        device.setupLevelRendering(options);
        if (load % 2 == 0) device.releaseLevelRendering(1, 1, 1);
        EXPECT_TRUE(device.isAsyncRendering()) << "the loading render carries on, load " << load;
        device.stopAsyncRendering();
        primitives.drawLine(elVec3(0, 0, 0), elVec3(1, 1, 1));
        device.present();
    }
    device.shutdown();
    window.join();
    EXPECT_GE(primitives.buffer(0).lines.capacity(), 32u) << "the last set-up's room";
}

TEST_F(AsyncRender, ShutdownWhileRenderingEndsTheThread) {
    CountingCallback callback(device);
    device.startAsyncRendering(&callback);
    waitFor([&] { return callback.calls.load() >= 2; });
    device.shutdown();
    EXPECT_FALSE(device.isAsyncRendering());
    window.join();
}

TEST_F(AsyncRender, ARendererThatStopsEndsTheThreadAndAStopDoesNotWaitForever) {
    CountingCallback callback(device);
    device.startAsyncRendering(&callback);
    waitFor([&] { return callback.calls.load() >= 2; });
    null.renderer.stop();
    window.join();
    device.stopAsyncRendering();
    EXPECT_FALSE(device.isAsyncRendering());
}
