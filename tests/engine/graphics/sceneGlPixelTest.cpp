// The scene drawn through the real graphics stand-in (OpenGL through Mesa's software rasteriser)
// with the renderer's own passes, contexts and shaders, checked pixel by pixel. These pin the
// conventions the stand-in owns: pixel centres and half-texel coordinates, depth from 0 to 1,
// top-down textures, BGRA vertex colours and the cull winding. With KESTAVO_SCREENSHOTS set to a
// folder, each test also writes the frame it checked there as a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual2d.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsAnimationSampling.h"
#include "engine/scene/wsModel.h"
#include "engine/shaders/wsShaderManager.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elAnimationWriter.h"
#include "tools/elMeshGenerator.h"
#include "tools/elModelWriter.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"
#include "tests/engine/graphics/glScene.h"

TEST_F(GlScene, ALitTexturedSphereSitsWhereTheProjectionPutsItInFrontOfAFartherOne) {
    elTexturePackWriter pack;
    pack.addPicture("surface", flat(8, 8, 200, 100, 50), false);
    pack.addPicture("far", flat(8, 8, 0, 0, 250), false);
    files.add("graphics/globes/textures/batchTextures.brres", pack.write());
    addModel("globes/near", sphereModel(1.0f, "surface"));
    addModel("globes/far", sphereModel(3.0f, "far"));
    addVisual("globes/near", elVec3(0, 0, 0));
    addVisual("globes/far", elVec3(0, 0, 4));
    // Light along the view: the sphere's centre faces it fully.
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(0.2f, 0.2f, 0.2f, 1), elVec4(0.6f, 0.6f, 0.6f, 1),
                       elVec4(0, 0, 0, 1));
    const std::vector<uint32_t> pixels = draw("sphere");

    // Centre: the texture times ambient + diffuse (0.8).
    const Rgb centre = at(pixels, 240, 160);
    EXPECT_TRUE(near(centre, 160, 80, 40, 3)) << centre.r << " " << centre.g << " " << centre.b;
    // A radius of 1 at a distance of 5 with a 60 degree view: tan(asin 0.2) / tan 30 of the half
    // height, 56.6 pixels.
    const float radius = std::tan(std::asin(0.2f)) / std::tan(0.5235988f) * kHeight / 2;
    EXPECT_NEAR(radius, 56.57f, 0.01f);
    for (const int d : {-1, 1}) {
        const Rgb inside = at(pixels, 240, 160 + d * int(radius - 3));
        const Rgb outside = at(pixels, 240, 160 + d * int(radius + 3));
        EXPECT_GT(inside.r, 30) << "inside the silhouette, lit from the front";
        EXPECT_TRUE(outside.r == 0 && outside.g == 0)
            << "outside it: the background or the farther sphere";
        const Rgb side = at(pixels, 240 + d * int(radius - 3), 160);
        EXPECT_GT(side.r, 30);
        EXPECT_EQ(at(pixels, 240 + d * int(radius + 3), 160).r, 0);
    }
    // The farther sphere shows around the nearer one and never over it.
    const Rgb around = at(pixels, 240, 160 - int(radius + 20));
    EXPECT_GT(around.b, 100);
    EXPECT_EQ(around.r, 0);
    EXPECT_LT(centre.b, 60);
}

TEST_F(GlScene, SpritesLandOnTheirAnchorsPixelForTexel) {
    // 16 x 8 texels, each of its own colour.
    elPicture picture(16, 8);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            uint8_t* p = picture.pixel(x, y);
            p[0] = uint8_t(x * 16), p[1] = uint8_t(y * 32), p[2] = 0x80, p[3] = 255;
        }
    }
    elTexturePackWriter pack;
    pack.addPicture("tiles", picture, false);
    files.add("graphics/hud/batchTextures.brres", pack.write());
    struct Placed {
        elSSP<elVisual2d> sprite;
        int left, top;
    };
    std::vector<Placed> sprites;
    for (int anchor = 0; anchor < 9; ++anchor) {
        elSSP<elVisual2d> sprite(
            new elVisual2d(elTextureResource("hud"), elTextureResource("tiles")));
        const int x = 40 + 50 * anchor, y = 40 + 20 * anchor;
        sprite->setPosition(float(x), float(y));
        sprite->anchor = anchor;
        viewport->addVisual(sprite.get());
        sprites.push_back({sprite, x - 8 * (anchor % 3), y - 4 * (anchor / 3)});
    }
    // Vertex colours multiply: green alone keeps the texel's green.
    elSSP<elVisual2d> green(new elVisual2d(elTextureResource("hud"), elTextureResource("tiles")));
    green->setPosition(300, 250);
    green->setColour(0, 1, 0, 1);
    viewport->addVisual(green.get());
    const std::vector<uint32_t> pixels = draw("sprites");

    for (const Placed& s : sprites) {
        SCOPED_TRACE(s.sprite->anchor);
        for (const int tx : {0, 5, 15}) {
            for (const int ty : {0, 3, 7}) {
                const Rgb c = at(pixels, s.left + tx, s.top + ty);
                EXPECT_EQ(c.r, tx * 16) << tx << "," << ty;
                EXPECT_EQ(c.g, ty * 32) << tx << "," << ty;
                EXPECT_EQ(c.b, 0x80);
            }
        }
        EXPECT_EQ(at(pixels, s.left - 1, s.top).b, 0) << "nothing left of the quad";
        EXPECT_EQ(at(pixels, s.left + 16, s.top).b, 0) << "nor right of it";
        EXPECT_EQ(at(pixels, s.left, s.top + 8).b, 0) << "nor below";
    }
    const Rgb tinted = at(pixels, 300 + 3, 250 + 5);
    EXPECT_EQ(tinted.r, 0);
    EXPECT_EQ(tinted.g, 5 * 32);
    EXPECT_EQ(tinted.b, 0);
}

