// Frame building on the game thread: which viewports are built, what their records carry, the
// visual walk with its context factory, and the rotations of the frame packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/elClock.h"
#include "engine/scene/wsVisual2dContext.h"
#include "engine/scene/wsVisual3dContext.h"
#include "tests/engine/physics/recordingGraphics.h"
#include "tests/engine/scene/drawFixture.h"

namespace {

// Each test gets a sprite pack "hud" with the pictures "arrow" and "ring", a model pack "test",
// and two models, "test/ship" and "test/other", both built from shipModel(). Having two models
// lets a test swap a visual's model and see what the change does to its context.
struct Frames : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        elTexturePackWriter sprites;
        sprites.addPicture("arrow", flatPicture(8, 8, 255, 255, 255), false);
        sprites.addPicture("ring", flatPicture(8, 8, 255, 255, 255), false);
        addSpritePack("hud", sprites);
        elTexturePackWriter models;
        models.addPicture("hull", flatPicture(4, 4, 200, 10, 10), false);
        models.addPicture("glow", flatPicture(4, 4, 10, 200, 10), false);
        addPack("test", models);
        addModel("test/ship", shipModel());
        addModel("test/other", shipModel());
    }
    // Makes a viewport with the given name, priority and flags, and keeps a reference in extra so
    // it stays alive for the whole test and is dropped in TearDown.
    elSSP<elViewport> addViewport(const char* name, int32_t priority, uint32_t flags) {
        elSSP<elViewport> v(new elViewport(elInstance(name), priority, 8, 0, 0));
        v->flags = flags;
        extra.push_back(v);
        return v;
    }
    // A 2d visual that draws one picture of the "hud" pack; it is "arrow" unless another picture
    // is named.
    elSSP<elVisual2d> sprite(const char* texture = "arrow") {
        return elSSP<elVisual2d>(
            new elVisual2d(elTextureResource("hud"), elTextureResource(texture)));
    }
    // A 3d visual with only its model set, "test/ship" by default.
    elSSP<elVisual3d> ship(const char* model = "test/ship") {
        elSSP<elVisual3d> visual(new elVisual3d());
        visual->model = elModelResource(model);
        return visual;
    }
    // The viewport names of the packet built last.
    std::vector<std::string> builtNames() {
        std::vector<std::string> names;
        // The current packet index names the packet the next frame builds into, and the two
        // packets take turns. Flipping the low bit therefore gives the packet just built; after
        // the first frame that is packet 0, as the rotation test checks.
        for (const wsViewportRenderData* r : device.packet(device.getPacketIndex() ^ 1).viewports)
            names.push_back(r->name);
        return names;
    }
    void TearDown() override {
        // The added viewports are released before the fixture's own teardown runs.
        extra.clear();
        DrawFixture::TearDown();
    }

    std::vector<elSSP<elViewport>> extra;
};

}  // namespace

// A game frame builds only viewports that are active, have no parent and carry none of the
// asynchronous, notBuiltA or notBuiltB flags, in priority order. So "first", at -5, comes before
// "main", and the asynchronous viewport is left for a loading frame.
TEST_F(Frames, PresentBuildsTheActiveTopViewportsOfItsOwnKindInPriorityOrder) {
    const uint32_t defaults = elViewportFlag::defaults;
    addViewport("first", -5, defaults);
    addViewport("loading", 1, defaults | elViewportFlag::asynchronous);
    addViewport("excluded", 2, defaults | elViewportFlag::notBuiltA);
    addViewport("excludedToo", 2, defaults | elViewportFlag::notBuiltB);
    addViewport("inactive", 3, defaults)->active = 0;
    addViewport("child", 4, defaults)->parent = viewport;
    frame();
    EXPECT_EQ(builtNames(), (std::vector<std::string>{"first", "main"}));

    // A loading frame is built with true and submitted with false, then drawn; it builds the
    // asynchronous viewport alone and marks its packet asynchronous.
    device.beginFrame();
    device.buildFrame(true);
    device.submitFrame(false);
    null.renderer.renderFrame();
    EXPECT_EQ(builtNames(), (std::vector<std::string>{"loading"}));
    EXPECT_EQ(device.packet(device.getPacketIndex() ^ 1).asynchronous, 1);
}

