#pragma once

// Header only: both test executables of this folder use it.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual2d.h"
#include "engine/scene/elVisual3d.h"
#include "tests/engine/scene/modelFixtures.h"
#include "tests/engine/scene/sceneFixture.h"

// The scene drawn on the null device: a graphics device that builds frames, one viewport on
// layer 0 covering the screen, looking from z = -10 towards the origin, and models and texture
// packs written into memory files.
struct DrawFixture : SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        viewport = new elViewport(elInstance("main"), 0, 64, 0, 0);
        viewport->camera = new elCamera();
        viewport->camera->transform.translation() = elVec3(0, 0, -10);
    }
    void TearDown() override {
        viewport.release();
        SceneFixture::TearDown();
    }

    // A model file under "graphics/", its texture pack in its folder's "textures".
    void addModel(const std::string& name, const elModelDesc& model) {
        files.add("graphics/" + name + ".bdae", writeModel(model));
    }
    void addPack(const std::string& folder, elTexturePackWriter& pack) {
        files.add("graphics/" + folder + "/textures/batchTextures.brres", pack.write());
    }
    void addSpritePack(const std::string& set, elTexturePackWriter& pack) {
        files.add("graphics/" + set + "/batchTextures.brres", pack.write());
    }

    // One frame built and drawn; the viewport's record in it, which stays readable until the
    // packet comes round again two frames later.
    const wsViewportRenderData& frame() {
        device.present();
        null.renderer.renderFrame();
        const wsRenderFrame& packet = device.packet(device.getPacketIndex() ^ 1);
        return *packet.viewports.at(0);
    }

    wsGraphicsDevice device;
    elSSP<elViewport> viewport;
};
