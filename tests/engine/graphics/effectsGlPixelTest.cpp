// The engine's effects drawn on the GL device (Mesa's software rasteriser) through the renderer's
// own frame and its effect managers, and checked pixel by pixel: a particle sprite, a decal
// projected onto collision geometry, a model's shadow on its receiver, the layers of a shadow
// map, built geometry in its proxy's shadow, the layer chain, ambient occlusion, lens flares
// and scene-colour flares, a light volume, and added geometry without fog. With
// KESTAVO_SCREENSHOTS set to a folder, each frame is also written there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/wsViewportRenderData.h"
#include "engine/physics/wsTrimeshPrimitive.h"
#include "engine/scene/elVisualCustom.h"
#include "engine/scene/elVisualDecal.h"
#include "engine/scene/elVisualFlare.h"
#include "engine/scene/elVisualLight.h"
#include "engine/scene/wsCustomContextBase.h"
#include "engine/shaders/wsShaderManager.h"
#include "tests/engine/graphics/effectsFixture.h"
#include "tools/elCollisionModelWriter.h"
#include "tools/elMeshGenerator.h"

TEST_F(EffectsGl, AParticleIsASpriteOfItsColourFacingTheCamera) {
    elSSP<elVisualParticles> visual = addSpark();
    const std::vector<uint32_t> pixels = draw("particle", 3);
    ASSERT_NE(visual->context.get(), nullptr);
    EXPECT_GT(renderer.drawCounters[wsRenderer::kDrawParticles].calls, 0u);
    // A quarter unit on each side of the centre: 0.25 x 160 / (5 tan 30) = 13.9 pixels.
    for (const int d : {-11, 0, 11}) {
        const Rgb inside = at(pixels, 240 + d, 160 + d);
        EXPECT_TRUE(near(inside, 255, 128, 0, 3))
            << d << ": " << inside.r << " " << inside.g << " " << inside.b;
    }
    for (const int d : {-17, 17}) {
        EXPECT_TRUE(near(at(pixels, 240 + d, 160), 0, 0, 0, 0)) << d;
        EXPECT_TRUE(near(at(pixels, 240, 160 + d), 0, 0, 0, 0)) << d;
    }
    viewport->removeVisual(visual.get());
}

TEST_F(EffectsGl, ADecalLiesOnItsWallInsideItsSquare) {
    // The mark is opaque inside a clear one-texel border, as decal pictures are.
    elPicture mark = flat(8, 8, 0, 200, 255);
    for (uint32_t i = 0; i < 8; ++i)
        for (uint8_t* p : {mark.pixel(i, 0), mark.pixel(i, 7), mark.pixel(0, i), mark.pixel(7, i)})
            p[3] = 0;
    addPack("decals", "mark", mark);
    // A wall at z = 1 facing the camera (normal -z), 4 units square.
    elCollisionModelWriter writer;
    writer.addTriangle(elVec3(-2, -2, 1), elVec3(-2, 2, 1), elVec3(2, -2, 1));
    writer.addTriangle(elVec3(2, -2, 1), elVec3(-2, 2, 1), elVec3(2, 2, 1));
    writer.cellSize = 1.0f;
    const std::vector<uint8_t> bytes = writer.write();
    files.add("graphics/wall.hzc", std::string(bytes.begin(), bytes.end()));
    elSSP<elVisualDecal> decal(new elVisualDecal());
    decal->textureSet = elModelResource("decals");
    decal->source = collision.createTrimesh(elModelResource("wall"), 1);
    ASSERT_TRUE(decal->source);
    decal->position = elVec3(0, 0, 0.5f);
    decal->direction = elVec3(0, 0, 1);
    decal->radius = 1.0f;
    viewport->addVisual(decal.get());
    const std::vector<uint32_t> pixels = draw("decal", 3);
    // 6 units from the camera a unit spans 160 / (6 tan 30) = 46.2 pixels. Half a unit from
    // the centre is inside the projected square; one and a half is on the wall but outside it.
    for (const int d : {-23, 0, 23}) {
        const Rgb inside = at(pixels, 240 + d, 160 - d);
        EXPECT_TRUE(near(inside, 0, 200, 255, 3))
            << d << ": " << inside.r << " " << inside.g << " " << inside.b;
    }
    for (const int d : {-69, 69}) {
        EXPECT_TRUE(near(at(pixels, 240 + d, 160), 0, 0, 0, 0)) << d;
        EXPECT_TRUE(near(at(pixels, 240, 160 + d), 0, 0, 0, 0)) << d;
    }
    viewport->removeVisual(decal.get());
}