// A record copies its viewport's state when it is built. Fog goes across only with
// elViewportFlag::fog, which "main" lacks here, and the light placed at (0, 0, 2) arrives as the
// unit direction (0, 0, 1).
TEST_F(Frames, RecordsCarryTheViewportsCameraRectangleFogLightsAndLayerValues) {
    viewport->fogs[0].enabled = 1;
    viewport->fogs[0].start = 12.0f;
    viewport->camera->setFov(50.0f);
    viewport->setLight(0, elVec3(0, 0, 2), elVec4(0.25f, 0, 0, 1), elVec4(), elVec4());
    device.setLayerFloat(0, 0.5f);
    device.setLayerFade(-0.75f, 1, 0, 0);
    device.setLayerTonemap(1, 0.3f, 0);
    const wsViewportRenderData& plain = frame();
    EXPECT_STREQ(plain.name, "main");
    EXPECT_EQ(plain.fogs[0].enabled, 0) << "fog reaches the renderer only with its flag";
    EXPECT_EQ(plain.fov, 50.0f);
    EXPECT_EQ(plain.cameraTransform.translation(), elVec3(0, 0, -10));
    // Right and bottom are the last pixel column and row, 1024 - 1 and 768 - 1.
    EXPECT_EQ(plain.right, 1023.0f);
    EXPECT_EQ(plain.bottom, 767.0f);
    EXPECT_EQ(plain.lightDirections[0], elVec3(0, 0, 1));
    EXPECT_EQ(plain.lightColours[0][0].x, 0.25f);
    EXPECT_EQ(plain.layerFloat, 0.5f);
    EXPECT_EQ(plain.fade2d, -0.75f);
    EXPECT_EQ(plain.layerSettings.switches[wsRenderLayerSettings::kToneMap], 1);
    EXPECT_EQ(plain.layerSettings.rectangle[1], 1023.0f) << "left, right, top, bottom, ...";
    EXPECT_EQ(plain.alphaReference, 128);

    // Fog is turned on and layer settings off, then the tone map is switched off. The second of
    // the next two frames builds into the same packet as plain, and its record still holds the
    // tone-map switch written in that earlier frame.
    viewport->flags = (viewport->flags | elViewportFlag::fog) & ~elViewportFlag::layerSettings;
    device.setLayerTonemap(0, 0.3f, 0);
    frame();
    const wsViewportRenderData& fogged = frame();
    EXPECT_EQ(fogged.fogs[0].enabled, 1);
    EXPECT_EQ(fogged.fogs[0].start, 12.0f);
    EXPECT_EQ(fogged.layerSettings.switches[wsRenderLayerSettings::kToneMap], 1)
        << "without the flag the record keeps what it held";
}

// Sixteen added viewports plus "main" make seventeen records per frame, and the one returned is
// among the packet's. The fourth frame leaves the free count where the second left it, so no
// records are made after the first round and none are lost.
TEST_F(Frames, RecordsAreMadeOnlyPastTheSixteenInHandAndThenReused) {
    for (int i = 0; i < 16; ++i) addViewport("more", 1, elViewportFlag::defaults);
    const wsViewportRenderData* seventeenth = &frame();
    const std::set<const wsViewportRenderData*> first(
        device.packet(device.getPacketIndex() ^ 1).viewports.begin(),
        device.packet(device.getPacketIndex() ^ 1).viewports.end());
    EXPECT_TRUE(first.count(seventeenth));
    frame();
    const uint32_t spare = device.freeViewportRecords();
    frame();
    const std::set<const wsViewportRenderData*> third(
        device.packet(device.getPacketIndex() ^ 1).viewports.begin(),
        device.packet(device.getPacketIndex() ^ 1).viewports.end());
    EXPECT_EQ(first, third) << "the packet's records come round again";
    frame();
    EXPECT_EQ(device.freeViewportRecords(), spare);
}

