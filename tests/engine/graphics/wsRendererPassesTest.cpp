// The renderer's passes over a packet, on the null device: draw order, state groups and their
// render states, the depth pass, fades and the 2D classes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/graphics/wsDynamicGeometryRing.h"
#include "engine/scene/elVisualFlare.h"
#include "engine/scene/wsPostFxManager.h"
#include "engine/scene/wsVisual3dContext.h"
#include "tests/engine/scene/drawFixture.h"

namespace {

// The high word carries the class bits and order value, and the low word carries the shader byte
// and ordering bits. The tag in data[3] lets the test read the sorted order back.
wsDrawEntry entry(uint32_t high, uint32_t low, float depth = 0.0f, uint32_t tag = 0) {
    wsDrawEntry e;
    e.key = uint64_t(high) << 32 | low;
    e.depth = depth;
    e.data[3] = tag;
    return e;
}

// Reads the tags back in list order, which shows where each entry ended up after sorting.
std::vector<uint32_t> tags(const wsDrawList& list) {
    std::vector<uint32_t> out;
    for (const wsDrawEntry& e : list) out.push_back(e.data[3]);
    return out;
}

// Registers a texture pack with two flat 4 x 4 pictures, the ship model, and a sprite pack holding
// an 8 x 8 white arrow. The record is cleared after the base setup so each test sees only its own
// device calls.
struct Passes : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        null.device().record().clear();
        elTexturePackWriter models;
        models.addPicture("hull", flatPicture(4, 4, 200, 10, 10), false);
        models.addPicture("glow", flatPicture(4, 4, 10, 200, 10), false);
        addPack("test", models);
        addModel("test/ship", shipModel());
        elTexturePackWriter sprites;
        sprites.addPicture("arrow", flatPicture(8, 8, 255, 255, 255), false);
        addSpritePack("hud", sprites);
    }
    // Draws from the renderer's dynamic ring with its blank texture: the fades.
    std::vector<uint32_t> fadeColours() {
        std::vector<uint32_t> colours;
        for (const pfDrawRecord& draw : null.device().record().draws) {
            // Only ring draws textured with the blank texture count as fades; sprites use their
            // own textures.
            if (draw.stream0 != null.renderer.ring.vertexBuffer() ||
                draw.texture0 != null.renderer.blankTexture)
                continue;
            void* data = nullptr;
            // Each immediate vertex takes 24 bytes, so minVertex * 24 locates the draw's first
            // vertex, whose colour is the fade colour.
            if (draw.stream0->lock(draw.minVertex * 24, 24, &data, 0) != pfResults::ok) continue;
            colours.push_back(static_cast<const wsImmediateVertex*>(data)->colour);
            draw.stream0->unlock();
        }
        return colours;
    }
};

}  // namespace

TEST(wsRendererPasses, KeysShareAStateGroupByStateBitsAndShaderOnly) {
    // base is an opaque key with shader byte 5 in the low word.
    const uint64_t base = uint64_t(wsDrawKey::opaque) << 32 | 0x00050000;
    struct Case {
        const char* what;
        uint64_t other;
        bool same;
    };
    // Only the class bits and the shader byte split state groups. Low ordering bits, the order
    // bits in the high word and the top two bits do not split them; another shader or an added
    // blended or screen-space bit does.
    const Case cases[] = {
        {"ordering bits", base | 0x0000FFFF | (uint64_t(0x003FFFFF) << 32), true},
        {"another shader", (base & ~uint64_t(0x00FF0000)) | 0x00060000, false},
        {"blended too", base | uint64_t(wsDrawKey::blended) << 32, false},
        {"screen space", base | uint64_t(wsDrawKey::screenSpace) << 32, false},
        {"the top bits", base | uint64_t(0xC0000000) << 32, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wsRenderer::sameDrawState(base, c.other), c.same) << c.what;
}

TEST(wsRendererPasses, ListsSortByKeyThenBlendedFarToNearAndTwoDByClass) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsViewportRenderData view(false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Opaque entries sort by key and keep their order when keys are equal, then the depth-only
    // entry follows, so firstTransparent is 3. Blended entries sort by order value, then far to
    // near. A NaN depth has no fixed place, so the test drops tag 7 before comparing.
    view.drawList3d = {
        entry(wsDrawKey::blended | 0x2, 0, 5.0f, 1),  // order value (key >> 24) of 2 << 8
        entry(wsDrawKey::blended, 0, 1.0f, 2),         entry(wsDrawKey::depthOnly, 0, 0.0f, 3),
        entry(wsDrawKey::opaque, 0x00070000, 0.0f, 4), entry(wsDrawKey::blended, 0, 9.0f, 5),
        entry(wsDrawKey::opaque, 0x00070000, 0.0f, 6),  // equal keys keep their order
        entry(wsDrawKey::blended, 0, nan, 7),
    };
    // The three 2D entries come out as 3, 2, 1: the one with no data set first, then data[0] = 9,
    // then data[2] = 4.
    view.drawList2d = {entry(0, 0, 0, 1), entry(0, 0, 0, 2), entry(0, 0, 0, 3)};
    view.drawList2d[0].data[2] = 4;
    view.drawList2d[1].data[0] = 9;
    null.renderer.sortDrawLists(view);
    const std::vector<uint32_t> order = tags(view.drawList3d);
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.begin() + 3),
              (std::vector<uint32_t>{4, 6, 3}));
    EXPECT_EQ(view.firstTransparent, 3u);
    EXPECT_EQ(order.back(), 1u) << "a higher order value draws later";
    const std::vector<uint32_t> middle(order.begin() + 3, order.end() - 1);
    std::vector<uint32_t> withoutNan;
    for (uint32_t tag : middle)
        if (tag != 7) withoutNan.push_back(tag);
    EXPECT_EQ(withoutNan, (std::vector<uint32_t>{5, 2})) << "far before near";
    EXPECT_EQ(tags(view.drawList2d), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(view.sorted, 1);
}