TEST_F(EffectsGl, GlowHaloesTheSceneFromTheFrameAfterItIsAskedFor) {
    setUpLevelTargets();
    elSSP<elVisualParticles> visual = addSpark();
    const std::vector<uint32_t> plain = draw("noglow", 2);
    // Just outside the sprite's edge (13.9 pixels from the centre) the plain frame is black.
    const Rgb edge = at(plain, 240 + 16, 160);
    EXPECT_TRUE(near(edge, 0, 0, 0, 0)) << edge.r << " " << edge.g << " " << edge.b;
    EXPECT_EQ(wsPostFxManager::get()->glowRequested, 0);

    device->setGlowColour(1, 0xFFFFFFFF);
    const std::vector<uint32_t> glowing = draw("glow", 4);
    EXPECT_EQ(wsPostFxManager::get()->glowRequested, 1);
    EXPECT_EQ(wsPostFxManager::get()->glowReady, 1);
    // The blurred copy is added: a halo past the edge, and the sprite itself brighter.
    const Rgb halo = at(glowing, 240 + 16, 160);
    EXPECT_GT(halo.r, 5) << halo.r << " " << halo.g << " " << halo.b;
    EXPECT_GT(halo.r, halo.b);
    const Rgb centre = at(glowing, 240, 160);
    EXPECT_EQ(centre.r, 255);
    EXPECT_GT(centre.g, 180) << centre.g;
    EXPECT_GT(renderer.drawCounters[wsRenderer::kDrawPostFx].calls, 6u);

    // Switched off, the layer runs no chain: nothing is composited any more.
    device->setGlowColour(0, 0);
    const std::vector<uint32_t> after = draw("glowoff", 2);
    EXPECT_TRUE(near(at(after, 240 + 16, 160), 0, 0, 0, 0));
    EXPECT_TRUE(near(at(after, 240, 160), 255, 128, 0, 3));
    viewport->removeVisual(visual.get());
}

TEST_F(EffectsGl, APointLightVolumeLightsTheSurfaceItReaches) {
    // The level's volume model and a grey globe lit dimly from the front.
    elTexturePackWriter grey;
    grey.addPicture("grey", flat(8, 8, 128, 128, 128), false);
    files.add("graphics/misc/sphere/textures/batchTextures.brres", grey.write());
    files.add("graphics/globe/textures/batchTextures.brres", grey.write());
    addModel("misc/sphere/sphere", sphereModel(1.0f, "grey"));
    addModel("misc/halfsphere/halfsphere", sphereModel(1.0f, "grey"));
    addModel("globe/globe", sphereModel(1.0f, "grey"));
    addVisual("globe/globe", elVec3(0, 0, 0));
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(0.2f, 0.2f, 0.2f, 1), elVec4(0.2f, 0.2f, 0.2f, 1),
                       elVec4(0, 0, 0, 1));
    setUpLevelTargets();
    renderer.depthNormalPass = true;
    const Rgb before = at(draw("unlit", 3), 240, 160);
    EXPECT_TRUE(near(before, 51, 51, 51, 3)) << before.r << " " << before.g << " " << before.b;

    // A red point light half a unit in front of the globe's nearest point.
    elSSP<elVisualLight> light(new elVisualLight());
    light->kind = elVisualLight::kPoint;
    light->position = elVec3(0, 0, -1.5f);
    light->radius = 2.0f;
    light->colour[0] = 1.0f, light->colour[1] = 0.0f, light->colour[2] = 0.0f;
    viewport->addVisual(light.get());
    const std::vector<uint32_t> lit = draw("lightvolume", 2);
    const Rgb centre = at(lit, 240, 160);
    EXPECT_EQ(renderer.drawCounters[wsRenderer::kDrawPostFx].calls, 1u);
    EXPECT_GT(centre.r, before.r + 100) << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_NEAR(centre.g, before.g, 3);
    EXPECT_NEAR(centre.b, before.b, 3);
    // Outside the globe the light meets only the far background: no surface, no light.
    EXPECT_TRUE(near(at(lit, 20, 20), 0, 0, 0, 0));
    viewport->removeVisual(light.get());
}