TEST_F(Frames, ThePacketCarriesTheFrameTimeAFrameLateAndTheRotations) {
    // Keeps each buffer index passed to advanceFrame, in call order.
    struct Primitives : RecordingDrawPrim {
        void advanceFrame(uint32_t buffer) override { buffers.push_back(buffer); }
        std::vector<uint32_t> buffers;
    } primitives;
    // One tyre-track point is queued before the frame. Its colour (1, 0, 0, 1) comes out packed as
    // 0xFFFF0000, with alpha in the top byte and then red.
    device.addTyreTrackPoint(3, 1, elVec3(1, 2, 3), elVec3(0, 1, 0), elVec2(0, 1), 0.5f, 1.0f,
                             elVec4(1, 0, 0, 1));
    frame();
    // The first frame builds into packet 0 with frame time 0, draw-prim buffer 0 and string pool
    // 0, and the queued tyre-track inputs move into it.
    const wsRenderFrame& zero = device.packet(0);
    EXPECT_EQ(zero.frameTime, 0.0f);
    EXPECT_EQ(zero.drawPrimBuffer, 0u);
    EXPECT_EQ(zero.stringPool, &device.stringPool(0));
    ASSERT_EQ(zero.tyreTrackInputs.size(), 1u);
    EXPECT_EQ(zero.tyreTrackInputs[0].colour, 0xFFFF0000u);
    EXPECT_TRUE(device.tyreTrackInputs().empty()) << "handed over, not copied";
    // The frame time read now reaches the packet of the next frame, one frame late.
    const float firstTime = device.getFrameTime();
    frame();
    EXPECT_EQ(device.packet(1).frameTime, firstTime);
    // Frames 0 to 3 go to packets 0, 1, 0, 1 and draw-prim buffers 0, 1, 2, 0, so packet 1 ends up
    // holding frame 3 with buffer 0 and string pool 0. Each frame advanceFrame is told the
    // following buffer: 1, 2, 0, 1.
    frame();
    frame();
    EXPECT_EQ(device.packet(1).drawPrimBuffer, 0u) << "frame 3 of three buffers";
    EXPECT_EQ(device.packet(1).stringPool, &device.stringPool(0));
    EXPECT_EQ(primitives.buffers, (std::vector<uint32_t>{1, 2, 0, 1}));
    EXPECT_EQ(device.getFrameNumber(), 4u);
}

// Changing the model gives the visual a new context, while the packet that drew the old context
// still refers to it. Two more frames rebuild both packets, after which only the test's own
// reference remains.
TEST_F(Frames, AContextMadeAgainLivesUntilThePacketsThatDrewItComeBack) {
    elSSP<elVisual3d> visual = ship();
    viewport->addVisual(visual.get());
    frame();
    elSSP<elVisualContext> old = visual->context;
    ASSERT_TRUE(old);
    visual->model = elModelResource("test/other");
    frame();
    EXPECT_NE(visual->context.get(), old.get());
    EXPECT_GT(old->refCount, 1) << "a packet still refers to it";
    frame();
    frame();
    EXPECT_EQ(old->refCount, 1) << "only the test's own reference is left";
}

// A sprite keeps its context while its texture stays the same. When the texture changes it gets a
// new context that names the new texture.
TEST_F(Frames, SpritesGetANewContextForANewTextureAndGroupsForEveryLeaf) {
    elSSP<elVisual2d> arrow = sprite();
    viewport->addVisual(arrow.get());
    frame();
    elVisualContext* first = arrow->context.get();
    frame();
    EXPECT_EQ(arrow->context.get(), first);
    arrow->texture = elTextureResource("ring");
    frame();
    ASSERT_NE(arrow->context.get(), first);
    EXPECT_EQ(static_cast<wsVisual2dContext*>(arrow->context.get())->textureName,
              elTextureResource("ring"));

    // The walk goes down through outer and inner and gives contexts only to the leaves, the sprite
    // and the ship, never to the groups.
    elSSP<elVisualGroup> outer(new elVisualGroup());
    elSSP<elVisualGroup> inner(new elVisualGroup());
    elSSP<elVisual2d> leaf = sprite();
    elSSP<elVisual3d> model = ship();
    inner->children.push_back(leaf);
    outer->children.push_back(inner);
    outer->children.push_back(model);
    viewport->removeVisual(arrow.get());
    viewport->addVisual(outer.get());
    const wsViewportRenderData& record = frame();
    EXPECT_TRUE(leaf->context);
    EXPECT_TRUE(model->context);
    EXPECT_FALSE(inner->context);
    EXPECT_EQ(record.drawList2d.size(), 1u);
    EXPECT_EQ(record.drawList3d.size(), 3u);
}

