// One class of each family drawn through its own programs on the GL device, checked by pixels.
#include <algorithm>
#include <cstring>

#include "engine/graphics/wsDynamicGeometryRing.h"
#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/shaders/wsShaderPostFx.h"
#include "engine/shaders/wsShaderScreen.h"
#include "engine/shaders/wsShaderSources.h"
#include "tests/engine/shaders/glShaderFixture.h"
#include "tools/elMeshGenerator.h"

namespace {

struct PixelRgb {
    int r, g, b;
};
PixelRgb pixelRgbOf(uint32_t argb) {
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}

// Position, normal, texture coordinate: vertex layout 2.
struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};

struct GlClasses : GlShaders {
    void SetUp() override {
        GlShaders::SetUp();
        view.cameraTransform = elMatrix34();
        view.cameraTransform.translation() = elVec3(0, 0, -4);
        view.fov = 60.0f;
        view.aspect = 1.0f;
        view.nearPlane = 1.0f;
        view.farPlane = 10.0f;
        renderer.computeViewportMatrices(view);
    }
    wsShader* entry(uint32_t id) { return shaders->tableEntry(0, id); }

    // A quad over the pixel rectangle in the immediate layout (position in pixels for the 2D
    // projections, or in world units for 3D ones).
    void drawQuad(float x0, float y0, float x1, float y1, float z, uint32_t colour) {
        const wsImmediateVertex v[6] = {{x0, y0, z, 0, 0, colour}, {x1, y0, z, 1, 0, colour},
                                        {x0, y1, z, 0, 1, colour}, {x1, y0, z, 1, 0, colour},
                                        {x1, y1, z, 1, 1, colour}, {x0, y1, z, 0, 1, colour}};
        device->setVertexDeclaration(renderer.vertexDeclarations[kVertexDeclarationImmediate]);
        device->drawPrimitiveUP(pfPrimitiveType::triangleList, 2, v, sizeof(wsImmediateVertex));
    }
    void drawSphere() {
        const elModelMeshDesc::Part sphere = elSphereMesh(1.0f, 32, 16);
        std::vector<LitVertex> vertices;
        for (uint32_t index : sphere.indices) {
            const elModelVertex& s = sphere.vertices[index];
            vertices.push_back({s.position[0], s.position[1], s.position[2], s.normal[0],
                                s.normal[1], s.normal[2], s.uv[0][0], s.uv[0][1]});
        }
        device->setVertexDeclaration(renderer.vertexDeclarations[2]);
        device->drawPrimitiveUP(pfPrimitiveType::triangleList, uint32_t(vertices.size() / 3),
                                vertices.data(), sizeof(LitVertex));
    }
    static pfMatrix identity() {
        pfMatrix m;
        pfMatrixIdentity(&m);
        return m;
    }
    PixelRgb at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixelRgbOf(pixels[size_t(y) * kSize + size_t(x)]);
    }
};

}  // namespace

TEST_F(GlClasses, Basic2dDrawsTheSpriteColourOnItsPixels) {
    beginFrame();
    wsShader* sprite = entry(1);
    sprite->begin(view);
    sprite->setObject(identity(), nullptr, nullptr, -1);
    renderer.setTexture(0, renderer.blankTexture);
    drawQuad(7.5f, 7.5f, 23.5f, 15.5f, 0.0f, 0xFF40C080);
    const std::vector<uint32_t> p = readBack();
    const PixelRgb inside = at(p, 10, 10);
    EXPECT_EQ(inside.r, 0x40);
    EXPECT_EQ(inside.g, 0xC0);
    EXPECT_EQ(inside.b, 0x80);
    EXPECT_EQ(at(p, 7, 10).g, 0) << "nothing left of the sprite";
    EXPECT_EQ(at(p, 10, 16).g, 0) << "nor below it";
}