TEST(wsRendererPasses, EachKeySetsTheStatesItsClassNeeds) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsViewportRenderData view(false);
    const pfDeviceState& state = null.device().state();
    // The device's state carries over between calls, so each block below checks only what that key
    // changes or must set back.
    auto apply = [&](uint32_t high) {
        null.renderer.applyDrawState(entry(high, 0x00010000), view);
    };
    auto rs = [&](pfRenderState s) { return state.renderState(s); };

    // Opaque draws cull clockwise faces, test and write depth, blend and alpha-test nothing, write
    // all four colour channels, and filter mips linearly.
    apply(wsDrawKey::opaque);
    EXPECT_EQ(rs(pfRenderState::cullMode), pfCull::cw);
    EXPECT_EQ(rs(pfRenderState::zFunc), pfCmp::lessEqual);
    EXPECT_EQ(rs(pfRenderState::zWriteEnable), 1u);
    EXPECT_EQ(rs(pfRenderState::alphaBlendEnable), 0u);
    EXPECT_EQ(rs(pfRenderState::alphaTestEnable), 0u);
    EXPECT_EQ(rs(pfRenderState::colorWriteEnable), 0xFu);
    EXPECT_EQ(state.samplerState(0, pfSamplerState::mipFilter), uint32_t(pfTextureFilter::linear));

    // Alpha-tested draws keep pixels with alpha of at least 127.
    apply(wsDrawKey::alphaTested);
    EXPECT_EQ(rs(pfRenderState::alphaTestEnable), 1u);
    EXPECT_EQ(rs(pfRenderState::alphaFunc), pfCmp::greaterEqual);
    EXPECT_EQ(rs(pfRenderState::alphaRef), 127u);

    // Depth priming turns colour writes off and raises the alpha reference to 223.
    apply(wsDrawKey::depthPriming);
    EXPECT_EQ(rs(pfRenderState::alphaRef), 223u);
    EXPECT_EQ(rs(pfRenderState::colorWriteEnable), 0u);

    // Blended screen-space draws use source-alpha blending with depth always passing and
    // unwritten, no culling, clamped addressing and an alpha reference of 1.
    apply(wsDrawKey::blended | wsDrawKey::screenSpace);
    EXPECT_EQ(rs(pfRenderState::alphaBlendEnable), 1u);
    EXPECT_EQ(rs(pfRenderState::srcBlend), pfBlend::srcAlpha);
    EXPECT_EQ(rs(pfRenderState::destBlend), pfBlend::invSrcAlpha);
    EXPECT_EQ(rs(pfRenderState::zWriteEnable), 0u);
    EXPECT_EQ(rs(pfRenderState::zFunc), pfCmp::always);
    EXPECT_EQ(rs(pfRenderState::cullMode), pfCull::none);
    EXPECT_EQ(rs(pfRenderState::alphaRef), 1u);
    EXPECT_EQ(state.samplerState(0, pfSamplerState::addressU), pfAddress::clamp);
    EXPECT_EQ(rs(pfRenderState::colorWriteEnable), 0xFu);

    // A stencil write takes its alpha reference from the view, here 128, and replaces stencil with
    // 16 through mask 0x7F where the test passes. A stencil test keeps the stencil and drops the
    // alpha reference back to 1. A depth-only key turns stencil and colour writes off.
    view.alphaReference = 128;
    apply(wsDrawKey::stencilWrite);
    EXPECT_EQ(rs(pfRenderState::stencilEnable), 1u);
    EXPECT_EQ(rs(pfRenderState::stencilFunc), pfCmp::greater);
    EXPECT_EQ(rs(pfRenderState::stencilRef), 16u);
    EXPECT_EQ(rs(pfRenderState::stencilPass), pfStencilOp::replace);
    EXPECT_EQ(rs(pfRenderState::stencilWriteMask), 0x7Fu);
    EXPECT_EQ(rs(pfRenderState::alphaRef), 128u);
    apply(wsDrawKey::stencilTest);
    EXPECT_EQ(rs(pfRenderState::stencilPass), pfStencilOp::keep);
    EXPECT_EQ(rs(pfRenderState::alphaRef), 1u);
    apply(wsDrawKey::depthOnly);
    EXPECT_EQ(rs(pfRenderState::stencilEnable), 0u);
    EXPECT_EQ(rs(pfRenderState::colorWriteEnable), 0u);
}

