#pragma once

// Header only: the pixel tests of several folders read their frames with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/wsRenderer.h"
#include "engine/shaders/wsShaderManager.h"
#include "tools/elPicture.h"

// Starts the renderer on the GL device (Mesa's software rasteriser under SDL's offscreen driver)
// with one 480 x 320 screen, its shader programs made and its frames not held to the display.
inline void startGlRenderer(wsRenderer& renderer) {
    renderer.backend = pfGraphicsBackend::gl;
    ASSERT_TRUE(renderer.createFrameEvents());
    renderer.parseCommandLine("-iphone");
    renderer.layoutScreens();
    ASSERT_TRUE(renderer.createDevice()) << renderer.lastError;
    renderer.textureQueue.attach(renderer.device);
    wsShaderManager::create();
    ASSERT_TRUE(wsShaderManager::get()->createPrograms());
    renderer.pacer().setHolding(false);
}

// The renderer's back buffer read back: row-major 0xAARRGGBB pixels, the top row first. With
// KESTAVO_SCREENSHOTS naming a folder, the frame is also written there as "<name>.png".
inline std::vector<uint32_t> readBackFrame(wsRenderer& renderer, uint32_t width, uint32_t height,
                                           const char* name) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    pfSurface* back = nullptr;
    pfSurface* copy = nullptr;
    EXPECT_EQ(renderer.device->getBackBuffer(0, 0, &back), pfResults::ok);
    const pfSurfaceDesc& desc = back->desc();
    EXPECT_EQ(renderer.device->createOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                                           pfPool::systemMem, &copy),
              pfResults::ok);
    EXPECT_EQ(renderer.device->getRenderTargetData(back, copy), pfResults::ok);
    pfLockedRect locked;
    if (copy->lockRect(locked, nullptr, pfLock::readOnly) == pfResults::ok) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[size_t(y) * width],
                        static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, width * 4);
        copy->unlockRect();
    }
    copy->release();
    back->release();
    const char* folder = std::getenv("KESTAVO_SCREENSHOTS");
    if (!folder) return pixels;
    elPicture picture(width, height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint8_t* p = &picture.rgba[i * 4];
        p[0] = uint8_t(pixels[i] >> 16), p[1] = uint8_t(pixels[i] >> 8);
        p[2] = uint8_t(pixels[i]), p[3] = 255;
    }
    const std::string png = elWritePng(picture);
    if (FILE* out = std::fopen((std::string(folder) + "/" + name + ".png").c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), out);
        std::fclose(out);
    }
    return pixels;
}