TEST_F(EffectsGl, ALensFlareIsAScreenSpriteOverItsProjectedPosition) {
    addPack("flares", "flare", flat(16, 16, 255, 255, 255));
    setUpLevelTargets();
    elSSP<elVisualFlare> flare(new elVisualFlare());
    flare->textureSet = elModelResource("flares");
    // One unit above the origin: 160 / (5 tan 30) = 55.4 pixels above the centre.
    flare->position = elVec3(0, 1, 0);
    flare->colour[0] = 1.0f, flare->colour[1] = 0.75f, flare->colour[2] = 0.25f;
    flare->colour[3] = 0.5f;
    viewport->addVisual(flare.get());
    const std::vector<uint32_t> pixels = draw("flare", 3);
    // Additive, its colour scaled by its alpha, the texture's 16 pixels wide.
    for (const int d : {-6, 0, 6}) {
        const Rgb c = at(pixels, 240 + d, 105 + d);
        EXPECT_TRUE(near(c, 128, 96, 32, 3)) << d << ": " << c.r << " " << c.g << " " << c.b;
    }
    for (const int d : {-11, 11}) {
        EXPECT_TRUE(near(at(pixels, 240 + d, 105), 0, 0, 0, 0)) << d;
        EXPECT_TRUE(near(at(pixels, 240, 105 + d), 0, 0, 0, 0)) << d;
    }
    EXPECT_TRUE(near(at(pixels, 240, 160), 0, 0, 0, 0));
    viewport->removeVisual(flare.get());
}

namespace {

// A white surface six units tall seen from the front, folded along the (x, z) points it runs
// through, each face turned towards the camera.
elModelDesc foldedSurface(const std::vector<std::pair<float, float>>& points) {
    elModelMeshDesc::Part part;
    for (size_t face = 0; face + 1 < points.size(); ++face) {
        const float dx = points[face + 1].first - points[face].first;
        const float dz = points[face + 1].second - points[face].second;
        const float length = std::sqrt(dx * dx + dz * dz);
        const uint32_t first = static_cast<uint32_t>(part.vertices.size());
        for (uint32_t corner = 0; corner < 4; ++corner) {
            elModelVertex v;
            const auto& point = points[face + (corner == 1 || corner == 2 ? 1 : 0)];
            v.position[0] = point.first;
            v.position[1] = corner < 2 ? 3.0f : -3.0f;
            v.position[2] = point.second;
            v.normal[0] = dz / length, v.normal[1] = 0.0f, v.normal[2] = -dx / length;
            v.uv[0][0] = corner == 1 || corner == 2 ? 1.0f : 0.0f;
            v.uv[0][1] = corner < 2 ? 0.0f : 1.0f;
            part.vertices.push_back(v);
        }
        for (const uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) part.indices.push_back(first + k);
    }
    elModelDesc model = sphereModel(1.0f, "white");
    model.meshes[0].parts = {part};
    return model;
}

}  // namespace

TEST_F(EffectsGl, AmbientOcclusionDarkensACreaseAndLeavesAFlatFace) {
    elTexturePackWriter white;
    white.addPicture("white", flat(8, 8, 255, 255, 255), false);
    files.add("graphics/crease/textures/batchTextures.brres", white.write());
    // Flat at z = 0 out to x = +-1.5, folded into a V whose crease lies 1.5 units deeper at x = 0.
    addModel("crease/crease", foldedSurface({{-4, 0}, {-1.5f, 0}, {0, 1.5f}, {1.5f, 0}, {4, 0}}));
    addVisual("crease/crease", elVec3(0, 0, 0));
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(0.4f, 0.4f, 0.4f, 1), elVec4(0.4f, 0.4f, 0.4f, 1),
                       elVec4(0, 0, 0, 1));
    setUpLevelTargets();
    const std::vector<uint32_t> plain = draw("nocclusion", 3);
    // The crease in the middle, the V's flank half way out, the flat face beyond the fold.
    const int crease = 240, flank = 240 + 40, face = 240 + 110;
    for (const int x : {crease, flank, face}) EXPECT_GT(at(plain, x, 160).r, 100) << x;

    device->setLayerEffect8(1, 0.3f, 1.0f, 0.6f, 0.5f, 0);
    const std::vector<uint32_t> occluded = draw("occlusion", 2);
    const Rgb c0 = at(plain, crease, 160), c1 = at(occluded, crease, 160);
    EXPECT_LT(c1.r, c0.r * 2 / 3) << c0.r << " -> " << c1.r;
    EXPECT_TRUE(c1.r == c1.g && c1.g == c1.b) << c1.r << " " << c1.g << " " << c1.b;
    // The flank sees more open sky than the crease, the flat face all of it.
    EXPECT_GT(at(occluded, flank, 160).r, c1.r + 10);
    EXPECT_NEAR(at(occluded, face, 160).r, at(plain, face, 160).r, 3);
    EXPECT_GT(renderer.drawCounters[wsRenderer::kDrawPostFx].calls, 2u);

    device->setLayerEffect8(0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_NEAR(at(draw("occlusionoff", 2), crease, 160).r, c0.r, 3);
}

