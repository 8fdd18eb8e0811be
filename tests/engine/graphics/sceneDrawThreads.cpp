// The game thread builds frames of changing visuals while the window thread draws the other
// packet: what each context copies for a packet must never be what the other thread touches.
// Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/wsVisual3dContext.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/engine/scene/drawFixture.h"
#include "tests/support/watchdog.h"

namespace {

// Moves the turret and fades it in and out, every frame.
struct Wobble : elVisual3d::nodeCallback {
    uint32_t frame = 0;
    void updateNodes(int32_t, elMatrix34* matrices, uint8_t* alphas, uint32_t count) override {
        ++frame;
        if (count < 2) return;
        matrices[1].translation().x += std::sin(float(frame) * 0.1f);
        alphas[1] = uint8_t(frame * 7);
    }
    void bindNodes(const char* const*, const int32_t*, const elMatrix34*, int32_t) override {}
};

struct SceneThreads : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        elTexturePackWriter models;
        models.addPicture("hull", flatPicture(4, 4, 200, 10, 10), false);
        models.addPicture("glow", flatPicture(4, 4, 10, 200, 10, 100), false);
        addPack("test", models);
        addModel("test/ship", shipModel());
        files.add("graphics/test/ship.anim.bdae", shipAnimation());
        elTexturePackWriter sprites;
        sprites.addPicture("arrow", flatPicture(8, 8, 255, 255, 255), false);
        addSpritePack("hud", sprites);
    }
    Watchdog dog{120};
};

}  // namespace

TEST_F(SceneThreads, ContextsCopyPerPacketWhileTheWindowThreadDraws) {
    Wobble wobble;
    elSSP<elVisual3d> ships[3];
    for (int i = 0; i < 3; ++i) {
        ships[i] = new elVisual3d();
        ships[i]->model = elModelResource("test/ship");
        ships[i]->shader = new elVisualShader();
        viewport->addVisual(ships[i].get());
    }
    ships[0]->nodeHook = &wobble;
    elSSP<elVisual2d> text(new elVisual2d(elTextureResource("hud"), elTextureResource("arrow")));
    text->setFrameGrid(2, 2);
    text->setFrameAnimation(0, 3, 0.02f);
    text->useFade = 1;
    viewport->addVisual(text.get());
    null.renderer.depthNormalPass = true;
    device.setLayerFade(0.25f, 0, 0, 0);

    WindowThread window(null.renderer);
    for (uint32_t n = 0; n < 300; ++n) {
        ships[1]->alpha = uint8_t(n % 2 ? 255 : 90);
        ships[1]->transform.translation().x = float(n % 7) * 0.1f;
        ships[2]->shader->dynamicColour.x = float(n) / 300.0f;
        ships[2]->shader->meshDirt.resize(n % 5);
        text->fade = n % 3 ? 0.0f : 0.5f;
        text->angle = float(n) * 0.01f;
        elSSP<elVisual2d::child> glyph(new elVisual2d::child());
        glyph->size = elVec2(0.5f, 0.5f);
        glyph->next = new elVisual2d::child();
        text->setChildren(n % 4 ? glyph.get() : nullptr);
        if (n == 150) ships[2]->model = elModelResource("test/missing");  // a new context
        device.present();
    }
    device.pauseAsync();  // every packet drawn and given back
    window.join();
    EXPECT_GT(wobble.frame, 250u);
    EXPECT_EQ(device.getFrameNumber(), 302u);
}
