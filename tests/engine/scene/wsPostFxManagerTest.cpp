// The post-processing manager on the null device: its targets through a level and a device
// reset, the capture map, the identity colour lookup, the view fade and the release queue.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/wsPostFxManager.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/engine/graphics/ringDraws.h"
#include "tests/engine/scene/sceneFixture.h"

namespace {

// Every test runs on the null renderer and the one manager returned by get, so these checks stop a
// test before it touches either when one is missing.
struct PostFx : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(null.created);
        ASSERT_TRUE(postFx);
    }
    // The lookup's texel at a row (tonal zone) and column (channel value).
    uint32_t lookup(uint32_t row, uint32_t column) {
        pfLockedRect locked;
        EXPECT_EQ(postFx->colourLookup()->lockRect(0, locked, nullptr, 0), pfResults::ok);
        const uint32_t texel = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(locked.bits) + locked.pitch * row)[column];
        // The lock is dropped before the texel is returned, so each call leaves the texture
        // unlocked.
        postFx->colourLookup()->unlockRect(0);
        return texel;
    }

    NullRenderer null;
    wsPostFxManager* postFx = wsPostFxManager::get();
};

// The effect texture sets come from packs in memory.
struct PostFxSets : SceneFixture {
    void addPack(const char* path) {
        elTexturePackWriter pack;
        pack.addPicture("first", flatPicture(4, 4, 200, 200, 200), false);
        files.add(path, pack.write());
    }
    // getTexture hands back a counted reference, which is released at once; the pointer is kept
    // only to compare it with the manager's textures.
    pfBaseTexture* stage(uint32_t index) {
        pfBaseTexture* texture = nullptr;
        null.renderer.device->getTexture(index, &texture);
        pfBaseTexture* bound = texture;
        pfSafeRelease(texture);
        return bound;
    }
    wsPostFxManager* postFx = wsPostFxManager::get();
};

}  // namespace

TEST_F(PostFx, TargetsFollowTheFrameSizeAndOptionalOnesStayAbsent) {
    // Worked sizes for 1280 x 720: target 1 is half width (640), target 16 a quarter each way (320
    // x 180), target 8 a quarter high (180) and target 19 half high (360).
    postFx->init(1280, 720, 0, false, 0, nullptr, 0);
    EXPECT_EQ(postFx->target(0).width, 1280u);
    EXPECT_EQ(postFx->target(1).width, 640u);
    EXPECT_EQ(postFx->target(8).height, 180u);
    EXPECT_EQ(postFx->target(16).width, 320u);
    EXPECT_EQ(postFx->target(16).height, 180u);
    EXPECT_EQ(postFx->target(19).height, 360u);
    EXPECT_NE(postFx->target(0).texture, nullptr);
    EXPECT_NE(postFx->target(6).texture, nullptr);
    // With the fourth init argument false, targets 9 to 15 are not made.
    for (uint32_t i = 9; i <= 15; ++i) EXPECT_EQ(postFx->target(i).texture, nullptr) << i;
    ASSERT_NE(postFx->luminanceLevel(6), nullptr);

    // Losing the device frees every target texture and the lookup but keeps their sizes. The reset
    // rebuilds the same set, with the optional targets still absent.
    postFx->onLostDevice();
    EXPECT_EQ(postFx->target(0).texture, nullptr);
    EXPECT_EQ(postFx->colourLookup(), nullptr);
    EXPECT_EQ(postFx->target(0).width, 1280u);  // sizes are kept
    ASSERT_TRUE(postFx->onResetDevice());
    EXPECT_NE(postFx->target(0).texture, nullptr);
    for (uint32_t i = 9; i <= 15; ++i) EXPECT_EQ(postFx->target(i).texture, nullptr) << i;
    // Row 10, column 200 of the rebuilt lookup is the identity grey, 200 in each channel.
    EXPECT_EQ(lookup(10, 200) & 0xFFFFFF, 200u * 0x010101u);

    // Unlike losing the device, release also zeroes the sizes.
    postFx->release();
    EXPECT_EQ(postFx->target(0).texture, nullptr);
    EXPECT_EQ(postFx->target(0).width, 0u);
    // Outside a level a reset makes nothing.
    postFx->onLostDevice();
    ASSERT_TRUE(postFx->onResetDevice());
    EXPECT_EQ(postFx->colourLookup(), nullptr);
}