TEST_F(EffectsGl, ASceneColourFlareShowsTheSceneBentByItsTexture) {
    elTexturePackWriter red;
    red.addPicture("red", flat(8, 8, 255, 0, 0), false);
    files.add("graphics/globe/textures/batchTextures.brres", red.write());
    addModel("globe/globe", sphereModel(1.0f, "red"));
    addVisual("globe/globe", elVec3(0, 0, 0));
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(1, 1, 1, 1), elVec4(0, 0, 0, 1),
                       elVec4(0, 0, 0, 1));
    // The texture's red channel bends every sample 0.05 of the screen (24 pixels) to the right.
    addPack("bend", "bend", flat(4, 4, 255, 128, 0));
    setUpLevelTargets();
    elSSP<elVisualFlare> flare(new elVisualFlare());
    flare->textureSet = elModelResource("bend");
    flare->kind = 6;
    // A unit square left of the globe's edge (x 183): x 159 to 205 on the screen (the camera
    // looks along +z, so +x is to the screen's left).
    flare->position = elVec3(1.25f, 0, 0);
    viewport->addVisual(flare.get());
    const std::vector<uint32_t> pixels = draw("sceneflare", 3);
    // Left of the globe, the flare shows the globe's red from 24 pixels further right.
    for (const int x : {166, 176}) {
        const Rgb c = at(pixels, x, 160);
        EXPECT_GT(c.r, 150) << x << ": " << c.r << " " << c.g << " " << c.b;
        EXPECT_LT(c.g, 10) << x;
    }
    // Outside the flare the background stays black.
    EXPECT_TRUE(near(at(pixels, 150, 160), 0, 0, 0, 0));
    EXPECT_TRUE(near(at(pixels, 176, 100), 0, 0, 0, 0));
    viewport->removeVisual(flare.get());
}