TEST_F(GlScene, ARotatingAnimationRunsForwards) {
    // A plate facing the camera with a red stripe along its +x edge, turned about z from 0 to 90
    // degrees over one second.
    elModelDesc model;
    elModelMaterialDesc material;
    material.name = "plate";
    material.textures = {"stripe"};
    material.cull = 2;
    model.materials = {material};
    elModelMeshDesc mesh;
    mesh.name = "plate";
    elModelMeshDesc::Part part;
    for (int corner = 0; corner < 4; ++corner) {
        elModelVertex v;
        const float x = corner & 1 ? 1.0f : -1.0f;
        const float y = corner & 2 ? -1.0f : 1.0f;
        v.position[0] = x;
        v.position[1] = y;
        v.normal[2] = -1.0f;
        v.uv[0][0] = (x + 1.0f) / 2.0f;
        v.uv[0][1] = (1.0f - y) / 2.0f;
        part.vertices.push_back(v);
    }
    part.indices = {0, 1, 2, 2, 1, 3};
    mesh.parts = {part};
    model.meshes = {mesh};
    addModel("plates/plate", model);
    elAnimationDesc spin;
    elAnimationNodeDesc node;
    node.name = "plate";
    spin.nodes = {node};
    elAnimationKeys turn;
    turn.component = 11;
    turn.times = {0, 1};
    turn.values = {0, 0, 0, 0, 0, 90};
    spin.channels = {{"plate", {turn}}};
    std::string error;
    files.add("graphics/plates/plate.anim.bdae", elWriteAnimation(spin, error));
    elPicture stripe = flat(16, 16, 255, 255, 255);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 12; x < 16; ++x) stripe.pixel(x, y)[1] = stripe.pixel(x, y)[2] = 0;
    }
    elTexturePackWriter pack;
    pack.addPicture("stripe", stripe, false);
    files.add("graphics/plates/textures/batchTextures.brres", pack.write());
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(1, 1, 1, 1), elVec4(0, 0, 0, 1),
                       elVec4(0, 0, 0, 1));
    elSSP<elVisual3d> plate = addVisual("plates/plate", elVec3());
    plate->flags = elVisual3d::kCull;  // every channel on the visual's own time

    // The sense of the turn is the one its last key gives.
    wsAnimationHandle animation(elAnimationResource("plates/plate"), false);
    ASSERT_TRUE(animation.isLoaded());
    elMatrix34 last;
    sampleAnimation(animation->findChannel("plate"), *animation.get(), 1.0f, false, nullptr, last);
    const float sense = last.rows[0].y > 0.0f ? 1.0f : -1.0f;
    ASSERT_NEAR(std::fabs(last.rows[0].y), 1.0f, 1e-4f);

    for (const float seconds : {0.1f, 0.5f, 0.9f}) {
        plate->setAnimationFrame(seconds * 30.0f);
        char name[32];
        std::snprintf(name, sizeof name, "spin%02d", int(seconds * 10));
        const std::vector<uint32_t> pixels = draw(name);
        // The stripe's middle, (0.875, 0) on the plate, turned by the animation's angle so far.
        const float angle = sense * 1.5707964f * seconds;
        const elVec3 stripeMiddle(0.875f * std::cos(angle), 0.875f * std::sin(angle), 0.0f);
        const elVec3 mirrored(0.875f * std::cos(1.5707964f * sense - angle),
                              0.875f * std::sin(1.5707964f * sense - angle), 0.0f);
        float x, y, mx, my;
        ASSERT_TRUE(device->projectToScreen(*viewport->camera, stripeMiddle, x, y, *viewport));
        ASSERT_TRUE(device->projectToScreen(*viewport->camera, mirrored, mx, my, *viewport));
        SCOPED_TRACE(seconds);
        const Rgb onStripe = at(pixels, int(x), int(y));
        EXPECT_EQ(onStripe.r, 255);
        EXPECT_EQ(onStripe.g, 0) << "the stripe has turned forwards";
        if (seconds != 0.5f) {
            EXPECT_EQ(at(pixels, int(mx), int(my)).g, 255) << "not backwards";
        }
    }
}

TEST_F(GlScene, WithFxaaTheSilhouetteIsSmoothedAndTheInsideKept) {
    elTexturePackWriter pack;
    pack.addPicture("surface", flat(8, 8, 250, 250, 250), false);
    files.add("graphics/globes/textures/batchTextures.brres", pack.write());
    addModel("globes/near", sphereModel(1.0f, "surface"));
    addVisual("globes/near", elVec3(0, 0, 0));
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(1, 1, 1, 1), elVec4(0, 0, 0, 1),
                       elVec4(0, 0, 0, 1));
    // Grey levels along the silhouette: the plain copy keeps them hard, FXAA blends them.
    auto edgeGreys = [](const std::vector<uint32_t>& pixels) {
        int greys = 0;
        for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
            const int r = rgbOf(pixels[i]).r;
            greys += r > 20 && r < 230;
        }
        return greys;
    };
    const std::vector<uint32_t> plain = draw("silhouette");
    renderer.fxaa = true;
    const std::vector<uint32_t> smoothed = draw("silhouette-fxaa");
    EXPECT_GT(edgeGreys(smoothed), edgeGreys(plain) + 20);
    EXPECT_TRUE(near(at(smoothed, 240, 160), 250, 250, 250, 2)) << "the inside stays as it was";
}