TEST_F(PostFx, OptionalTargetsAreMadeOnRequest) {
    // With the fourth argument true the optional targets are made; target 12 is 640 / 8 = 80 wide.
    postFx->init(640, 480, 0, true, 0, nullptr, 0);
    EXPECT_NE(postFx->target(12).texture, nullptr);
    EXPECT_EQ(postFx->target(12).width, 80u);
    EXPECT_NE(postFx->target(15).texture, nullptr);
}

TEST_F(PostFx, CapturesAreMappedByTheirIndex) {
    // Each request begins with its capture index: 3, 7 and 12.
    const wsCaptureRequest requests[] = {{3, 256, 128, 0}, {7, 64, 64, 0}, {12, 8, 8, 0}};
    postFx->init(640, 480, 0, false, 0, requests, 3);
    // Only two of the three requests get a target. Index 12 maps to nothing, as do an index never
    // requested and -1.
    EXPECT_EQ(postFx->captureCount(), 2u);
    EXPECT_NE(postFx->getCaptureTarget(3), nullptr);
    EXPECT_NE(postFx->getCaptureTarget(7), nullptr);
    EXPECT_NE(postFx->getCaptureTarget(3), postFx->getCaptureTarget(7));
    EXPECT_EQ(postFx->getCaptureTarget(5), nullptr);
    EXPECT_EQ(postFx->getCaptureTarget(12), nullptr);
    EXPECT_EQ(postFx->getCaptureTarget(-1), nullptr);
    postFx->release();
    // release drops the capture map along with the targets.
    EXPECT_EQ(postFx->getCaptureTarget(3), nullptr);
}

TEST_F(PostFx, TheLookupIsTheIdentityUntilAGradingChangesIt) {
    postFx->init(640, 480, 0, false, 0, nullptr, 0);
    for (uint32_t row : {0u, 128u, 255u})
        for (uint32_t column : {0u, 1u, 77u, 255u})
            EXPECT_EQ(lookup(row, column), 0xFF000000u | column * 0x010101u)
                << row << " " << column;
    wsColourGrading grading;
    grading.shadowTint = elVec3(0.5f, 0.0f, 0.0f);
    postFx->buildColourLookup(grading);
    // The darkest zone gets the shadow tint added in full.
    EXPECT_EQ(lookup(0, 0), 0xFF7F0000u);
    // A grading value that is not a number grades to black in the zones it reaches.
    grading = wsColourGrading();
    grading.shadowGamma = elVec3(std::nanf(""), 1.0f, 1.0f);
    postFx->buildColourLookup(grading);
    // The expected grey comes from wsGradeChannel itself, so the check does not restate its
    // formula.
    const uint32_t grey = wsGradeChannel(0.0f, 200.0f / 255.0f, 0, 0.5f, 1, 1, 1, 0, 0);
    // In the darkest zone the red channel, whose gamma is not a number, is 0, while green and blue
    // keep the grey.
    EXPECT_EQ(lookup(0, 200), 0xFF000000u | grey << 8 | grey);
    EXPECT_EQ(lookup(255, 200), 0xFF000000u | grey * 0x010101u)
        << "the highlight zone keeps its gamma";
}