// The additive 2D variant, drawn with blend ONE/ONE as the 2D context draws an additive sprite,
// adds its colour weighted by its alpha: a glow fades out with its texture's alpha and with the
// sprite's, instead of adding its full colour wherever it is not wholly clear.
TEST_F(GlClasses, Basic2dAdditiveAddsItsColourWeightedByItsAlpha) {
    beginFrame(0xFF202020);
    wsShader* additive = entry(4);
    additive->begin(view);
    additive->setObject(identity(), nullptr, nullptr, -1);
    renderer.setRenderState(pfRenderState::srcBlend, pfBlend::one);
    renderer.setRenderState(pfRenderState::destBlend, pfBlend::one);
    renderer.setTexture(0, renderer.blankTexture);
    drawQuad(0.0f, 0.0f, 16.0f, float(kSize), 0.0f, 0x80C08040);   // half alpha
    drawQuad(16.0f, 0.0f, 32.0f, float(kSize), 0.0f, 0xFFC08040);  // opaque
    const std::vector<uint32_t> p = readBack();
    const PixelRgb half = at(p, 8, 8);
    EXPECT_NEAR(half.r, 0x20 + 0xC0 * 0x80 / 255, 2);
    EXPECT_NEAR(half.g, 0x20 + 0x80 * 0x80 / 255, 2);
    EXPECT_NEAR(half.b, 0x20 + 0x40 * 0x80 / 255, 2);
    const PixelRgb full = at(p, 24, 8);
    EXPECT_NEAR(full.r, 0x20 + 0xC0, 1);
    EXPECT_NEAR(full.b, 0x20 + 0x40, 1);
}

TEST_F(GlClasses, ALitSpheresBrightestPixelFacesTheLight) {
    // The light shines from the right (+x) towards -x.
    view.lightDirections[0] = elVec3(-1, 0, 0);
    view.lightColours[0][0] = elVec4(0.1f, 0.1f, 0.1f, 1);
    view.lightColours[0][1] = elVec4(0.9f, 0.9f, 0.9f, 1);
    view.lightColours[0][2] = elVec4(0, 0, 0, 1);
    beginFrame();
    renderer.setRenderState(pfRenderState::zEnable, 1);
    wsShader* lit = entry(42);  // ShaderBasic3dLit
    lit->begin(view);
    lit->setObject(identity(), nullptr, nullptr, 0);
    lit->setFloat(1.0f);
    drawSphere();
    const std::vector<uint32_t> p = readBack();
    int bestX = -1, best = -1;
    for (int x = 0; x < int(kSize); ++x) {
        const int r = at(p, x, kSize / 2).r;
        if (r > best) best = r, bestX = x;
    }
    // Where the sphere's point nearest the light lands on the screen.
    const pfVector3 lightward{1, 0, 0};
    pfVector4 clip;
    pfVec3Transform(&clip, &lightward, &view.viewProjection);
    const float facingX = (clip.x / clip.w * 0.5f + 0.5f) * kSize;
    EXPECT_NEAR(bestX, facingX, 4.0f);
    EXPECT_GT(best, 200);
    const int away = at(p, int(kSize - facingX), kSize / 2).r;
    EXPECT_LT(away, 60) << "the far side keeps the ambient only";
}

