// Debug text and debug primitives while frames go to a window thread: a thread that is neither
// the game thread nor its helper (a loading thread) records nothing, and the helper thread
// records into its own lists, which the game thread merges between its rounds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/wsThreadProxy.h"
#include "engine/graphics/wsDrawPrim.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderFrame.h"
#include "platform/kernel/pfEvent.h"
#include "platform/kernel/pfThread.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/watchdog.h"

TEST(DebugOutputThreads, OnlyTheGameAndHelperThreadsRecordWhileFramesAreDrawn) {
    Watchdog watchdog(120, "debug output threads");
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    wsDrawPrim prims;
    WindowThread window(null.renderer);

    std::atomic<bool> done{false};
    std::thread loader([&] {
        while (!done.load()) {
            device.printLine("loading %d", 1);
            device.addDebugPrimitive(0, 0, 1, 1, 1, 1, 1, 1);
            prims.drawLine(elVec3(), elVec3(1, 0, 0));
            prims.clearBuffer();
            std::this_thread::yield();
        }
    });
    // The helper records a round while the game thread waits for it, as the game's update does.
    pfEvent go(false, false), finished(false, false);
    std::atomic<bool> helperQuit{false};
    std::thread helper([&] {
        g_helperThreadId.store(pfCurrentThreadId());
        for (;;) {
            go.wait();
            if (helperQuit.load()) return;
            device.printLine("helper");
            prims.drawCircle(elVec3(), elVec3(1, 0, 0), elVec3(0, 1, 0), true);
            finished.set();
        }
    });

    for (int frame = 0; frame < 200; ++frame) {
        go.set();
        finished.wait();
        device.flushDebugTexts(0);
        prims.mergeHelperBuffer(false);
        device.printLine("game %d", frame);
        prims.drawLine(elVec3(), elVec3(0, 1, 0));
        device.present();
        const wsRenderFrame& packet = device.packet(device.getPacketIndex() ^ 1);
        ASSERT_EQ(packet.texts.size(), 2u) << frame;
        EXPECT_TRUE(packet.panels.empty());
        const wsDrawPrimBuffer& recorded = prims.buffer(packet.drawPrimBuffer);
        EXPECT_EQ(recorded.circles.size(), 1u);
    }
    done.store(true);
    loader.join();
    helperQuit.store(true);
    go.set();
    helper.join();
    g_helperThreadId.store(0);
    window.join();
}
