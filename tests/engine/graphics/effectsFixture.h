#pragma once

// Header only: the effect pixel tests share it. The GL scene fixture with the effect managers
// the renderer's start-up makes (shadows, decals, post-processing) and the shader classes reading
// their maps and targets, a spark to draw, the level's post-processing targets, and a read-back of
// a render-target texture.
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/wsViewportRenderData.h"
#include "engine/physics/wsCollisionDevice3d.h"
#include "engine/scene/elParticleSystem.h"
#include "engine/scene/elVisualParticles.h"
#include "engine/scene/wsDecalLists.h"
#include "engine/scene/wsEffectShaderSources.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsShadowManager.h"
#include "platform/graphics/pfTexture.h"
#include "tests/engine/graphics/glScene.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"

namespace {

// The scene fixture with the effect managers the renderer's start-up makes, and the shader
// classes reading their maps and targets.
struct EffectsGl : GlScene {
    void SetUp() override {
        GlScene::SetUp();
        wsShadowManager::create();
        wsDecalLists::create();
        wsPostFxManager::create();
        wsShaderSources::set(&sources);
    }
    void TearDown() override {
        viewport.release();
        wsShaderSources::set(nullptr);
        wsPostFxManager::destroy();
        wsDecalLists::destroy();
        wsShadowManager::destroy();
        collision.clear();
        GlScene::TearDown();
    }
    // A texture pack "graphics/<set>/batchTextures.brres" of one picture.
    void addPack(const std::string& set, const char* name, const elPicture& picture) {
        elTexturePackWriter pack;
        pack.addPicture(name, picture, false);
        files.add("graphics/" + set + "/batchTextures.brres", pack.write());
    }

    // One orange particle half a unit wide at the origin, 5 units in front of the camera.
    elSSP<elVisualParticles> addSpark() {
        addPack("fx", "spark", flat(4, 4, 255, 255, 255));
        elSSP<elParticleSystem> system(new elParticleSystem());
        system->particles.resize(1);
        system->setAlive(0, true);
        elParticle& p = system->particles[0];
        p.size = 0.5f;
        p.colour[0] = 1.0f, p.colour[1] = 0.5f, p.colour[2] = 0.0f, p.colour[3] = 1.0f;
        elSSP<elVisualParticles> visual(new elVisualParticles());
        visual->system = system;
        visual->texturePack = elModelResource("fx");
        viewport->addVisual(visual.get());
        return visual;
    }
    // The level set-up's post-processing targets for the 480 x 320 frame.
    void setUpLevelTargets() {
        wsPostFxManager* postFx = wsPostFxManager::get();
        postFx->targetWidth = kWidth;
        postFx->targetHeight = kHeight;
        postFx->init(kWidth, kHeight, 0, false, 0, nullptr, 0);
    }

    // A render target's pixels (0xAARRGGBB, row-major, the top row first) and its size.
    std::vector<uint32_t> readSurface(pfSurface* surface, uint32_t& width, uint32_t& height) {
        const pfSurfaceDesc desc = surface->desc();
        width = desc.width, height = desc.height;
        std::vector<uint32_t> pixels(size_t(width) * height);
        pfSurface* copy = nullptr;
        EXPECT_EQ(renderer.device->createOffscreenPlainSurface(width, height, desc.format,
                                                               pfPool::systemMem, &copy),
                  pfResults::ok);
        EXPECT_EQ(renderer.device->getRenderTargetData(surface, copy), pfResults::ok);
        pfLockedRect locked;
        if (copy->lockRect(locked, nullptr, pfLock::readOnly) == pfResults::ok) {
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(&pixels[size_t(y) * width],
                            static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                            width * 4);
            copy->unlockRect();
        }
        copy->release();
        return pixels;
    }
    // Level 0 of a render-target texture, the same way; empty without the texture.
    std::vector<uint32_t> readTexture(pfTexture* texture, uint32_t& width, uint32_t& height) {
        pfSurface* level = nullptr;
        if (!texture || texture->getSurfaceLevel(0, &level) != pfResults::ok) return {};
        std::vector<uint32_t> pixels = readSurface(level, width, height);
        level->release();
        return pixels;
    }
    // The pixel of a frame where a world point lands through a view's matrices.
    static Rgb pixelOf(const std::vector<uint32_t>& pixels, const wsViewportRenderData& view,
                       const elVec3& p) {
        const pfVector3 point{p.x, p.y, p.z};
        pfVector4 clip;
        pfVec3Transform(&clip, &point, &view.viewProjection);
        const size_t x = size_t((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        const size_t y = size_t((0.5f - clip.y / clip.w * 0.5f) * kHeight);
        return rgbOf(pixels[y * kWidth + x]);
    }
    // A white ball of radius 0.5, the model "blocker/blocker".
    void addBlocker() {
        elTexturePackWriter pack;
        pack.addPicture("white", flat(4, 4, 255, 255, 255), false);
        files.add("graphics/blocker/textures/batchTextures.brres", pack.write());
        addModel("blocker/blocker", sphereModel(0.5f, "white"));
    }

    wsEffectShaderSources sources;
    wsCollisionDevice3d collision;
};

}  // namespace