TEST_F(Passes, TheDepthPassRunsWhenWantedAndDrawsOnlyWhatWritesDepth) {
    elSSP<elVisual3d> ship(new elVisual3d());
    ship->model = elModelResource("test/ship");
    viewport->addVisual(ship.get());
    frame();
    auto depthTargetClears = [&] {
        size_t n = 0;
        for (const pfClearRecord& clear : null.device().record().clears)
            if (clear.renderTarget0 == null.renderer.depthTargetSurface) ++n;
        return n;
    };
    auto depthDraws = [&] {
        size_t n = 0;
        for (const pfDrawRecord& draw : null.device().record().draws)
            if (draw.renderTarget0 == null.renderer.depthTargetSurface) ++n;
        return n;
    };
    EXPECT_EQ(depthTargetClears(), 0u) << "nothing wants the scene's depth";
    // A scene-colour flare reads the scene's depth.
    elSSP<elVisualFlare> flare(new elVisualFlare());
    flare->kind = 7;
    viewport->addVisual(flare.get());
    null.device().record().clear();
    frame();
    EXPECT_EQ(depthTargetClears(), 1u) << "a scene-colour flare asks for the depth";
    viewport->removeVisual(flare.get());
    null.device().record().clear();
    frame();
    EXPECT_EQ(depthTargetClears(), 0u);
    // Forcing the depth-normal pass clears the depth target once and draws only the ship's three
    // opaque primitives into it.
    null.renderer.depthNormalPass = true;
    null.device().record().clear();
    frame();
    EXPECT_EQ(depthTargetClears(), 1u);
    EXPECT_EQ(depthDraws(), 3u) << "the three opaque primitives";
    EXPECT_EQ(null.device().state().renderTargets[1], nullptr) << "the normal target unbound";

    // A faded opaque mesh: its depth-only entry is drawn in the colour pass, never the depth.
    ship->alpha = 128;
    null.device().record().clear();
    frame();
    EXPECT_EQ(depthDraws(), 0u);
    size_t colourDraws = 0;
    // Not counting the frame's final copy onto the back buffer.
    for (const pfDrawRecord& draw : null.device().record().draws)
        if (draw.indexed && draw.renderTarget0 != null.renderer.depthTargetSurface &&
            draw.renderTarget0 != null.device().backBuffer())
            ++colourDraws;
    EXPECT_EQ(colourDraws, 6u) << "each primitive blended and again for depth";

    // depthNormalPass is still on here, so the pass clears even with no view left.
    viewport->removeVisual(ship.get());
    null.device().record().clear();
    frame();
    EXPECT_EQ(depthTargetClears(), 1u) << "without views the level's pass still clears";
}

TEST_F(Passes, ALayerFadeIsDrawnOncePerChannelOverTheLaterViewOfTheLayer) {
    // A second, later viewport that takes the layer's fades while its fades flag is set.
    elSSP<elViewport> later(new elViewport(elInstance("later"), 5, 8, 0, 0));
    later->x0 = 100;
    later->width = 200.0f;
    device.setLayerFade(0.5f, 0, 0, 0);
    device.setLayerFade(-0.25f, 1, 0, 0);
    viewport->viewportFadeEnabled = 1;
    viewport->viewportFade = 1.0f;
    frame();
    // Fades map to alpha over 255: the view's fade of 1.0 gives white at 0xFF, channel 0 at 0.5
    // gives white at 0x7F, and channel 1 at -0.25 gives black at 0x3F.
    EXPECT_EQ(fadeColours(), (std::vector<uint32_t>{0xFFFFFFFF, 0x7FFFFFFF, 0x3F000000}))
        << "the view's own fade, then channel 0 and channel 1 of the layer";
    // With the later view's fades flag cleared and the view's own fade off, the two layer fades
    // move to the earlier view.
    later->flags &= ~elViewportFlag::fades;
    viewport->viewportFadeEnabled = 0;
    null.device().record().clear();
    frame();
    EXPECT_EQ(fadeColours().size(), 2u) << "the earlier view takes them";
    later.release();
}