TEST_F(EffectsGl, AModelsShadowDarkensTheFloorUnderIt) {
    elTexturePackWriter white;
    white.addPicture("white", flat(8, 8, 255, 255, 255), false);
    files.add("graphics/floor/textures/batchTextures.brres", white.write());
    files.add("graphics/ball/textures/batchTextures.brres", white.write());
    // A floor at y = -1, both drawn and, as a collision mesh, the shadow's receiver.
    const elVec3 corners[4] = {{-4, -1, -2}, {-4, -1, 6}, {4, -1, 6}, {4, -1, -2}};
    elModelMeshDesc::Part part;
    for (const elVec3& corner : corners) {
        elModelVertex v;
        v.position[0] = corner.x, v.position[1] = corner.y, v.position[2] = corner.z;
        v.normal[0] = 0.0f, v.normal[1] = 1.0f, v.normal[2] = 0.0f;
        part.vertices.push_back(v);
    }
    part.indices = {0, 1, 2, 0, 2, 3};
    elModelDesc floor = sphereModel(1.0f, "white");
    floor.meshes[0].parts = {part};
    floor.materials[0].cull = 2;
    addModel("floor/floor", floor);
    addVisual("floor/floor", elVec3(0, 0, 0));
    elCollisionModelWriter writer;
    writer.addTriangle(corners[0], corners[1], corners[3]);
    writer.addTriangle(corners[3], corners[1], corners[2]);
    writer.cellSize = 1.0f;
    const std::vector<uint8_t> bytes = writer.write();
    files.add("graphics/floor.hzc", std::string(bytes.begin(), bytes.end()));
    elSSP<elCollisionPrimitive3d> receiver = collision.createTrimesh(elModelResource("floor"), 1);
    ASSERT_TRUE(receiver);
    collision.addPrimitive(receiver);
    // Light falls steeply onto a ball one unit above the floor and throws its shadow onto the
    // floor at (0, -1, 1), where the camera looks: the middle of the screen (the ball is drawn
    // above it).
    viewport->setLight(0, elVec3(0.3f, -1, 0.2f), elVec4(0.5f, 0.5f, 0.5f, 1),
                       elVec4(0.5f, 0.5f, 0.5f, 1), elVec4(0, 0, 0, 1));
    elMatrix34::lookAt(elVec3(0, 4, -4), elVec3(0, -1, 1), elVec3(0, 1, 0),
                       viewport->camera->transform);
    addModel("ball/ball", sphereModel(0.4f, "white"));
    elSSP<elVisual3d> ball = addVisual("ball/ball", elVec3(-0.3f, 0, 0.8f));
    wsShadowManager::get()->createMaps(2);
    const std::vector<uint32_t> unshadowed = draw("noshadow", 3);
    const Rgb lit = at(unshadowed, 240, 160);
    EXPECT_GT(lit.r, 150) << lit.r;

    ball->modelInfo = new elVisual3d::modelDescription();
    ball->modelInfo->shadowModels[0] = elModelResource("ball/ball");
    ball->modelInfo->shadowEnabled[0] = 1;
    const std::vector<uint32_t> shadowed = draw("shadow", 3);
    const Rgb dark = at(shadowed, 240, 160);
    EXPECT_LT(dark.r, lit.r - 40) << lit.r << " -> " << dark.r;
    // Away from the ball the floor is as lit as before.
    for (const int x : {100, 380}) EXPECT_NEAR(at(shadowed, x, 160).r, at(unshadowed, x, 160).r, 3);
}

namespace {

// A ball drawn into the shadow maps by the opaque caster shader. Its record asks for three
// light layers and the ground layer, as a caster lit by three lights does.
class LayeredCaster : public wsVisualShadowContext {
public:
    bool update(uint32_t, elViewport&, wsDrawList&) override { return false; }
    void draw(uint32_t, wsViewportRenderData&, const wsDrawEntry&) override {}
    bool hasModel() override { return true; }
    bool isShadowProxy() override { return false; }
    void drawShadowCaster(wsViewportRenderData& view, uint32_t) override {
        wsShader* caster = wsShaderManager::get()->getShader(110);  // "ShadowGen"
        caster->begin(view);
        pfMatrix world;
        pfMatrixIdentity(&world);
        world.m[3][0] = position.x, world.m[3][1] = position.y, world.m[3][2] = position.z;
        caster->setObject(world, this, nullptr, 0);
        caster->setFloat(1.0f);
        struct Vertex {
            float x, y, z, nx, ny, nz, u, v;
        };
        const elModelMeshDesc::Part ball = elSphereMesh(0.5f, 24, 12);
        std::vector<Vertex> vertices;
        for (uint32_t index : ball.indices) {
            const elModelVertex& s = ball.vertices[index];
            vertices.push_back({s.position[0], s.position[1], s.position[2], s.normal[0],
                                s.normal[1], s.normal[2], 0.0f, 0.0f});
        }
        wsRenderer* renderer = wsRenderer::get();
        // The caster shader takes its coverage from the texture's alpha: an opaque ball.
        renderer->setTexture(0, renderer->blankTexture);
        renderer->device->setVertexDeclaration(renderer->vertexDeclarations[2]);
        renderer->device->drawPrimitiveUP(pfPrimitiveType::triangleList,
                                          uint32_t(vertices.size() / 3), vertices.data(),
                                          sizeof(Vertex));
    }
    // Hangs the ball at the point with its first shadow record's place, radius and opacity; the
    // record's lights and layer colours are the test's to set.
    wsShadowRecord& hangAt(const elVec3& at, float radius, float opacity) {
        position = at;
        wsShadowRecord& record = shadow[0];
        record.casterPosition = at;
        record.casterRadius = radius;
        record.opacity = opacity;
        return record;
    }
    elVec3 position;
};

elVec3 unitVector(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    return elVec3(x / length, y / length, z / length);
}

}  // namespace

