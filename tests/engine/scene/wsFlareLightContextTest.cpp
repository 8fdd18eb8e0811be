/*
 * Tests flare and light contexts by running frames of the draw fixture. Flares take their textures
 * from the two sprite packs added in SetUp and exchange visibility with post-processing through
 * per-packet blocks. Lights copy their settings into per-packet frames. Both tests add the visual,
 * run frames and then inspect the context the viewport created.
 */
#include <gtest/gtest.h>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsLightContext.h"
#include "engine/scene/wsPostFxFlareContext.h"
#include "tests/engine/scene/drawFixture.h"

namespace {

struct FlareLightTest : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        elTexturePackWriter pack;
        // The 16-pixel width of this picture is what the flare's spriteWidth reports.
        pack.addPicture("glow", flatPicture(16, 8, 255, 240, 200), false);
        addSpritePack("flares", pack);
        elTexturePackWriter second;
        second.addPicture("ring", flatPicture(4, 4, 255, 255, 255), false);
        addSpritePack("rings", second);
    }
};

TEST_F(FlareLightTest, FlareTexturesAndVisibilityThroughThePacket) {
    elSSP<elVisualFlare> flare = new elVisualFlare();
    flare->textureSet = elModelResource("flares");
    flare->secondTextureSet = elModelResource("rings");
    flare->kind = 4;
    {
        // Without its own texture a flare takes no second one.
        flare->texture = elModelResource("absent");
        wsPostFxFlareContext missing(flare->textureSet, flare.get());
        EXPECT_EQ(missing.flareTexture, nullptr);
        EXPECT_EQ(missing.secondTexture, nullptr);
        flare->texture = elModelResource();
    }
    viewport->addVisual(flare.get());
    // The first frame creates the context, loads both textures and fills block 0 with the flare's
    // kind.
    const wsViewportRenderData& first = frame();
    ASSERT_EQ(first.flares.size(), 1u);
    auto* context = static_cast<wsPostFxFlareContext*>(flare->context.get());
    ASSERT_NE(context->flareTexture, nullptr);
    ASSERT_NE(context->secondTexture, nullptr);
    EXPECT_FLOAT_EQ(context->spriteWidth, 16.0f);
    EXPECT_EQ(context->blocks[0].kind, 4);
    // What post-processing wrote into a packet reaches the visual when that packet is built
    // again.
    context->blocks[1].visibility = 0.75f;
    flare->screenPosition[0] = 0.1f;
    flare->screenPosition[1] = 0.9f;
    // This frame builds packet 1 again and copies its visibility, 0.75, onto the visual.
    frame();
    EXPECT_FLOAT_EQ(flare->visibility, 0.75f);
    // The place on the view is not reported back: each update leaves the centre.
    EXPECT_FLOAT_EQ(flare->screenPosition[0], 0.5f);
    EXPECT_FLOAT_EQ(flare->screenPosition[1], 0.5f);
    // Drawing a flare draws nothing.
    null.device().record().clear();
    wsViewportRenderData view(false);
    // The view and the entry are both empty, and the device record must show no draw call and no
    // render-state change.
    context->draw(0, view, wsDrawEntry());
    EXPECT_EQ(null.device().record().count(pfDeviceCall::draw), 0u);
    EXPECT_EQ(null.device().record().count(pfDeviceCall::setRenderState), 0u);
    viewport->removeVisual(flare.get());
}

TEST_F(FlareLightTest, LightsAreCopiedPerPacketIntoTheLightList) {
    elSSP<elVisualLight> light = new elVisualLight();
    light->kind = elVisualLight::kSpot;
    light->position = elVec3(1, 2, 3);
    light->radius = 4.0f;
    viewport->addVisual(light.get());
    const wsViewportRenderData& record = frame();
    ASSERT_EQ(record.lights.size(), 1u);
    auto* context = static_cast<wsLightContext*>(light->context.get());
    EXPECT_EQ(context->frames[0].kind, elVisualLight::kSpot);
    EXPECT_EQ(context->frames[0].position, elVec3(1, 2, 3));
    light->radius = 9.0f;
    // The second frame fills frames[1] with the new radius 9 and leaves frames[0] at 4, so each
    // packet keeps its own copy.
    frame();
    EXPECT_FLOAT_EQ(context->frames[1].radius, 9.0f);
    EXPECT_FLOAT_EQ(context->frames[0].radius, 4.0f);
    // Made once, never again.
    frame();
    EXPECT_EQ(light->context.get(), context);
    viewport->removeVisual(light.get());
}

}  // namespace
