// One renderer step at a time, on the game thread's own thread: a packet is handed over, then
// the step takes it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/wsGraphicsDevice.h"
#include "tests/engine/graphics/nullRenderer.h"

namespace {

// Opaque red; as a packed clear colour it is 0xFFFF0000.
const elVec4 kRed(1.0f, 0.0f, 0.0f, 1.0f);

// present hands a packet over, and renderFrame takes it on the same thread, so a frame is drawn
// without a window thread.
void drawOneFrame(wsGraphicsDevice& device, wsRenderer& renderer) {
    device.present();
    renderer.renderFrame();
}

}  // namespace

TEST(wsRendererStep, AFrameIsClearedOffScreenThenCopiedOntoTheBackBuffer) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    device.setClearColour(kRed, 0);
    pfSurface* backBuffer = null.device().backBuffer();
    for (int n = 0; n < 3; ++n) drawOneFrame(device, null.renderer);

    const pfDeviceRecord& record = null.device().record();
    ASSERT_EQ(record.clears.size(), 3u);
    // Without multisampling, the frame is cleared on the first offscreen colour target, not on the
    // back buffer.
    EXPECT_EQ(record.clears[0].renderTarget0, null.renderer.colourTargetSurfaces[0]);
    EXPECT_EQ(record.clears[0].colour, 0xFFFF0000u);
    // Each frame's copy is the device's copy onto the back buffer, not a draw.
    size_t draws = 0;
    // Counts draws aimed at the back buffer. With none, each frame's copy must be its stretchRect,
    // three in all.
    for (const pfDrawRecord& draw : record.draws) draws += draw.renderTarget0 == backBuffer;
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(record.count(pfDeviceCall::stretchRect), 3u);
    pfSurface* target = nullptr;
    null.device().getRenderTarget(0, &target);
    EXPECT_EQ(target, backBuffer) << "the frame ends on the back buffer";
    pfSafeRelease(target);
}

TEST(wsRendererStep, WithMultisamplingTheFrameIsDrawnStraightIntoTheBackBuffer) {
    // -4xaa turns offscreen rendering off, so the clear goes straight to the back buffer and no
    // copy follows.
    NullRenderer null("-4xaa");
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    drawOneFrame(device, null.renderer);
    const pfDeviceRecord& record = null.device().record();
    ASSERT_EQ(record.clears.size(), 1u);
    EXPECT_EQ(record.clears[0].renderTarget0, null.device().backBuffer());
    EXPECT_EQ(record.count(pfDeviceCall::stretchRect), 0u);
}

TEST(wsRendererStep, TheDeviceTimeIsReadAFrameLateAndOnlyWithTimingQueries) {
    {
        NullRenderer null;
        ASSERT_TRUE(null.created);
        wsGraphicsDevice device;
        drawOneFrame(device, null.renderer);
        // A frame's timing query is read during the next frame, so the time stays 0 after one
        // frame and becomes positive after two.
        EXPECT_EQ(null.renderer.gpuFrameTime, 0.0f) << "nothing to read after the first frame";
        drawOneFrame(device, null.renderer);
        EXPECT_GT(null.renderer.gpuFrameTime, 0.0f);
    }
    NullRenderer without;
    ASSERT_TRUE(without.created);
    // Once the queries are released the time stays 0, but all three frames are still cleared.
    without.renderer.releaseTimingQueries();
    wsGraphicsDevice device;
    for (int n = 0; n < 3; ++n) drawOneFrame(device, without.renderer);
    EXPECT_EQ(without.renderer.gpuFrameTime, 0.0f);
    EXPECT_EQ(without.device().record().clears.size(), 3u) << "frames are still drawn";
}

// The real graphics stand-in, drawing through Mesa's software rasteriser.
TEST(wsRendererStep, OnTheGlDeviceTheWindowShowsTheFramesClearColour) {
    wsRenderer renderer;
    // Built step by step instead of through startup: frame events, then the 480x320 -iphone
    // layout, then the device.
    renderer.backend = pfGraphicsBackend::gl;
    ASSERT_TRUE(renderer.createFrameEvents());
    renderer.parseCommandLine("-iphone");
    renderer.layoutScreens();
    ASSERT_TRUE(renderer.createDevice()) << renderer.lastError;
    renderer.pacer().setHolding(false);
    {
        wsGraphicsDevice device;
        device.setClearColour(kRed, 0);
        drawOneFrame(device, renderer);

        pfSurface* backBuffer = nullptr;
        ASSERT_EQ(renderer.device->getBackBuffer(0, 0, &backBuffer), pfResults::ok);
        const pfSurfaceDesc& desc = backBuffer->desc();
        EXPECT_EQ(desc.width, 480u);
        pfSurface* copy = nullptr;
        // The back buffer is copied into a lockable system-memory surface of the same size and
        // format, and the pixels are read from that copy.
        ASSERT_EQ(renderer.device->createOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                                               pfPool::systemMem, &copy),
                  pfResults::ok);
        ASSERT_EQ(renderer.device->getRenderTargetData(backBuffer, copy), pfResults::ok);
        pfLockedRect locked;
        ASSERT_EQ(copy->lockRect(locked, nullptr, pfLock::readOnly), pfResults::ok);
        uint32_t corner = 0, middle = 0;
        std::memcpy(&corner, locked.bits, 4);
        // At 4 bytes a pixel, the middle pixel lies height/2 rows and width/2 columns in: 160 *
        // pitch + 240 * 4 bytes for 480x320.
        std::memcpy(&middle,
                    static_cast<uint8_t*>(locked.bits) + size_t(desc.height / 2) * locked.pitch +
                        size_t(desc.width / 2) * 4,
                    4);
        copy->unlockRect();
        copy->release();
        backBuffer->release();
        // Only the low 24 bits are compared, so the alpha byte does not matter. 0xFF0000 is the
        // red channel alone.
        EXPECT_EQ(corner & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(middle & 0xFFFFFF, 0xFF0000u);
    }
    renderer.shutdown();
}
