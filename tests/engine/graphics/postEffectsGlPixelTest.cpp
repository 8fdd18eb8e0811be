// The layer effect chain and the god-ray buffer run through the renderer's own frames on the GL
// device (Mesa's software rasteriser), each checked at chosen pixels against what its program
// makes of the picture: colour offsets, pixelation, vertical smear, the radial blur towards a
// light, tone adaptation, depth of field, motion blur, and the god-ray buffer's source, mask,
// blur and bloom. The picture is the orange spark of the effects fixture in the middle of the
// frame: 255, 128, 0 within 13.9 pixels of (240, 160), black elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/elVec2.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elVisualFlare.h"
#include "tests/engine/graphics/effectsFixture.h"

namespace {

constexpr float kSparkHalf = 13.9f;
constexpr float kSparkX = 240.0f, kSparkY = 160.0f;

// Whether a position in pixels lies inside the spark (drawn over whole pixel centres).
bool inSpark(float x, float y) {
    return std::fabs(x - kSparkX) < kSparkHalf && std::fabs(y - kSparkY) < kSparkHalf;
}

struct PostGl : EffectsGl {
    void SetUp() override {
        EffectsGl::SetUp();
        if (HasFatalFailure()) return;
        setUpLevelTargets();
    }
    void expectAt(const std::vector<uint32_t>& pixels, int x, int y, float fraction,
                  int tolerance = 3) {
        const Rgb c = at(pixels, x, y);
        EXPECT_TRUE(near(c, int(std::lround(255 * fraction)), int(std::lround(128 * fraction)), 0,
                         tolerance))
            << x << "," << y << ": " << c.r << " " << c.g << " " << c.b << ", expected " << fraction
            << " of the spark";
    }
    // The god-ray buffer (target 18), half the frame's size.
    Rgb rays(int x, int y) {
        uint32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels =
            readTexture(wsPostFxManager::get()->target(18).texture, width, height);
        if (pixels.empty()) return {-1, -1, -1};
        return rgbOf(pixels[size_t(y) * width + size_t(x)]);
    }
    // A 64 x 64 white flare of a kind at a world position.
    elSSP<elVisualFlare> addFlare(int32_t kind, const elVec3& at) {
        addPack("flares", "flare", flat(64, 64, 255, 255, 255));
        elSSP<elVisualFlare> flare(new elVisualFlare());
        flare->textureSet = elModelResource("flares");
        flare->kind = kind;
        flare->position = at;
        flare->colour[0] = 1.0f, flare->colour[1] = 0.5f, flare->colour[2] = 0.25f;
        viewport->addVisual(flare.get());
        return flare;
    }
};

}  // namespace

// Each offset colour takes its channel from the picture its offset away: red from where it is,
// green from 30 pixels to the right.
TEST_F(PostGl, ColourOffsetsTakeEachChannelFromItsOwnPlace) {
    elSSP<elVisualParticles> spark = addSpark();
    const elVec4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    const elVec2 offsets[3] = {{0, 0}, {30, 0}, {0, 0}};
    device->setLayerColourOffsets(1, colours, elVec3(1, 1, 1), offsets, 1.0f, 0);
    const std::vector<uint32_t> pixels = draw("offsets", 3);
    EXPECT_TRUE(near(at(pixels, 240, 160), 255, 0, 0, 3));
    EXPECT_TRUE(near(at(pixels, 210, 160), 0, 128, 0, 3));
    EXPECT_TRUE(near(at(pixels, 300, 160), 0, 0, 0, 0));
}

// Pixelation fills each cell of 20 pixels with the picture at its middle: the cell whose middle
// lies in the spark takes its colour also where the spark does not reach.
TEST_F(PostGl, PixelationFillsEachCellWithItsMiddle) {
    elSSP<elVisualParticles> spark = addSpark();
    device->setLayerEffect14(1, 20.0f, 0);
    const std::vector<uint32_t> pixels = draw("pixelation", 3);
    ASSERT_FALSE(inSpark(258, 165));
    expectAt(pixels, 258, 165, 1.0f);  // cell (12, 8): middle (250.5, 170.5)
    expectAt(pixels, 262, 165, 0.0f);  // cell (13, 8): middle (270.5, 170.5)
    expectAt(pixels, 240, 160, 1.0f);
}

