/*
 * Sets up a GL renderer and the shader manager's programs for each test, then offers helpers to
 * draw into and inspect a 64-pixel square target. SetUp has to pass each step in turn: frame
 * events, command line, screen layout, device, programs, then target and depth surfaces. Only then
 * can beginFrame bind them. readBack ends the scene it reads, so each frame is begun once and read
 * once. TearDown releases both surfaces before shutting the renderer down.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/shaders/wsShaderManager.h"
#include "platform/graphics/pfDevice.h"

// A renderer on the GL device (Mesa's software rasteriser, SDL's offscreen driver) with every
// program slot made, drawing straight into a small render target that the test reads back.
struct GlShaders : testing::Test {
    static constexpr uint32_t kSize = 64;

    void SetUp() override {
        renderer.backend = pfGraphicsBackend::gl;
        ASSERT_TRUE(renderer.createFrameEvents());
        renderer.parseCommandLine("-iphone");
        renderer.layoutScreens();
        ASSERT_TRUE(renderer.createDevice()) << renderer.lastError;
        wsShaderManager::create();
        ASSERT_TRUE(wsShaderManager::get()->createPrograms());
        shaders = wsShaderManager::get();
        device = renderer.device;
        // The target's a8r8g8b8 format is the 4-byte 0xAARRGGBB layout that readBack copies out.
        ASSERT_EQ(device->createRenderTarget(kSize, kSize, pfFormat::a8r8g8b8, 0, 0, true, &target),
                  pfResults::ok);
        ASSERT_EQ(
            device->createDepthStencilSurface(kSize, kSize, pfFormat::d24s8, 0, 0, true, &depth),
            pfResults::ok);
        view.width = view.height = float(kSize);
        // Right and bottom are the last pixel indexes, 63 for a 64-pixel target.
        view.right = view.bottom = float(kSize - 1);
        renderer.computeViewportMatrices(view);
    }
    void TearDown() override {
        pfSafeRelease(target);
        pfSafeRelease(depth);
        renderer.shutdown();
    }

    // Starts a frame into the target: cleared to the colour, depth 1, the usual blended state.
    void beginFrame(uint32_t clearArgb = 0xFF000000) {
        // Clears the renderer's cache of states before this frame's states are set.
        renderer.resetStateCache();
        device->beginScene();
        device->setRenderTarget(0, target);
        device->setDepthStencilSurface(depth);
        pfViewport viewport;
        viewport.width = viewport.height = kSize;
        device->setViewport(viewport);
        // Clears colour to the given value, depth to 1 and stencil to 0.
        device->clear(0, nullptr, pfClearFlag::target | pfClearFlag::zBuffer, clearArgb, 1.0f, 0);
        renderer.setRenderState(pfRenderState::lighting, 0);
        renderer.setRenderState(pfRenderState::cullMode, pfCull::none);
        renderer.setRenderState(pfRenderState::alphaBlendEnable, 1);
        renderer.setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
        renderer.setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
    }

    // The target's pixels, 0xAARRGGBB, the top row first.
    std::vector<uint32_t> readBack() {
        device->endScene();
        std::vector<uint32_t> pixels(size_t(kSize) * kSize);
        pfSurface* copy = nullptr;
        EXPECT_EQ(device->createOffscreenPlainSurface(kSize, kSize, pfFormat::a8r8g8b8,
                                                      pfPool::systemMem, &copy),
                  pfResults::ok);
        // The render target's contents are copied into a system-memory surface, and that copy is
        // what gets locked for reading.
        EXPECT_EQ(device->getRenderTargetData(target, copy), pfResults::ok);
        pfLockedRect locked;
        // If the lock fails, the pixels stay all zero.
        if (copy->lockRect(locked, nullptr, pfLock::readOnly) == pfResults::ok) {
            // Rows are copied one at a time because the lock's pitch can exceed the 256 bytes of a
            // 64-pixel row.
            for (uint32_t y = 0; y < kSize; ++y)
                std::memcpy(&pixels[size_t(y) * kSize],
                            static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                            kSize * 4);
            copy->unlockRect();
        }
        pfSafeRelease(copy);
        return pixels;
    }

    wsRenderer renderer;
    wsShaderManager* shaders = nullptr;
    pfDevice* device = nullptr;
    pfSurface* target = nullptr;
    pfSurface* depth = nullptr;
    wsViewportRenderData view{false};
};