// A view without fog draws with the program whose fog leaves every colour as it is, which a
// software rasteriser shades faster; the same sphere shows the same pixels. A fog that veils
// brings the full program back, and neither swap touches another shader's program.
TEST_F(GlClasses, AViewWithoutFogDrawsTheSamePixelsWithTheFogFreeProgram) {
    view.lightDirections[0] = elVec3(-1, 0, 0);
    view.lightColours[0][0] = elVec4(0.1f, 0.1f, 0.1f, 1);
    view.lightColours[0][1] = elVec4(0.9f, 0.9f, 0.9f, 1);
    view.lightColours[0][2] = elVec4(0, 0, 0, 1);
    wsShader* lit = entry(42);  // ShaderBasic3dLit
    ASSERT_NE(lit->fogFreePixelProgram(), nullptr);
    const auto boundPixelProgram = [&] {
        pfPixelProgram* bound = nullptr;
        device->getPixelProgram(&bound);
        if (bound) bound->release();
        return bound;
    };
    const auto drawLitSphere = [&](bool useFullProgram) {
        beginFrame();
        renderer.setRenderState(pfRenderState::zEnable, 1);
        lit->begin(view);
        if (useFullProgram) device->setPixelProgram(lit->pixelProgram());
        lit->setObject(identity(), nullptr, nullptr, 0);
        lit->setFloat(1.0f);
        drawSphere();
        return readBack();
    };

    const std::vector<uint32_t> full = drawLitSphere(true);
    const std::vector<uint32_t> fogFree = drawLitSphere(false);
    EXPECT_EQ(boundPixelProgram(), lit->fogFreePixelProgram());
    EXPECT_EQ(fogFree, full);
    int brightest = 0;
    for (int x = 0; x < int(kSize); ++x) brightest = std::max(brightest, at(fogFree, x, kSize / 2).r);
    EXPECT_GT(brightest, 200) << "the sphere is drawn and lit";

    // Red fog in full from the eye on.
    view.fogs[0].enabled = 1;
    view.fogs[0].start = 0.0f;
    view.fogs[0].end = 0.01f;
    view.fogs[0].colour = elVec4(1, 0, 0, 1);
    renderer.computeViewportMatrices(view);
    const std::vector<uint32_t> fogged = drawLitSphere(false);
    EXPECT_EQ(boundPixelProgram(), lit->pixelProgram());
    const PixelRgb centre = at(fogged, kSize / 2, kSize / 2);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);

    // The lit shader's fog calls leave a sprite shader's program alone.
    wsShader* sprite = entry(1);  // Basic2d
    sprite->begin(view);
    lit->disableFog();
    lit->setFogConstants(0, view);
    EXPECT_EQ(boundPixelProgram(), sprite->pixelProgram());
    device->endScene();
}

TEST_F(GlClasses, AnAdditiveShaderAddsOnlyBetweenSetObjectAndEnd) {
    beginFrame(0xFF404040);
    wsShader* additive = entry(69);  // prelit textured additive
    additive->begin(view);
    additive->setObject(identity(), nullptr, nullptr, 0);
    EXPECT_EQ(renderer.stateCache.renderStates[uint32_t(pfRenderState::destBlend)], pfBlend::one);
    additive->setFloat(1.0f);
    renderer.setTexture(0, renderer.blankTexture);
    drawQuad(-1, -1, 1, 1, 0, 0xFF402000);
    additive->end();
    EXPECT_EQ(renderer.stateCache.renderStates[uint32_t(pfRenderState::destBlend)],
              pfBlend::invSrcAlpha);
    const PixelRgb c = at(readBack(), kSize / 2, kSize / 2);
    // Source colour times itself plus the destination.
    EXPECT_NEAR(c.r, 0x40 + 0x40 * 0x40 / 255, 2);
    EXPECT_NEAR(c.g, 0x40 + 0x20 * 0x20 / 255, 2);
    EXPECT_NEAR(c.b, 0x40, 1);
}

TEST_F(GlClasses, AShinySurfaceReflectsTheCubeFaceItLooksAt) {
    pfCubeTexture* cube = nullptr;
    ASSERT_EQ(device->createCubeTexture(4, 1, 0, pfFormat::a8r8g8b8, pfPool::managed, &cube),
              pfResults::ok);
    // -z (towards the camera from the sphere) is green, every other face red.
    for (uint32_t face = 0; face < 6; ++face) {
        pfLockedRect locked;
        ASSERT_EQ(cube->lockRect(pfCubeFace(face), 0, locked, nullptr, 0), pfResults::ok);
        for (uint32_t y = 0; y < 4; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            for (uint32_t x = 0; x < 4; ++x) row[x] = face == 5 ? 0xFF00FF00 : 0xFFFF0000;
        }
        cube->unlockRect(pfCubeFace(face), 0);
    }
    beginFrame();
    renderer.setRenderState(pfRenderState::zEnable, 1);
    wsShader* shiny = entry(200);
    shiny->begin(view);
    shiny->setObject(identity(), nullptr, nullptr, 0);
    shiny->setFloat(1.0f);
    renderer.setTexture(0, renderer.blankTexture);
    renderer.setTexture(1, cube);
    drawSphere();
    const PixelRgb centre = at(readBack(), kSize / 2, kSize / 2);
    // Half the (white) base, plus the green face behind the eye that the centre mirrors.
    EXPECT_GT(centre.g, 240);
    EXPECT_NEAR(centre.r, 128, 3) << "no red face in the reflection";
    renderer.setTexture(1, nullptr);
    pfSafeRelease(cube);
}