TEST_F(Passes, TwoDEntriesDrawInTheirPassesOverTheScreenOrTheirView) {
    // Puts the view at 100, 50 with a size of 200 x 100, so view-placed draws can be told from
    // screen-wide ones.
    viewport->x0 = 100;
    viewport->y0 = 50;
    viewport->x1 = 299;
    viewport->y1 = 149;
    viewport->width = 200.0f;
    viewport->height = 100.0f;
    // passFlagA draws the sprite before the view's 3D entries and passFlagB right after them; with
    // neither flag the sprite goes to the 2D pass.
    auto add = [&](uint8_t before, uint8_t after) {
        elSSP<elVisual2d> sprite(
            new elVisual2d(elTextureResource("hud"), elTextureResource("arrow")));
        sprite->passFlagA = before;
        sprite->passFlagB = after;
        viewport->addVisual(sprite.get());
        return sprite;
    };
    elSSP<elVisual2d> overlay = add(0, 0);
    elSSP<elVisual2d> under = add(1, 0);
    elSSP<elVisual2d> over = add(0, 1);
    elSSP<elVisual2d> placed = add(0, 0);
    // Placing the sprite with the view's camera confines it to the view's rectangle.
    placed->placement = new elVisual2dPlacement();
    placed->placement->camera = viewport->camera;
    under->colour = elVec4(1, 0, 0, 1);
    over->colour = elVec4(0, 1, 0, 1);
    placed->colour = elVec4(0, 0, 1, 1);
    frame();
    std::vector<uint32_t> colours;
    std::vector<pfViewport> viewports;
    for (const pfDrawRecord& draw : null.device().record().draws) {
        // The frame's final copy onto the back buffer draws from the ring too.
        if (draw.stream0 != null.renderer.ring.vertexBuffer() ||
            draw.renderTarget0 == null.device().backBuffer())
            continue;
        void* data = nullptr;
        // At 24 bytes per vertex the draw's first vertex holds the sprite's colour.
        ASSERT_EQ(draw.stream0->lock(draw.minVertex * 24, 24, &data, 0), pfResults::ok);
        colours.push_back(static_cast<const wsImmediateVertex*>(data)->colour);
        draw.stream0->unlock();
        viewports.push_back(draw.viewport);
    }
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0], 0xFFFF0000u) << "before the view's 3D entries";
    EXPECT_EQ(colours[1], 0xFF00FF00u) << "right after them";
    EXPECT_EQ(viewports[0].width, 1024u) << "screen-space entries cover the screen";
    // The 2D pass: the plain sprite on the screen, the placed one in the view's rectangle.
    const bool placedFirst = colours[2] == 0xFF0000FFu;
    const pfViewport& inView = viewports[placedFirst ? 2 : 3];
    const pfViewport& onScreen = viewports[placedFirst ? 3 : 2];
    EXPECT_EQ(inView.x, 100u);
    EXPECT_EQ(inView.y, 50u);
    EXPECT_EQ(inView.width, 200u);
    EXPECT_EQ(onScreen.width, 1024u);
}

TEST_F(Passes, CaptureViewsAreDrawnLayerByLayerAndClearedAfterwards) {
    // A capture view holding an unculled ship; it is drawn and cleared after the main scene.
    elSSP<elViewport> capture(new elViewport(elInstance("capture"), 0, 8, 3, 3));
    capture->camera = viewport->camera;
    elSSP<elVisual3d> ship(new elVisual3d());
    ship->model = elModelResource("test/ship");
    ship->flags &= ~elVisual3d::kCull;
    capture->addVisual(ship.get());
    device.setClearColour(elVec4(0, 0, 1, 1), 0);
    frame();
    const pfDeviceRecord& record = null.device().record();
    // The capture step clears to the set blue, 0xFF0000FF in ARGB.
    ASSERT_EQ(record.clears.size(), 2u) << "the frame's clear, then the capture step's";
    EXPECT_EQ(record.clears[1].colour, 0xFF0000FFu);
    size_t drawsBefore = 0;
    for (const pfDrawRecord& draw : record.draws)
        drawsBefore += draw.indexed && draw.renderTarget0 != null.device().backBuffer() ? 1 : 0;
    // The three indexed draws are the ship's primitives, leaving out the final copy onto the back
    // buffer.
    EXPECT_EQ(drawsBefore, 3u);
    capture.release();
}