// The vertical smear keeps the brightest of seven copies above each pixel, 2.5 pixels apart
// and each an eighth fainter: two steps below the spark's last row, three quarters of it.
TEST_F(PostGl, VerticalSmearDrawsFadingCopiesDownwards) {
    elSSP<elVisualParticles> spark = addSpark();
    device->enableLayerEffect15(1, 0);
    const std::vector<uint32_t> pixels = draw("smear", 3);
    expectAt(pixels, 240, 178, 0.75f);
    expectAt(pixels, 240, 150, 1.0f);
    // Nothing smears upwards, nor further than seven copies.
    expectAt(pixels, 240, 140, 0.0f);
    expectAt(pixels, 240, 200, 0.0f);
}

// The radial blur draws sixteen samples from each pixel towards the light (here one unit to
// the left of the spark, at x 184.6): from 60 pixels right of the spark four of them fall in
// it, from 6 pixels right of its middle six.
TEST_F(PostGl, RadialBlurDrawsThePictureTowardsTheLight) {
    elSSP<elVisualParticles> spark = addSpark();
    device->setLayerGodRayBlur(1, 1, 1, 1, 1, elVec3(1, 0, 0), 1.0f, 0.0f, 1.0f, 0);
    const std::vector<uint32_t> pixels = draw("radialblur", 3);
    expectAt(pixels, 300, 160, 0.25f, 4);
    expectAt(pixels, 246, 160, 0.375f, 4);
    // Beyond the light nothing is drawn towards it.
    expectAt(pixels, 150, 160, 0.0f);
}

// The adapted luminance moves each frame by the tone-map rate (a half) from where it was
// towards the luminance measured in the frame: the grey picture's 128 / 255.
TEST_F(PostGl, ToneAdaptationMovesHalfWayToTheMeasuredLuminanceEachFrame) {
    device->setClearColour(elVec4(0.5f, 0.5f, 0.5f, 1), 0);
    const float values[6] = {};
    device->setLayerEffect0(1, elVec3(), values, 0);
    device->setLayerTonemap(1, 0.5f, 0);
    const float measured = 128.0f / 255.0f;
    float before = -1.0f;
    for (int frame = 0; frame < 4; ++frame) {
        device->present();
        renderer.renderFrame();
        uint32_t width = 0, height = 0;
        const std::vector<uint32_t> adapted =
            readTexture(wsPostFxManager::get()->adaptedLuminance(), width, height);
        ASSERT_EQ(width, 8u);
        const float now = float(rgbOf(adapted[4 * 8 + 4]).r) / 255.0f;
        if (before >= 0.0f) {
            EXPECT_NEAR(now, before + 0.5f * (measured - before), 1.5f / 255.0f) << frame;
        }
        before = now;
    }
    EXPECT_NEAR(before, measured, 0.1f);
}