TEST_F(GlClasses, TheDepthWriterPutsTheDepthInRed) {
    beginFrame();
    renderer.setRenderState(pfRenderState::alphaBlendEnable, 0);
    wsShader* depthWriter = entry(49);
    depthWriter->begin(view);
    pfMatrix at2;
    pfMatrixIdentity(&at2);
    depthWriter->setObject(at2, nullptr, nullptr, 0);
    drawQuad(-1, -1, 1, 1, 0, 0xFFFFFFFF);  // four units from the eye
    const PixelRgb c = at(readBack(), kSize / 2, kSize / 2);
    // Depth 0..1 of z = 4 between the planes 1 and 10 (a right-handed projection).
    const float expected = (10.0f / 9.0f) * (1.0f - 1.0f / 4.0f);
    EXPECT_NEAR(c.r, expected * 255.0f, 2.0f);
    EXPECT_EQ(c.g, 0);
}

TEST_F(GlClasses, ThePostEffectScalesEachChannelByItsOffsetColour) {
    beginFrame();
    renderer.setRenderState(pfRenderState::alphaBlendEnable, 0);
    auto* post = static_cast<wsShaderPostFx*>(entry(26));
    wsRenderLayerSettings settings;
    settings.rectangle[1] = float(kSize);
    settings.rectangle[3] = float(kSize);
    settings.colourOffsetColours[0] = elVec4(0.5f, 0, 0, 1);
    settings.colourOffsetColours[1] = elVec4(0, 0.25f, 0, 1);
    settings.colourOffsetColours[2] = elVec4(0, 0, 1, 1);
    settings.colourOffsetPower = elVec3(1, 1, 1);
    settings.colourOffsetAlpha = 1.0f;
    const pfMatrix screen =
        wsShaderBasic2d::screenProjection(0, 0, float(kSize - 1), float(kSize - 1), kSize, kSize);
    post->beginPass(screen);
    post->setColourOffsets(settings);
    renderer.setTexture(0, renderer.blankTexture);
    drawQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0, 0xFFFFFFFF);
    const PixelRgb c = at(readBack(), 5, 5);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.g, 64, 2);
    EXPECT_NEAR(c.b, 255, 1);
}

TEST_F(GlClasses, BlackCarGlassIsOpaqueAndDark) {
    beginFrame(0xFFFFFFFF);
    wsShader* glass = entry(138);
    ASSERT_EQ(std::u16string(glass->name()), u"CarGlass");
    glass->begin(view);
    glass->setObject(identity(), nullptr, nullptr, 0);
    glass->setFloat(1.0f);
    renderer.setTexture(0, renderer.blankTexture);
    drawQuad(-1, -1, 1, 1, 0, 0xFFFFFFFF);
    const PixelRgb c = at(readBack(), kSize / 2, kSize / 2);
    // Black diffuse mixed with the (white, blank) reflection by 0.125 at the facing centre.
    EXPECT_NEAR(c.r, 32, 3);
    EXPECT_EQ(c.r, c.b);
}

namespace {

// A texture of one 32-bit colour per column (0xAARRGGBB), one row high.
pfTexture* columns(pfDevice* device, std::initializer_list<uint32_t> colours) {
    pfTexture* texture = nullptr;
    EXPECT_EQ(device->createTexture(uint32_t(colours.size()), 1, 1, 0, pfFormat::a8r8g8b8,
                                    pfPool::managed, &texture),
              pfResults::ok);
    pfLockedRect locked;
    if (texture && texture->lockRect(0, locked, nullptr, 0) == pfResults::ok) {
        std::memcpy(locked.bits, colours.begin(), colours.size() * 4);
        texture->unlockRect(0);
    }
    return texture;
}

// The capture of render layer 3 only.
struct OneCapture : wsShaderSources {
    pfBaseTexture* captureTexture(int32_t layer) override { return layer == 3 ? capture : nullptr; }
    pfTexture* effectTexture(uint32_t) override { return nullptr; }
    bool effectTargetSize(float&, float&) override { return false; }
    int32_t shadowStamp() override { return 0; }
    pfBaseTexture* shadowMap(int32_t) override { return nullptr; }
    pfBaseTexture* capture = nullptr;
};

}  // namespace