TEST_F(Passes, TheFinalCopyIsTheDevicesCopyUnlessFxaaResolvesIt) {
    wsShaderManager* shaders = wsShaderManager::get();
    // Without FXAA the final copy is one stretchRect with no draw onto the back buffer. With FXAA,
    // one draw lands on the back buffer, using the FXAA table entry's programs.
    for (const bool fxaa : {false, true}) {
        null.renderer.fxaa = fxaa;
        null.device().record().clear();
        frame();
        const pfDeviceRecord& record = null.device().record();
        size_t ontoBackBuffer = 0;
        for (const pfDrawRecord& draw : record.draws)
            ontoBackBuffer += draw.renderTarget0 == null.device().backBuffer();
        if (!fxaa) {
            // A plain copy changes no pixel: no full-screen pass shades it.
            EXPECT_EQ(ontoBackBuffer, 0u);
            EXPECT_EQ(record.count(pfDeviceCall::stretchRect), 1u);
            continue;
        }
        ASSERT_EQ(ontoBackBuffer, 1u);
        const pfDrawRecord& last = record.draws.back();
        wsShader* copy = shaders->tableEntry(0, wsShaderManager::kFxaa);
        EXPECT_EQ(last.pixelProgram, copy->pixelProgram());
        EXPECT_EQ(last.vertexProgram, copy->vertexProgram());
    }
}

TEST_F(Passes, InALevelTheSceneIsCopiedOnlyIntoTheTargetThatIsSampled) {
    // Default level options create the post-effect targets that the scene is copied into.
    device.setupLevelRendering(wsLevelRenderingOptions{});
    wsPostFxManager* postFx = wsPostFxManager::get();
    ASSERT_NE(postFx->target(0).texture, nullptr);
    ASSERT_NE(postFx->target(1).texture, nullptr);
    null.device().record().clear();
    frame();
    // The scene into target 0, the frame onto the back buffer; nothing into targets 1 and 2.
    EXPECT_EQ(null.device().record().count(pfDeviceCall::stretchRect), 2u);
    device.releaseLevelRendering(1, 1, 1);
}

TEST_F(Passes, CaptureStepsThatDrawNothingNeitherCopyNorClearAgain) {
    // Requests capture target 5, 64 x 32.
    const wsCaptureRequest request{5, 64, 32, 0};
    wsLevelRenderingOptions options;
    options.postProcessingWords[1] = 1;
    options.captureRequests = &request;
    device.setupLevelRendering(options);
    ASSERT_NE(wsPostFxManager::get()->getCaptureTarget(5), nullptr);
    elSSP<elViewport> capture(new elViewport(elInstance("capture"), 0, 8, 5, 3));
    capture->camera = viewport->camera;
    device.setClearColour(elVec4(0, 0, 1, 1), 0);
    const pfDeviceRecord& record = null.device().record();
    // Per frame: the scene copy and the final copy, plus the capture's copy when it is made.
    const auto copiesAndClears = [&] {
        null.device().record().clear();
        frame();
        return std::pair(record.count(pfDeviceCall::stretchRect), record.clears.size());
    };
    // The first frame copies into the capture target, giving three copies. An unchanged clear
    // colour skips that copy, and a new colour brings it back. Only the frame's own clear is
    // recorded while the view draws nothing.
    EXPECT_EQ(copiesAndClears(), std::pair(3u, size_t(1))) << "the capture's first copy";
    EXPECT_EQ(copiesAndClears(), std::pair(2u, size_t(1))) << "it already holds that clear";
    device.setClearColour(elVec4(1, 0, 0, 1), 0);
    EXPECT_EQ(copiesAndClears(), std::pair(3u, size_t(1))) << "another clear colour";
    // A capture view that draws is copied and cleared after every frame.
    elSSP<elVisual3d> ship(new elVisual3d());
    ship->model = elModelResource("test/ship");
    ship->flags &= ~elVisual3d::kCull;
    capture->addVisual(ship.get());
    // Once the capture view draws, every frame copies into it and clears it again, giving three
    // copies and two clears.
    EXPECT_EQ(copiesAndClears(), std::pair(3u, size_t(2)));
    EXPECT_EQ(copiesAndClears(), std::pair(3u, size_t(2)));
    capture->removeVisual(ship.get());
    capture.release();
    device.releaseLevelRendering(1, 1, 1);
}