// A visual without modelInfo has no shadow contexts.
TEST_F(Frames, ShadowContextsComeWithTheDescriptionAndAreQueuedOncePerFrame) {
    elSSP<elVisual3d> visual = ship();
    viewport->addVisual(visual.get());
    frame();
    auto* context = static_cast<wsVisual3dContext*>(visual->context.get());
    EXPECT_FALSE(context->extraContexts[0]);

    // Shadow 0 has a model and is enabled, so it becomes a shadow-model variant. Shadow 1 has a
    // model but is not enabled, so it becomes a shadow proxy owned by the main context. The second
    // viewport shares the camera and the visual.
    visual->modelInfo = new elVisual3d::modelDescription();
    visual->modelInfo->shadowModels[0] = elModelResource("test/other");
    visual->modelInfo->shadowEnabled[0] = 1;
    visual->modelInfo->shadowModels[1] = elModelResource("test/other");
    elSSP<elViewport> second = addViewport("second", 1, elViewportFlag::defaults);
    second->camera = viewport->camera;
    second->addVisual(visual.get());
    frame();
    ASSERT_TRUE(context->extraContexts[0]);
    ASSERT_TRUE(context->extraContexts[1]);
    EXPECT_EQ(context->extraContexts[0]->variantFlags[wsVisual3dContext::kShadowModel], 1);
    EXPECT_TRUE(context->extraContexts[1]->isShadowProxy());
    EXPECT_EQ(context->extraContexts[1]->owner, context);
    const wsRenderFrame& packet = device.packet(device.getPacketIndex() ^ 1);
    ASSERT_EQ(packet.shadowCasters.size(), 1u) << "the enabled shadow, once for two viewports";
    EXPECT_EQ(packet.shadowCasters[0], context->extraContexts[0].get());
}

// A point behind the camera makes projection return false and write nothing. A point in front but
// off the rectangle also returns false, but its coordinates are written. A point on the view axis
// lands at the centre, 511.5 by 383.5.
TEST_F(Frames, PointsProjectIntoTheRectangleAndBackOntoTheNearAndFarPlanes) {
    const elCamera& camera = *viewport->camera;
    float x = -1.0f, y = -1.0f;
    EXPECT_FALSE(device.projectToScreen(camera, elVec3(0, 0, -20), x, y, *viewport));
    EXPECT_EQ(x, -1.0f) << "behind the camera nothing is written";
    EXPECT_TRUE(device.projectToScreen(camera, elVec3(0, 0, 5), x, y, *viewport));
    EXPECT_FLOAT_EQ(x, 1023.0f / 2);
    EXPECT_FLOAT_EQ(y, 767.0f / 2);
    // Screen x grows against the camera's x row (a right-handed view).
    EXPECT_TRUE(device.projectToScreen(camera, elVec3(-1, 1, 0), x, y, *viewport));
    EXPECT_GT(x, 1023.0f / 2);
    EXPECT_LT(y, 767.0f / 2);
    EXPECT_FALSE(device.projectToScreen(camera, elVec3(-100, 0, 0), x, y, *viewport));
    EXPECT_GT(x, 1023.0f) << "off the rectangle, but written";

    // The pixel unprojects to one point on the near plane and one on the far plane, at z -9.9 and
    // 790 for this camera.
    elVec3 nearPoint, farPoint;
    const float px = 700.0f, py = 200.0f;
    EXPECT_TRUE(device.unprojectFromScreen(camera, px, py, nearPoint, farPoint, *viewport));
    EXPECT_NEAR(nearPoint.z, -9.9f, 1e-5f);
    EXPECT_NEAR(farPoint.z, 790.0f, 1e-3f);
    // Either point projects back under the pixel.
    EXPECT_TRUE(device.projectToScreen(camera, farPoint, x, y, *viewport));
    EXPECT_NEAR(x, px, 0.5f);
    EXPECT_NEAR(y, py, 0.5f);
}