// A movie frame's luma and chroma planes become its colours (studio range): luma 160, red
// chroma 200 and blue chroma 100 of 255, with an alpha plane of 255.
TEST_F(GlClasses, TheMovieShaderTurnsItsPlanesIntoColours) {
    beginFrame();
    renderer.setRenderState(pfRenderState::alphaBlendEnable, 0);
    pfTexture* planes[4] = {columns(device, {0xFFA0A0A0}), columns(device, {0xFFC8C8C8}),
                            columns(device, {0xFF646464}), columns(device, {0xFFFFFFFF})};
    wsShader* movie = entry(46);
    ASSERT_EQ(std::u16string(movie->name()), u"Bink");
    movie->begin(view);
    movie->setObject(identity(), nullptr, nullptr, -1);
    for (uint32_t stage = 0; stage < 4; ++stage) renderer.setTexture(stage, planes[stage]);
    drawQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0, 0xFFFFFFFF);
    const PixelRgb c = at(readBack(), kSize / 2, kSize / 2);
    const float y = 1.164f * (160.0f / 255.0f - 0.0625f);
    const float cr = 200.0f / 255.0f - 0.5f, cb = 100.0f / 255.0f - 0.5f;
    const float expected[3] = {y + 1.596f * cr, y - 0.813f * cr - 0.391f * cb, y + 2.018f * cb};
    EXPECT_NEAR(c.r, std::min(expected[0], 1.0f) * 255.0f, 2.0f);
    EXPECT_NEAR(c.g, expected[1] * 255.0f, 2.0f);
    EXPECT_NEAR(c.b, std::min(expected[2], 1.0f) * 255.0f, 2.0f);
    for (uint32_t stage = 0; stage < 4; ++stage) {
        renderer.setTexture(stage, nullptr);
        pfSafeRelease(planes[stage]);
    }
}

// The rear view shows its render layer's capture mirrored left to right under its frame's
// clear parts: a capture red on its left half and green on its right shows green on the left.
TEST_F(GlClasses, TheRearViewShowsItsLayersCaptureMirroredUnderItsFrame) {
    OneCapture sources;
    constexpr uint32_t r = 0xFFFF0000, g = 0xFF00FF00;
    sources.capture = columns(device, {r, r, r, r, r, r, r, r, g, g, g, g, g, g, g, g});
    wsShaderSources::set(&sources);
    pfTexture* frame = columns(device, {0x00000000});
    beginFrame();
    renderer.setRenderState(pfRenderState::alphaBlendEnable, 0);
    wsShader* rear = entry(44);
    ASSERT_EQ(std::u16string(rear->name()), u"RearView");
    rear->begin(view);
    rear->setObject(
        wsShaderBasic2d::screenProjection(0, 0, float(kSize - 1), float(kSize - 1), kSize, kSize),
        nullptr, nullptr, 3);
    renderer.setTexture(0, frame);
    drawQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0, 0xFFFFFFFF);
    const std::vector<uint32_t> p = readBack();
    const PixelRgb left = at(p, 8, 32), right = at(p, kSize - 8, 32);
    EXPECT_TRUE(left.g > 250 && left.r < 5) << left.r << " " << left.g;
    EXPECT_TRUE(right.r > 250 && right.g < 5) << right.r << " " << right.g;
    // A layer without a capture shows nothing under the frame.
    rear->setObject(identity(), nullptr, nullptr, 12);
    EXPECT_EQ(renderer.stateCache.textures[1], nullptr);
    wsShaderSources::set(nullptr);
    renderer.setTexture(0, nullptr);
    pfSafeRelease(frame);
    pfSafeRelease(sources.capture);
}