// Depth of field: a red square five units away stays sharp with the focal plane on it, and is
// blurred across its edges (at x 295.4) when everything from three units on is out of focus;
// its middle keeps its colour.
TEST_F(PostGl, DepthOfFieldBlursOnlyWhatLiesOutOfFocus) {
    renderer.depthNormalPass = true;
    elTexturePackWriter red;
    red.addPicture("red", flat(4, 4, 255, 0, 0), false);
    files.add("graphics/card/textures/batchTextures.brres", red.write());
    elModelDesc card = sphereModel(1.0f, "red");
    elModelMeshDesc::Part part;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners) {
        elModelVertex v;
        v.position[0] = corner[0], v.position[1] = corner[1];
        v.normal[2] = -1.0f;
        part.vertices.push_back(v);
    }
    part.indices = {0, 1, 2, 0, 2, 3};
    card.meshes[0].parts = {part};
    card.materials[0].cull = 2;
    addModel("card/card", card);
    addVisual("card/card", elVec3(0, 0, 0));
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(1, 1, 1, 1), elVec4(0, 0, 0, 1),
                       elVec4(0, 0, 0, 1));
    // In focus from five units on: nothing is blurred.
    device->setLayerDepthOfField(1, 5.0f, 4.0f, 6.0f, 0.0f, 2.0f, 1.0f, 0);
    const std::vector<uint32_t> sharp = draw("focused", 3);
    EXPECT_TRUE(near(at(sharp, 292, 160), 255, 0, 0, 2));
    EXPECT_TRUE(near(at(sharp, 299, 160), 0, 0, 0, 2));
    // Focused at one unit, fully blurred from three.
    device->setLayerDepthOfField(1, 1.0f, 0.5f, 3.0f, 1.0f, 2.0f, 1.0f, 0);
    const std::vector<uint32_t> soft = draw("unfocused", 2);
    const Rgb inside = at(soft, 292, 160), outside = at(soft, 299, 160);
    EXPECT_LT(inside.r, 235) << "the edge's inside mixes with the black beyond it";
    EXPECT_GT(outside.r, 20) << "and the black beyond with the red";
    EXPECT_TRUE(near(at(soft, 240, 160), 255, 0, 0, 2)) << "the middle keeps its colour";
}

// Motion blur averages eight samples along the way each pixel's scene point moved on the
// screen since the last frame (the camera turned by six degrees about y): the samples of a
// pixel beside the spark that fall in it give it that share of the spark's colour.
TEST_F(PostGl, MotionBlurSmearsAlongTheWayTheCameraMoved) {
    renderer.depthNormalPass = true;
    elSSP<elVisualParticles> spark = addSpark();
    elCamera& camera = *viewport->camera;
    camera.secondaryTransform = camera.transform;
    const float turn = 6.0f * 3.14159265f / 180.0f;
    const elVec3 forward(std::sin(turn), 0.0f, std::cos(turn));
    elMatrix34::lookAt(camera.transform.translation(), camera.transform.translation() + forward,
                       elVec3(0, 1, 0), camera.secondaryTransform);
    device->setLayerMotionBlur(1, 1.0f, 0.0f, 0.0f, 0, 12);
    const std::vector<uint32_t> pixels = draw("motionblur", 3);

    // Where each pixel's point (on the far plane: the spark writes no depth) was in the last
    // frame, through the same matrices.
    wsViewportRenderData view(false);
    view.cameraTransform = camera.transform;
    view.previousCameraTransform = camera.secondaryTransform;
    view.fov = camera.fov;
    view.previousFov = camera.secondaryFov;
    view.aspect = camera.aspect;
    view.nearPlane = camera.nearDistance;
    view.farPlane = camera.farDistance;
    renderer.computeViewportMatrices(view);
    int partial = 0;
    for (int x = 200; x <= 280; ++x) {
        const float u = (x + 0.5f) / kWidth, v = (kSparkY + 0.5f) / kHeight;
        const pfVector3 ndc{u * 2 - 1, 1 - v * 2, 1.0f};
        pfVector4 world, before;
        pfVec3Transform(&world, &ndc, &view.inverseViewProjection);
        const pfVector3 point{world.x / world.w, world.y / world.w, world.z / world.w};
        pfVec3Transform(&before, &point, &view.previousViewProjection);
        const float moved = (u - (before.x / before.w * 0.5f + 0.5f)) * kWidth;
        int in = 0;
        bool clear = true;
        for (int i = 0; i < 8; ++i) {
            const float sx = x + 0.5f - moved * i / 8.0f;
            in += inSpark(sx, kSparkY + 0.5f) ? 1 : 0;
            // Samples within a pixel of the spark's edge are left out of the check.
            clear = clear && std::fabs(std::fabs(sx - kSparkX) - kSparkHalf) > 1.0f;
        }
        if (!clear) continue;
        partial += in > 0 && in < 8 ? 1 : 0;
        expectAt(pixels, x, int(kSparkY), float(in) / 8.0f, 4);
    }
    EXPECT_GT(partial, 5) << "the turn smears the spark over its neighbours";
}