TEST_F(PostFx, ViewFadesAreWhiteOrBlackByTheirSign) {
    wsViewportRenderData view(false);
    view.left = 10;
    view.top = 20;
    view.width = 100;
    view.height = 50;
    // Resetting the ring and starting a scene and overlay leaves takeRingDraws only this test's
    // quads.
    null.renderer.ring.resetCursors();
    null.device().beginScene();
    null.renderer.beginScreenOverlay();
    null.device().record().clear();
    postFx->drawViewportFade(view, 0.0f);
    EXPECT_TRUE(takeRingDraws(null.renderer).empty());
    postFx->drawViewportFade(view, -0.25f);
    postFx->drawViewportFade(view, 1.0f);
    null.device().endScene();
    std::vector<RingDraw> draws = takeRingDraws(null.renderer);
    ASSERT_EQ(draws.size(), 2u);
    // A fade of -0.25 draws black with alpha 0.25 x 255 = 63.75, stored as 0x3F.
    EXPECT_EQ(draws[0].vertices[0].colour, 0x3F000000u);
    // Corner 2 is the view's far corner: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_FLOAT_EQ(draws[0].vertices[2].x, 110.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].y, 70.0f);
    // A positive fade of 1 draws opaque white.
    EXPECT_EQ(draws[1].vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(null.renderer.drawCounters[wsRenderer::kDrawPostFx].calls, 2u);
}

TEST_F(PostFx, QueuedRecordsAreReleasedOnceAndStrangersIgnored) {
    wsFlareQueryRecord* record = postFx->createQueryRecord();
    wsFlareQueryRecord* kept = postFx->createQueryRecord();
    ASSERT_TRUE(record && kept);
    // The count is taken after both records exist, since the list may already hold others.
    const size_t listed = postFx->queryRecords().size();
    wsFlareQueryRecord stranger;
    // The release requests come from another thread: one record twice, a record the manager never
    // made, and null.
    std::thread destroyer([&] {
        postFx->queueRelease(record);
        postFx->queueRelease(record);
        postFx->queueRelease(&stranger);
        postFx->queueRelease(nullptr);
    });
    destroyer.join();
    postFx->processReleaseQueue();
    // The record queued twice is removed only once, and nothing else leaves the list.
    EXPECT_EQ(postFx->queryRecords().size(), listed - 1);
    postFx->queueRelease(kept);
    postFx->processReleaseQueue();
    EXPECT_EQ(postFx->queryRecords().size(), listed - 2);
}

TEST_F(PostFxSets, TheScanLineAndWarpTexturesReachTheirPassesWhileALevelRuns) {
    using Settings = wsRenderLayerSettings;
    // Each pack holds one 4 x 4 picture at the path the manager looks for.
    addPack("graphics/misc/postfx/batchTextures.brres");
    addPack("graphics/misc/scanlines/batchTextures.brres");
    postFx->init(640, 480, 0, false, 0, nullptr, 0);
    // The render pass makes the GPU textures of the loaded packs.
    renderPass();
    ASSERT_NE(postFx->scanlineTexture(), nullptr);
    EXPECT_NE(postFx->postEffectTexture(), nullptr);
    EXPECT_EQ(postFx->warpTexture(), nullptr) << "its pack is looked for only when it exists";

    // God rays composited with scan lines sample the scan-line texture on stage 5.
    Settings r;
    r.switches[Settings::kGodRays] = 1;
    r.switches[Settings::kScanLines] = 1;
    postFx->applyLayerEffects(r);
    // Stage 5 carries the scan-line texture when god rays and scan lines are both on.
    EXPECT_EQ(stage(5), postFx->scanlineTexture());
    postFx->release();
    EXPECT_EQ(postFx->scanlineTexture(), nullptr);
    EXPECT_EQ(postFx->postEffectTexture(), nullptr);

    // The warped radial blur puts the warp texture there once its pack exists.
    addPack("graphics/misc/nitrowarp/batchTextures.brres");
    postFx->init(640, 480, 0, false, 0, nullptr, 0);
    renderPass();
    ASSERT_NE(postFx->warpTexture(), nullptr);
    r.switches[Settings::kGodRays] = 0;
    r.switches[Settings::kGodRayBlur] = 1;
    // godRayBlurMode 1 with the god-ray blur switch on binds the warp texture on stage 5.
    r.godRayBlurMode = 1;
    postFx->applyLayerEffects(r);
    EXPECT_EQ(stage(5), postFx->warpTexture());
    postFx->release();
    EXPECT_EQ(postFx->warpTexture(), nullptr);
}
