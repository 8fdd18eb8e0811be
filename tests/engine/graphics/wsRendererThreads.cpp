// The frame hand-off between a game thread (the test's own) and a window thread, on the null
// device.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/graphics/wsRenderCommand.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsWindow.h"
#include "platform/kernel/pfThread.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/watchdog.h"
#include "tools/elDdsWriter.h"

namespace {

// Frame n clears to colour n.
elVec4 colourOf(uint32_t n) {
    return elVec4(static_cast<float>(n >> 16 & 0xFF) / 255.99f * 1.0001f,
                  static_cast<float>(n >> 8 & 0xFF) / 255.99f * 1.0001f,
                  static_cast<float>(n & 0xFF) / 255.99f * 1.0001f, 1.0f);
}

std::vector<uint32_t> drawnFrames(pfDevice& device) {
    std::vector<uint32_t> frames;
    for (const pfClearRecord& clear : device.record().clears)
        frames.push_back(clear.colour & 0xFFFFFF);
    return frames;
}

wsRenderCommand commandOf(uint32_t kind) {
    wsRenderCommand command;
    command.kind = kind;
    return command;
}

}  // namespace

TEST(wsRendererHandOff, EverySubmittedPacketIsDrawnOrSkippedOnceAndInOrder) {
    Watchdog dog(60);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    WindowThread window(null.renderer);
    std::mt19937 random(7);

    std::vector<uint32_t> expected;
    uint32_t submitted = 0;
    for (uint32_t n = 1; n <= 400; ++n) {
        device.setClearColour(colourOf(n), 0);
        EXPECT_GE(device.present(), 1u);
        expected.push_back(n);
        ++submitted;
        if (random() % 10 == 0) {
            device.pauseAsync();  // two packets that are only given back
            submitted += 2;
        }
        if (random() % 7 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }
    EXPECT_EQ(device.getFrameNumber(), submitted);
    device.shutdown();
    window.join();
    EXPECT_TRUE(null.renderer.isStopped());
    EXPECT_EQ(drawnFrames(null.device()), expected);
    EXPECT_EQ(null.renderer.framesPresented, 400u);
    EXPECT_EQ(null.renderer.getPacketIndex(), device.getPacketIndex())
        << "the quit command rode on the slot without moving it";
}

TEST(wsRendererHandOff, CommandsRunBetweenFramesWithBothPacketsFree) {
    Watchdog dog(60);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    WindowThread window(null.renderer);

    uint32_t drawnBefore = 0;
    for (uint32_t n = 1; n <= 120; ++n) {
        device.setClearColour(colourOf(n), 0);
        device.present();
        if (n % 3 == 0) {
            wsRenderCommand halfRate = commandOf(wsRenderCommandKind::postEffectSettings);
            halfRate.word2 = n % 2;
            halfRate.word3 = 0xFFFFFFFF;  // the device's maximum
            EXPECT_TRUE(null.renderer.postCommand(halfRate));
            // Every frame handed over before the command was drawn before it ran.
            drawnBefore = static_cast<uint32_t>(null.device().record().clears.size());
            EXPECT_EQ(drawnBefore, n);
            EXPECT_EQ(null.renderer.halfRate, n % 2 == 1);
            EXPECT_EQ(null.renderer.maxAnisotropy, 16);
        }
    }
    wsRenderCommand unknown = commandOf(17);
    EXPECT_FALSE(null.renderer.postCommand(unknown));
    device.shutdown();
    window.join();
    std::vector<uint32_t> expected;
    for (uint32_t n = 1; n <= 120; ++n) expected.push_back(n);
    EXPECT_EQ(drawnFrames(null.device()), expected);
}

TEST(wsRendererHandOff, LevelReleaseReturnsWithTheRendererHoldingNoFrame) {
    Watchdog dog(60);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    WindowThread window(null.renderer);

    wsLevelRenderingOptions options;
    options.bytes[0] = 1;
    options.bytes[5] = 1;
    device.setupLevelRendering(options);
    EXPECT_TRUE(null.renderer.levelActive);
    EXPECT_TRUE(null.renderer.depthNormalPass);
    for (uint32_t n = 1; n <= 5; ++n) device.present();
    device.releaseLevelRendering(1, 1, 1);
    // A drawn frame starts with one clear of its target and depth (the level's depth pass clears
    // its own targets apart).
    size_t frameClears = 0;
    for (const pfClearRecord& clear : null.device().record().clears) {
        if ((clear.flags & pfClearFlag::target) && (clear.flags & pfClearFlag::zBuffer))
            ++frameClears;
    }
    EXPECT_EQ(frameClears, 5u);
    EXPECT_EQ(null.renderer.getPacketIndex(), device.getPacketIndex());
    EXPECT_EQ(device.getFrameNumber(), 7u) << "two packets drained before the release";
    EXPECT_FALSE(null.renderer.levelActive);
    EXPECT_FALSE(null.renderer.depthNormalPass);
    device.shutdown();
}

TEST(wsRendererHandOff, StopReleasesAGameThreadWaitingForAPacket) {
    Watchdog dog(30);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    // No window thread: both packets stay with the renderer, the third present waits.
    device.present();
    device.present();
    std::atomic<bool> returned{false};
    std::thread game([&] {
        device.present();
        returned = true;
        device.shutdown();  // the quit command is refused at once
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    null.renderer.stop();
    game.join();
    EXPECT_TRUE(returned.load());
    wsRenderCommand command = commandOf(wsRenderCommandKind::levelRelease);
    EXPECT_FALSE(null.renderer.postCommand(command));
}

TEST(wsRendererHandOff, AStopWhileACommandWaitsForThePacketsReleasesIt) {
    Watchdog dog(30);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    device.present();  // one packet with the renderer, which takes no step
    std::atomic<bool> result{true};
    std::thread game([&] {
        // The command waits for both packets; the stop frees them, and the command must then
        // see the stop instead of handing itself over.
        wsRenderCommand quit = commandOf(wsRenderCommandKind::quit);
        result = null.renderer.postCommand(quit);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    null.renderer.stop();
    game.join();
    EXPECT_FALSE(result.load());
}

TEST(wsRendererHandOff, AStopRacingFramesAndCommandsAlwaysLetsTheGameThreadEnd) {
    Watchdog dog(120);
    std::mt19937 random(11);
    for (int round = 0; round < 30; ++round) {
        NullRenderer null;
        ASSERT_TRUE(null.created);
        wsGraphicsDevice device;
        // The game thread: a frame and a command, over and over, until a command is refused. Its
        // frames are handed over as skipped: the hand-off is the same, and no draw slows a round.
        std::thread game([&] {
            for (;;) {
                device.beginFrame();
                device.buildFrame(false);
                device.submitFrame(true);
                wsRenderCommand command = commandOf(wsRenderCommandKind::postEffectSettings);
                if (!null.renderer.postCommand(command)) return;
            }
        });
        // The window thread: a few steps, then the stop that follows its loop. The game thread
        // wakes as a step gives its packet back, and within microseconds passes its quit test and
        // hands the next packet over, so the stop follows the steps after a short spin rather
        // than a sleep, landing anywhere from that wake-up to the game thread's next wait.
        const uint32_t steps = random() % 4;
        for (uint32_t n = 0; n < steps; ++n) null.renderer.renderFrame();
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 100);
        while (std::chrono::steady_clock::now() < until) {
        }
        null.renderer.stop();
        game.join();
    }
}

TEST(wsRendererHandOff, AStepReturnsWhenTheGameThreadEndsWithoutHandingOver) {
    Watchdog dog(30);
    wsRenderer renderer;
    ASSERT_TRUE(renderer.createFrameEvents());
    static pfEvent go(true, false);
    pfThread game;
    ASSERT_TRUE(game.start(
        [](void*) {
            go.wait();
            return -1;
        },
        nullptr, false));
    renderer.watchProducer(game.endedEvent());
    std::thread window([&] { renderer.renderFrame(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    go.set();
    window.join();
    EXPECT_EQ(game.join(), -1);
    EXPECT_FALSE(renderer.isStopped());
    renderer.watchProducer(nullptr);
}

TEST(wsRendererHandOff, TexturesQueuedWhileTheWindowThreadWaitsAreMadeBeforeTheFrame) {
    Watchdog dog(60);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    WindowThread window(null.renderer);
    const std::string dds = elWriteDds(elPicture(8, 8), false);
    wsTextureRecord record;
    null.renderer.textureQueue.queueTextureCreate(&record, dds.data(),
                                                  static_cast<uint32_t>(dds.size()), 0);
    // No frame is handed over: the waiting window thread makes it on its own.
    while (!record.texture.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(record.texture.load()->width(), 8u);
    null.renderer.textureQueue.queueTextureRelease(&record);
    window.join();
    EXPECT_TRUE(drawnFrames(*null.renderer.device).empty());
}

namespace {

// Touches its own members in both sequences, so that a sequence running on a destroyed object
// is seen by the sanitizers.
class BufferCallback : public wsLostDeviceCallback {
public:
    BufferCallback() : buffer_(new int[64]()) { registerLostDevice(); }
    ~BufferCallback() override {
        unregisterLostDevice();
        delete[] buffer_;
    }
    void onLostDevice() override { buffer_[0] += 1; }
    bool onResetDevice() override {
        buffer_[1] += 1;
        return true;
    }

private:
    int* buffer_;
};

}  // namespace

TEST(wsRendererLoss, CallbacksComeAndGoWhileTheWindowThreadRunsSequences) {
    Watchdog dog(60);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    std::atomic<bool> done{false};
    std::thread window([&] {
        while (!done.load()) {
            null.renderer.onLostDevice();
            null.renderer.onResetDevice();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        BufferCallback first;
        auto* second = new BufferCallback();
        EXPECT_TRUE(second->isRegistered());
        delete second;
    }
    done = true;
    window.join();
}

TEST(wsRendererLoss, ALostDeviceInTheBackgroundCostsOneWaitPerPacketThenRecovers) {
    Watchdog dog(60);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    ManualClock clock;
    null.renderer.pacer().setClock(clock);
    wsWindow record;  // focus comes through its messages; there is no real window
    handleWindowMessage(record, pfMsg::activate, pfActivate::active, 0);
    wsGraphicsDevice device;
    WindowThread window(null.renderer);

    device.setClearColour(colourOf(1), 0);
    device.present();
    device.present();
    device.pauseAsync();  // both drawn
    ASSERT_EQ(null.device().record().clears.size(), 2u);
    uint32_t ticks = device.getTicks();

    handleWindowMessage(record, pfMsg::activate, pfActivate::inactive, 0);
    null.control().loseDevice();
    for (int n = 0; n < 20; ++n) EXPECT_EQ(device.present(), ticks) << "the step stays";
    device.pauseAsync();
    EXPECT_EQ(null.device().record().clears.size(), 2u) << "nothing drawn while lost";
    EXPECT_EQ(clock.sleptMs.load(), 20u * 50u);
    EXPECT_TRUE(null.renderer.deviceLost);
    EXPECT_EQ(null.device().liveObjects(pfPool::defaultPool), 0u);
    uint32_t asked = null.device().record().count(pfDeviceCall::testCooperativeLevel);

    null.control().allowReset();
    for (int n = 0; n < 5; ++n) device.present();
    device.pauseAsync();
    EXPECT_EQ(null.device().record().count(pfDeviceCall::testCooperativeLevel), asked)
        << "in the background the device is not asked";
    EXPECT_EQ(null.device().record().clears.size(), 2u);

    handleWindowMessage(record, pfMsg::activate, pfActivate::clickActive, 0);
    device.present();
    device.pauseAsync();
    EXPECT_EQ(null.device().record().clears.size(), 3u) << "reset and drawn again";
    EXPECT_FALSE(null.renderer.deviceLost);
    EXPECT_NE(null.renderer.colourTargetSurfaces[0], nullptr);
    device.shutdown();
}

TEST(wsRendererLoss, ADeviceWhoseObjectsCouldNotBeMadeAgainIsNotDrawnWith) {
    Watchdog dog(60);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    ManualClock clock;
    null.renderer.pacer().setClock(clock);
    wsWindow record;
    handleWindowMessage(record, pfMsg::activate, pfActivate::active, 0);
    wsGraphicsDevice device;
    WindowThread window(null.renderer);

    null.control().loseDevice();
    null.control().allowReset();
    // The reset works, the colour target after it fails twice, then things mend.
    null.control().failCall(pfFailPoint::createTexture, 0, 2);
    for (int n = 0; n < 3; ++n) {
        device.present();
        device.pauseAsync();
        EXPECT_EQ(null.device().record().clears.size(), n < 2 ? 0u : 1u) << "step " << n;
        EXPECT_EQ(null.renderer.deviceLost, n < 2) << "step " << n;
    }
    EXPECT_EQ(null.device().record().count(pfDeviceCall::reset), 1u);
    EXPECT_NE(null.renderer.colourTargetSurfaces[1], nullptr);
    device.shutdown();
}