// A god-ray source (kind 4) at the middle of the view: the buffer holds it (64 pixels wide) at
// the light's place times the rays' intensity (2), blurred towards the light: 60 pixels away,
// eight of the sixteen samples fall on it and the ninth on its edge. The frame adds the buffer
// in the rays' colour; without the rays, the source is not drawn at all.
TEST_F(PostGl, TheGodRayBufferHoldsItsSourceBlurredTowardsTheLight) {
    renderer.depthNormalPass = true;
    elSSP<elVisualFlare> source = addFlare(4, elVec3(0, 0, 0));
    device->setLayerGodRays(1, 1, 1, 1, 1, 1.0f, 2.0f, 1.0f, 0);
    const std::vector<uint32_t> frame = draw("godrays", 3);
    wsPostFxManager* postFx = wsPostFxManager::get();
    EXPECT_NEAR(postFx->lightScreenPosition[0], 0.5f, 0.002f);
    EXPECT_NEAR(postFx->lightScreenPosition[1], 0.5f, 0.002f);
    // The source's colour (1, 0.5, 0.25) doubled, as the buffer stores it.
    EXPECT_TRUE(near(rays(119, 79), 255, 255, 128, 3));
    const Rgb half = rays(180, 80);
    EXPECT_EQ(half.r, 255);
    EXPECT_TRUE(half.g >= 126 && half.g <= 146) << half.g;
    EXPECT_TRUE(half.b >= 62 && half.b <= 74) << half.b;
    EXPECT_TRUE(near(at(frame, 240, 160), 255, 255, 128, 3));
    device->setLayerGodRays(0, 1, 1, 1, 1, 1.0f, 2.0f, 1.0f, 0);
    EXPECT_TRUE(near(at(draw("norays", 2), 240, 160), 0, 0, 0, 0));
    viewport->removeVisual(source.get());
}

// The scene in front of a god-ray source hides it from the buffer.
TEST_F(PostGl, TheSceneHidesAGodRaySourceBehindIt) {
    renderer.depthNormalPass = true;
    files.add("graphics/ball/textures/batchTextures.brres", [] {
        elTexturePackWriter pack;
        pack.addPicture("grey", flat(4, 4, 64, 64, 64), false);
        return pack.write();
    }());
    addModel("ball/ball", sphereModel(0.5f, "grey"));
    addVisual("ball/ball", elVec3(0, 0, -1));
    elSSP<elVisualFlare> source = addFlare(4, elVec3(0, 0, 0));
    device->setLayerGodRays(1, 1, 1, 1, 1, 1.0f, 2.0f, 1.0f, 0);
    draw("hiddenrays", 3);
    EXPECT_TRUE(near(rays(119, 79), 0, 0, 0, 1));
    viewport->removeVisual(source.get());
}

// Without a source the buffer holds only the scene's bloom: what the scene's grey (0.8) has
// over the threshold (0.5), scaled by one over it, in the bloom's colour.
TEST_F(PostGl, WithoutASourceTheGodRayBufferHoldsTheScenesBloom) {
    renderer.depthNormalPass = true;
    device->setClearColour(elVec4(0.8f, 0.8f, 0.8f, 1), 0);
    // A flare of another kind, behind the camera: the view has flares but no source.
    elSSP<elVisualFlare> other = addFlare(0, elVec3(0, 0, -10));
    device->setLayerGodRays(1, 1, 1, 1, 1, 1.0f, 2.0f, 1.0f, 0);
    device->setLayerGodRayBloom(1, 1, 0, 0, 1, 0.5f, 0);
    draw("bloom", 3);
    const Rgb bloom = rays(120, 80);
    EXPECT_TRUE(near(bloom, 153, 0, 0, 3)) << bloom.r << " " << bloom.g << " " << bloom.b;
    viewport->removeVisual(other.get());
}
