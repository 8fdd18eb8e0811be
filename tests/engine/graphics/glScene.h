#pragma once

// Header only: the scene and overlay pixel tests share it. A renderer on the GL device (Mesa's
// software rasteriser) with one 480 x 320 screen, a graphics device and a viewport, and the
// back buffer read after each drawn frame. With KESTAVO_SCREENSHOTS set to a folder, each test
// also writes the frame it checked there as a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "tests/engine/graphics/glFrame.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elMeshGenerator.h"
#include "tools/elModelWriter.h"
#include "tools/elPicture.h"

namespace {

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 320;

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(uint32_t argb) {
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}

// A picture of one colour.
inline elPicture flat(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    elPicture picture(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = picture.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    return picture;
}

// A textured sphere of radius r with one material.
inline elModelDesc sphereModel(float radius, const char* texture) {
    elModelDesc model;
    elModelMaterialDesc material;
    material.name = "sphere";
    material.textures = {texture};
    model.materials = {material};
    elModelMeshDesc mesh;
    mesh.name = "sphere";
    mesh.parts = {elSphereMesh(radius, 32, 16)};
    model.meshes = {mesh};
    return model;
}

struct GlScene : testing::Test {
    void SetUp() override {
        purge();
        startGlRenderer(renderer);
        if (HasFatalFailure()) return;
        device = std::make_unique<wsGraphicsDevice>();
        viewport = new elViewport(elInstance("main"), 0, 16, 0, 0);
        viewport->camera = new elCamera();
        viewport->camera->aspect = float(kWidth) / float(kHeight);
        viewport->camera->transform.translation() = elVec3(0, 0, -5);
        device->setClearColour(elVec4(0, 0, 0, 1), 0);
    }
    void TearDown() override {
        viewport.release();
        device.reset();
        purge();
        renderer.shutdown();
    }
    static void purge() {
        wsModelCache::instance().purge();
        wsAnimationCache::instance().purge();
        wsTextureSetCache::instance().purge();
    }

    // Draws frames (the first creates the textures the loads queued) and reads the back buffer;
    // row-major 0xAARRGGBB pixels, the top row first.
    std::vector<uint32_t> draw(const char* name, int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            device->present();
            renderer.renderFrame();
        }
        return readBackFrame(renderer, kWidth, kHeight, name);
    }
    static Rgb at(const std::vector<uint32_t>& pixels, int x, int y) {
        return rgbOf(pixels[size_t(y) * kWidth + size_t(x)]);
    }
    void addModel(const std::string& name, const elModelDesc& model) {
        std::string error;
        std::string bytes = elWriteModel(model, error);
        ASSERT_FALSE(bytes.empty()) << error;
        files.add("graphics/" + name + ".bdae", bytes);
    }
    elSSP<elVisual3d> addVisual(const char* model, const elVec3& at) {
        elSSP<elVisual3d> visual(new elVisual3d());
        visual->model = elModelResource(model);
        visual->transform.translation() = at;
        viewport->addVisual(visual.get());
        return visual;
    }

    wsRenderer renderer;
    MemoryFileManager files;
    std::unique_ptr<wsGraphicsDevice> device;
    elSSP<elViewport> viewport;
};

bool near(const Rgb& c, int r, int g, int b, int tolerance) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}

}  // namespace