// A floor at y = 0 as a shadow receiver, seen from straight above, onto which the shadow manager
// draws its casters' shadows over white.
class ShadowFloor {
public:
    explicit ShadowFloor(EffectsGl& test) : test_(test) {
        const elVec3 corners[4] = {{-4, 0, -4}, {-4, 0, 4}, {4, 0, 4}, {4, 0, -4}};
        elCollisionModelWriter writer;
        writer.addTriangle(corners[0], corners[1], corners[3]);
        writer.addTriangle(corners[3], corners[1], corners[2]);
        writer.cellSize = 1.0f;
        const std::vector<uint8_t> bytes = writer.write();
        test.files.add("graphics/ground.hzc", std::string(bytes.begin(), bytes.end()));
        receiver = test.collision.createTrimesh(elModelResource("ground"), 1);
        elMatrix34::lookAt(elVec3(0, 8, 0), elVec3(0, 0, 0), elVec3(0, 0, 1), view.cameraTransform);
        view.fov = 60.0f;
        view.aspect = float(kWidth) / float(kHeight);
        view.nearPlane = 1.0f;
        view.farPlane = 20.0f;
        view.width = float(kWidth), view.height = float(kHeight);
        view.right = float(kWidth - 1), view.bottom = float(kHeight - 1);
        test.renderer.computeViewportMatrices(view);
        pfDevice* gl = test.renderer.device;
        EXPECT_EQ(gl->createRenderTarget(kWidth, kHeight, pfFormat::a8r8g8b8, 0, 0, true, &target_),
                  pfResults::ok);
        EXPECT_EQ(
            gl->createDepthStencilSurface(kWidth, kHeight, pfFormat::d24s8, 0, 0, true, &depth_),
            pfResults::ok);
    }
    ~ShadowFloor() {
        if (target_) target_->release();
        if (depth_) depth_->release();
    }
    // The caster receives on the floor.
    void receive(wsShadowRecord& record) {
        record.receiverPrimitives.push_back(receiver);
        record.receiverTransforms.push_back(elMatrix34());
        record.receiverIdentity.push_back(1);
    }
    // One frame's maps and shadows over the floor cleared to white, its stencil to the value.
    std::vector<uint32_t> draw(vectorfast<wsVisualShadowContext*>& casters, uint32_t stencil) {
        wsRenderer& renderer = test_.renderer;
        pfDevice* gl = renderer.device;
        renderer.resetStateCache();
        renderer.ring.resetCursors();
        gl->beginScene();
        gl->setRenderTarget(0, target_);
        gl->setDepthStencilSurface(depth_);
        pfViewport whole;
        whole.width = kWidth, whole.height = kHeight;
        gl->setViewport(whole);
        gl->clear(0, nullptr, pfClearFlag::target | pfClearFlag::zBuffer | pfClearFlag::stencil,
                  0xFFFFFFFF, 1.0f, stencil);
        wsShadowManager::get()->renderShadowMaps(casters, 0);
        wsShadowManager::get()->drawShadows(0, casters, view);
        gl->endScene();
        uint32_t width = 0, height = 0;
        return test_.readSurface(target_, width, height);
    }
    elSSP<elCollisionPrimitive3d> receiver;
    wsViewportRenderData view{false};

private:
    EffectsGl& test_;
    pfSurface* target_ = nullptr;
    pfSurface* depth_ = nullptr;
};