// Switching god-ray blur off through the Alt setter on layer 2 keeps the stored light and sets the
// mode to 0.
TEST_F(Frames, LayerSettersStoreWhatTheirSwitchesNeed) {
    const wsRenderLayerSettings& two = device.layerSettings(2);
    device.setLayerGodRayBlur(1, 0.5f, 0.5f, 0.5f, 1, elVec3(1, 2, 3), 4, 5, 6, 2);
    device.setLayerGodRayBlurAlt(0, 0, 0, 0, 0, elVec3(), 0, 0, 0, 2);
    EXPECT_EQ(two.switches[wsRenderLayerSettings::kGodRayBlur], 0);
    EXPECT_EQ(two.godRayBlurLight, elVec3(1, 2, 3)) << "off keeps the values";
    EXPECT_EQ(two.godRayBlurMode, 0);

    // Motion blur stores its second value first, giving 0.2, 0.1, 0.3; with 12 as its last
    // argument the capture stays kNoCapture.
    device.setLayerMotionBlur(1, 0.1f, 0.2f, 0.3f, 2, 12);
    EXPECT_EQ(two.motionBlur[0], 0.2f);
    EXPECT_EQ(two.motionBlur[1], 0.1f);
    EXPECT_EQ(two.motionBlur[2], 0.3f);
    EXPECT_EQ(two.motionBlurCapture, wsRenderLayerSettings::kNoCapture);

    // A second call with the same first argument leaves the first colour in place.
    device.setGlowColour(1, 0xFF000080);
    device.setGlowColour(1, 0x00FF00FF);
    EXPECT_EQ(device.layerSettings(0).glowColour.x, 1.0f) << "the same switch changes nothing";

    device.setLayerFade(-1.0f, 1, 0, 1);
    EXPECT_EQ(device.layerFade(1, 0), 0.0f) << "a second screen keeps no fades";
    device.setLayerFade(-1.0f, 1, 0, 2);
    EXPECT_EQ(device.layerFade(1, 0), -1.0f);
    device.setLayerDepthOfField(1, 1, 2, 3, 4, 5, 6, 12);  // no such layer
    device.setLayerDepthOfField(1, 1, 2, 3, 4, 5, 6, 2);
    device.setLayerFloat(2, 0.25f);

    {
        WindowThread window(null.renderer);  // runs the release command
        device.releaseLevelRendering(1, 1, 1);
    }
    // Releasing level rendering turns motion blur off and resets layer 2's float to 1. It keeps
    // the depth-of-field values, so enabling that switch again brings them back.
    EXPECT_EQ(two.switches[wsRenderLayerSettings::kMotionBlur], 0);
    EXPECT_EQ(device.layerFloat(2), 1.0f);
    device.enableLayerDepthOfField(1, 0, 2);
    EXPECT_EQ(two.switches[wsRenderLayerSettings::kDepthOfField], 1);
    EXPECT_EQ(two.depthOfField[5], 6.0f) << "the values of the earlier level come back";
}

// The pacer runs on a stepping clock. At half rate inside a level, a game frame is held to two
// display periods and a loading frame to one.
TEST_F(Frames, InALevelHalfRateHoldsGameFramesToTwoPeriodsButNotLoadingFrames) {
    // Each reading of the clock takes 50 us and sleeping moves it on: a frame's own work is
    // well inside one display period.
    struct SteppingClock : wsFrameClock {
        uint32_t counter() override {
            // Each reading moves the clock on by 50 microseconds, converted to ticks.
            now += static_cast<uint32_t>(50.0 * g_ticksPerMicrosecond);
            return now;
        }
        void sleep(uint32_t ms) override {
            now += static_cast<uint32_t>(ms * 1000.0 * g_ticksPerMicrosecond);
        }
        void sleepUntil(uint32_t deadline) override {
            // The signed difference means a deadline already passed, even across a counter wrap,
            // leaves the clock where it is.
            if (static_cast<int32_t>(deadline - now) > 0) now = deadline;
        }
        uint32_t now = 0;
    } clock;
    wsFramePacer& pacer = null.renderer.pacer();
    pacer.setClock(clock);
    pacer.start();
    pacer.setHolding(true);
    null.renderer.levelActive = true;
    null.renderer.halfRate = true;
    // A game frame built, then drawn; the periods the packet's earlier frame was held to come
    // back with the packet when the game builds into it again.
    const auto game = [&] {
        uint32_t ticks = device.present();
        null.renderer.renderFrame();
        return ticks;
    };
    const auto loading = [&] {
        device.beginFrame();
        device.buildFrame(true);
        device.submitFrame(false);
        null.renderer.renderFrame();
    };
    // The first two frames fill both packets. The third goes back into packet 0 and reports the
    // two periods its earlier game frame was held to.
    game();
    game();
    EXPECT_EQ(game(), 2u) << "a game frame in a level at half rate is held to two periods";
    loading();  // into the second packet
    // In packet 0, after a game frame, the result is 2; in packet 1, whose last frame was the
    // loading one, it is 1.
    EXPECT_EQ(game(), 2u);
    EXPECT_EQ(game(), 1u) << "the loading frame in this packet was held to one period";
    null.renderer.halfRate = false;
    // Two frames clear the half-rate holds from both packets before the check.
    game();
    game();
    EXPECT_EQ(game(), 1u);
    EXPECT_EQ(device.getTicks(), 1u);
    null.renderer.halfRate = true;
    null.renderer.levelActive = false;
    // Half rate is on again but outside a level, and both packets are cycled before the check.
    game();
    game();
    EXPECT_EQ(game(), 1u) << "outside a level nothing is held to two";
    // The pacer goes back to the system clock before the local one goes out of scope.
    pacer.setClock(wsFrameClock::system());
}