// Each light layer of a caster's map lays its shadow where its own light throws it, and the
// ground layer straight below; away from them the floor stays as it was. The ground layer is
// drawn where the scene marked the stencil with 16, the light layers where it did not.
TEST_F(EffectsGl, EachShadowLayerFallsAlongItsOwnLightAndTheGroundLayerStraightDown) {
    ShadowFloor floor(*this);
    ASSERT_TRUE(floor.receiver);

    // The ball hangs one unit above the floor; its layers' lights come from above and behind
    // (0), from the right (1) and from the left (2): their shadows fall one unit in front, left
    // and right of the point below it.
    LayeredCaster caster;
    wsShadowRecord& record = caster.hangAt(elVec3(0, 1, 0), 1.0f, 1.0f);
    record.layerCount = 3;
    record.groundLayer = 1;
    record.lightDirections[0] = unitVector(0, 1, 1);
    record.lightDirections[1] = unitVector(1, 1, 0);
    record.lightDirections[2] = unitVector(-1, 1, 0);
    for (elVec4& colour : record.layerColours) colour = elVec4(0, 0, 0, 1);
    floor.receive(record);
    vectorfast<wsVisualShadowContext*> casters;
    casters.push_back(&caster);
    wsShadowManager::get()->createMaps(1);

    struct Case {
        uint32_t stencil;
        elVec3 shadowed[3];
        elVec3 clear[2];
    };
    const Case cases[] = {
        {0, {{0, 0, -1}, {-1, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {2, 0, 2}}},
        {16, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{-1, 0, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stencil);
        const std::vector<uint32_t> pixels = floor.draw(casters, c.stencil);
        for (const elVec3& at : c.shadowed) {
            const Rgb shade = pixelOf(pixels, floor.view, at);
            EXPECT_LT(shade.r, 64) << at.x << " " << at.z << ": " << shade.r;
        }
        for (const elVec3& at : c.clear) {
            const Rgb floorColour = pixelOf(pixels, floor.view, at);
            EXPECT_TRUE(near(floorColour, 255, 255, 255, 0))
                << at.x << " " << at.z << ": " << floorColour.r << " " << floorColour.g;
        }
    }
}

// A ball over a floor, lit from almost straight above, lays a round patch of its layer colour on
// the floor below it, as translucent as its opacity: blue at half opacity over white leaves
// half the red and green. The corners of the square its map covers, and the floor beyond, stay
// white.
TEST_F(EffectsGl, ABallsShadowIsARoundTranslucentPatchOfItsLayerColour) {
    ShadowFloor floor(*this);
    ASSERT_TRUE(floor.receiver);
    LayeredCaster caster;
    wsShadowRecord& record = caster.hangAt(elVec3(0, 1, 0), 0.5f, 0.5f);
    record.lightDirections[0] = unitVector(0, 1, 0.2f);
    record.layerColours[0] = elVec4(0, 0, 1, 1);
    floor.receive(record);
    vectorfast<wsVisualShadowContext*> casters;
    casters.push_back(&caster);
    wsShadowManager::get()->createMaps(1);
    const std::vector<uint32_t> pixels = floor.draw(casters, 0);

    // The ball's shadow: a disc of radius 0.5 around the point 0.2 in front of the one below it.
    const elVec3 centre(0, 0, -0.2f);
    for (const elVec3& offset :
         {elVec3(0, 0, 0), elVec3(0.3f, 0, 0), elVec3(0, 0, -0.3f), elVec3(-0.25f, 0, 0.25f)}) {
        const Rgb shade = pixelOf(pixels, floor.view, centre + offset);
        EXPECT_TRUE(near(shade, 128, 128, 255, 16))
            << offset.x << " " << offset.z << ": " << shade.r << " " << shade.g << " " << shade.b;
    }
    for (const elVec3& offset : {elVec3(0.45f, 0, 0.45f), elVec3(-0.45f, 0, -0.45f),
                                 elVec3(0.45f, 0, -0.45f), elVec3(2, 0, 2)}) {
        const Rgb clear = pixelOf(pixels, floor.view, centre + offset);
        EXPECT_TRUE(near(clear, 255, 255, 255, 0))
            << offset.x << " " << offset.z << ": " << clear.r << " " << clear.g << " " << clear.b;
    }
}

// Built geometry with a shadow model lies in the shadow its proxy casts straight down: the map
// of the proxy darkens the geometry's own colour under the model (to the shadow colour, black
// here) and leaves it elsewhere.
TEST_F(EffectsGl, BuiltGeometryLiesInTheShadowItsProxyCasts) {
    addPack("ground", "white", flat(4, 4, 255, 255, 255));
    // The shadow model: a ball of radius 0.5 at the origin, one unit above the geometry.
    addBlocker();
    elSSP<elVisualCustom> geometry(new elVisualCustom());
    geometry->texturePack = elModelResource("ground");
    for (const elVec3& p :
         {elVec3(-2, -1, -2), elVec3(-2, -1, 2), elVec3(2, -1, 2), elVec3(2, -1, -2)}) {
        elCustomVertex v;
        v.position = p;
        v.colour = 0xFFC08040;
        geometry->vertices.push_back(v);
    }
    geometry->triangles.push_back(elCustomTriangle{{0, 1, 2}});
    geometry->triangles.push_back(elCustomTriangle{{0, 2, 3}});
    geometry->shadowModel = elModelResource("blocker/blocker");
    geometry->shadowRadius = 1.0f;
    viewport->addVisual(geometry.get());
    elMatrix34::lookAt(elVec3(0, 3, -3), elVec3(0, -1, 0), elVec3(0, 1, 0),
                       viewport->camera->transform);
    wsShadowManager::get()->createMaps(2);
    const std::vector<uint32_t> pixels = draw("geometryshadow", 3);
    auto* context = static_cast<wsCustomContextBase*>(geometry->context.get());
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->shadowProxy.get(), nullptr);

    wsViewportRenderData view(false);
    view.cameraTransform = viewport->camera->transform;
    view.fov = viewport->camera->fov;
    view.aspect = viewport->camera->aspect;
    view.nearPlane = 1.0f;
    view.farPlane = 100.0f;
    renderer.computeViewportMatrices(view);
    const Rgb under = pixelOf(pixels, view, elVec3(0, -1, 0));
    EXPECT_TRUE(near(under, 0, 0, 0, 8)) << under.r << " " << under.g << " " << under.b;
    for (const elVec3& p : {elVec3(0, -1, 1.2f), elVec3(1.2f, -1, 0)}) {
        const Rgb lit = pixelOf(pixels, view, p);
        EXPECT_TRUE(near(lit, 0xC0, 0x80, 0x40, 3)) << p.x << " " << p.z << ": " << lit.r;
    }
    viewport->removeVisual(geometry.get());
}

// Added geometry draws without fog (fog would add its colour once for every layer) and gives
// the fog back to the geometry drawn after it.
TEST_F(EffectsGl, AddedGeometryDrawsWithoutFogAndGivesItBack) {
    addPack("ground", "white", flat(4, 4, 255, 255, 255));
    addBlocker();
    // Two blue squares facing the camera, the plain one nearer (so drawn after), each with a
    // shadow model whose map lies far away.
    const auto square = [&](float x, float z, uint8_t additive) {
        elSSP<elVisualCustom> geometry(new elVisualCustom());
        geometry->texturePack = elModelResource("ground");
        for (const elVec3& p : {elVec3(x - 0.5f, -0.5f, z), elVec3(x + 0.5f, -0.5f, z),
                                elVec3(x + 0.5f, 0.5f, z), elVec3(x - 0.5f, 0.5f, z)}) {
            elCustomVertex v;
            v.position = p;
            v.colour = 0xFF0000FF;
            geometry->vertices.push_back(v);
        }
        geometry->triangles.push_back(elCustomTriangle{{0, 2, 1}});
        geometry->triangles.push_back(elCustomTriangle{{0, 3, 2}});
        geometry->additive = additive;
        geometry->shadowModel = elModelResource("blocker/blocker");
        geometry->shadowPosition = elVec3(40, 0, 40);
        viewport->addVisual(geometry.get());
        return geometry;
    };
    // The camera at z = -5 looks along +z with +x to the screen's left.
    elSSP<elVisualCustom> added = square(0.75f, 1.0f, 1);
    elSSP<elVisualCustom> plain = square(-0.75f, 0.0f, 0);
    wsShadowManager::get()->createMaps(2);
    // Red fog in full a hundredth of a unit from the eye, up to a height of 100.
    viewport->flags |= elViewportFlag::fog;
    viewport->fogs[0].enabled = 1;
    viewport->fogs[0].start = 0.0f;
    viewport->fogs[0].end = 0.01f;
    viewport->fogs[0].height = 100.0f;
    viewport->fogs[0].colour = elVec4(1, 0, 0, 1);
    const std::vector<uint32_t> pixels = draw("addedfog", 3);
    const Rgb addedColour = at(pixels, 240 - 40, 160);
    const Rgb plainColour = at(pixels, 240 + 50, 160);
    EXPECT_TRUE(near(addedColour, 0, 0, 255, 3))
        << addedColour.r << " " << addedColour.g << " " << addedColour.b;
    EXPECT_TRUE(near(plainColour, 255, 0, 0, 3))
        << plainColour.r << " " << plainColour.g << " " << plainColour.b;
    viewport->removeVisual(added.get());
    viewport->removeVisual(plain.get());
}
