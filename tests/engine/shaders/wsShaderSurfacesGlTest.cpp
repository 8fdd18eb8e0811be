// The lit, vehicle, glass, sea and layered-terrain shaders drawn through the whole scene (model,
// 3D context, passes) on the GL device, each checked at the middle of the frame against the
// colour its program's lighting gives for the inputs set here.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/wsVisualShadowContext.h"
#include "engine/shaders/wsShaderSources.h"
#include "platform/graphics/pfTexture.h"
#include "tests/engine/graphics/glScene.h"
#include "tools/elDdsWriter.h"
#include "tools/elTexturePackWriter.h"

namespace {

// A square of half-size h at z = 0 facing the camera, every vertex given the normal n (so the
// lighting is the same over the square), drawn from both sides. The vertex format carries
// normals, texture coordinates and the tangent frame, and vertex colours when asked.
elModelDesc square(uint32_t type, std::vector<std::string> textures, const elVec3& n, bool colours,
                   float h = 1.0f) {
    elModelDesc model;
    model.halfPrecision = true;
    model.format = 0x1000 | 0x2000 | 0x200000 | (colours ? 0x80000 : 0);
    elModelMaterialDesc material;
    material.name = "surface";
    material.type = type;
    material.textures = std::move(textures);
    material.cull = 2;
    model.materials = {material};
    elModelMeshDesc::Part part;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (const auto& c : corners) {
        elModelVertex v;
        v.position[0] = c[0], v.position[1] = c[1], v.position[2] = 0.0f;
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        v.uv[0][0] = c[0] > 0 ? 1.0f : 0.0f;
        v.uv[0][1] = c[1] > 0 ? 0.0f : 1.0f;
        part.vertices.push_back(v);
    }
    part.indices = {0, 1, 2, 0, 2, 3};
    elModelMeshDesc mesh;
    mesh.name = "surface";
    mesh.parts = {part};
    model.meshes = {mesh};
    return model;
}

elVec3 normalised(const elVec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return elVec3(v.x / length, v.y / length, v.z / length);
}

struct Expect {
    float r, g, b;  // 0..1
};

struct GlSurfaces : GlScene {
    void SetUp() override {
        GlScene::SetUp();
        if (HasFatalFailure()) return;
        for (uint32_t i = 0; i < 4; ++i) dark(i);
    }
    // A light that adds nothing.
    void dark(uint32_t slot) {
        viewport->setLight(slot, elVec3(0, 0, 1), elVec4(0, 0, 0, 1), elVec4(0, 0, 0, 1),
                           elVec4(0, 0, 0, 1));
    }
    // The pack of the model folder: flat pictures by name.
    void addTextures(const std::string& folder,
                     const std::vector<std::pair<std::string, elPicture>>& pictures) {
        elTexturePackWriter pack;
        for (const auto& [name, picture] : pictures) pack.addPicture(name, picture, false);
        files.add("graphics/" + folder + "/textures/batchTextures.brres", pack.write());
    }
    // An environment cube of one colour for the model of that name.
    void addCube(const std::string& model, uint8_t r, uint8_t g, uint8_t b) {
        const elPicture face = flat(4, 4, r, g, b);
        const elPicture faces[6] = {face, face, face, face, face, face};
        elTexturePackWriter pack;
        pack.add("sky", elWriteCubeDds(faces, false), 4, 4, 0);
        files.add("graphics/misc/cubemaps/" + model + "/batchTextures.brres", pack.write());
    }
    // A fresh model of the square and a visual of it, with a shader block.
    elSSP<elVisual3d> show(const std::string& name, const elModelDesc& model) {
        addModel(name, model);
        elSSP<elVisual3d> visual = addVisual(name.c_str(), elVec3(0, 0, 0));
        visual->shader = new elVisualShader();
        return visual;
    }
    void clear() {
        while (!viewport->visuals.empty()) viewport->removeVisual(viewport->visuals[0].get());
    }
    void expectMiddle(const char* frame, const Expect& e, int tolerance = 3) {
        const Rgb c = at(draw(frame, 3), kWidth / 2, kHeight / 2);
        EXPECT_TRUE(near(c, int(std::lround(e.r * 255)), int(std::lround(e.g * 255)),
                         int(std::lround(e.b * 255)), tolerance))
            << frame << ": " << c.r << " " << c.g << " " << c.b << ", expected " << e.r * 255 << " "
            << e.g * 255 << " " << e.b * 255;
    }
};

const elPicture kWhite = flat(4, 4, 255, 255, 255);
const elPicture kBlack = flat(4, 4, 0, 0, 0);
// A normal map that leaves the vertex normal as it is.
const elPicture kFlatNormals = flat(4, 4, 128, 128, 255);

}  // namespace

// A lit normal-mapped surface takes the first light along "lightDir" and two fill lights, at
// half its colour, along "lightDir2" and "lightDir3", mirrored from it in y and in z. Each case
// turns the surface to face one of the three (ambient 0.1, light colour (0.8, 0.4, 0.2)).
TEST_F(GlSurfaces, ANormalMappedSurfaceIsLitByTheLightAndEachFill) {
    addTextures("normalmap", {{"base", kWhite}, {"bumps", kFlatNormals}});
    struct Case {
        const char* name;
        elVec3 light;   // the direction the light shines
        elVec3 normal;  // the surface's
        Expect colour;
    };
    const Case cases[] = {
        {"key", elVec3(1, 0, 0), elVec3(-1, 0, 0), {0.9f, 0.5f, 0.3f}},
        {"fill2", elVec3(0, 0, 1), elVec3(0, 0, 1), {0.5f, 0.3f, 0.2f}},
        {"fill3", elVec3(0, -1, 0), elVec3(0, -1, 0), {0.5f, 0.3f, 0.2f}},
        {"none", elVec3(0, 0, 1), elVec3(1, 0, 0), {0.1f, 0.1f, 0.1f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string model = "normalmap/square" + std::to_string(n++);
        // Type 12: "NormalMap".
        show(model, square(12, {"base", "bumps"}, c.normal, false));
        viewport->setLight(0, c.light, elVec4(0.1f, 0.1f, 0.1f, 1), elVec4(0.8f, 0.4f, 0.2f, 1),
                           elVec4(0, 0, 0, 1));
        expectMiddle(c.name, c.colour);
        clear();
    }
}

// "NormalMapLit4" adds four point lights of the visual's block, each fading out over its reach
// and switched by the block's lit flag. One slot at a time lights the surface from 2 units in
// front of it with a reach of 4: half its colour. The view's light shines in its ambient colour
// (0 here).
TEST_F(GlSurfaces, EachPointLightSlotLightsTheFourLightSurface) {
    addTextures("points", {{"base", kWhite}, {"bumps", kFlatNormals}});
    for (uint32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const std::string model = "points/square" + std::to_string(slot);
        // Type 31: "NormalMapLit4".
        elSSP<elVisual3d> visual =
            show(model, square(31, {"base", "bumps"}, elVec3(0, 0, -1), false));
        elVisualShader& block = *visual->shader;
        block.litFlag = 1.0f;
        for (uint32_t i = 0; i < 4; ++i) {
            const bool on = i == slot;
            block.lightSlotRange[i] = on ? 4.0f : 0.0f;
            block.lightSlotPosition[i] = elVec3(0, 0, -2);
            block.lightSlotDiffuse[i] = on ? elVec4(1, 0.5f, 0.25f, 1) : elVec4(0, 0, 0, 1);
            block.lightSlotSpecular[i] = elVec4(0, 0, 0, 1);
        }
        expectMiddle("pointlight", {0.5f, 0.25f, 0.125f});
        // Unlit, the surface shows nothing of its point lights.
        block.litFlag = 0.0f;
        expectMiddle("unlit", {0, 0, 0});
        clear();
    }
}

// A vehicle body is lit by the view's first three lights, each in its own colour, and the
// visual's override light replaces the view's light of its bit.
TEST_F(GlSurfaces, EachOfThreeLightsLightsAVehicleBodyAndAnOverrideReplacesIt) {
    addTextures("car", {{"body", kWhite}});
    struct Case {
        const char* name;
        uint32_t light;
        uint8_t overrideMask;
        Expect colour;
    };
    const elVec4 colours[3] = {{0.8f, 0.2f, 0.1f, 1}, {0.1f, 0.7f, 0.2f, 1}, {0.3f, 0.1f, 0.6f, 1}};
    const Case cases[] = {
        {"light0", 0, 0, {0.8f, 0.2f, 0.1f}},    {"light1", 1, 0, {0.1f, 0.7f, 0.2f}},
        {"light2", 2, 0, {0.3f, 0.1f, 0.6f}},    {"override1", 1, 2, {0.0f, 0.0f, 1.0f}},
        {"override2", 2, 4, {0.0f, 0.0f, 1.0f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string model = "car/body" + std::to_string(n++);
        // Type 46: "CarMetal" (no metal colours set: the body's own colour).
        elSSP<elVisual3d> visual = show(model, square(46, {"body"}, elVec3(0, 0, -1), false));
        for (uint32_t i = 0; i < 3; ++i) dark(i);
        viewport->setLight(c.light, elVec3(0, 0, 1), elVec4(0, 0, 0, 1), colours[c.light],
                           elVec4(0, 0, 0, 1));
        elVisualShader& block = *visual->shader;
        block.lightOverrideMask = c.overrideMask;
        for (uint32_t i = 0; i < 3; ++i) {
            block.overrideLightDirections[i] = elVec4(0, 0, 1, 0);
            block.overrideLightDiffuse[i] = elVec4(0, 0, 1, 1);
            block.overrideLightSpecular[i] = elVec4(0, 0, 0, 1);
        }
        expectMiddle(c.name, c.colour);
        clear();
    }
}

// Vehicle paint turns from its first colour, where the body faces the eye, towards the second
// and the third as it turns away, sharpened by the tightness values; metal parts blend their
// first colour towards the second. The surface is turned 60 degrees from the eye (facing 0.5)
// and lit straight on by a white light.
TEST_F(GlSurfaces, PaintFollowsTheViewAngleAndMetalItsBlend) {
    addTextures("paint", {{"body", kWhite}});
    const elVec3 n = normalised(elVec3(std::sqrt(3.0f), 0, -1));
    viewport->setLight(0, elVec3(-n.x, -n.y, -n.z), elVec4(0, 0, 0, 1), elVec4(1, 1, 1, 1),
                       elVec4(0, 0, 0, 1));
    {
        // Type 42: "CarPaintDamage". Tightness 2 and 0: the first colour weighs 0.5^2, the
        // second 1 - 0.5^2, the third nothing.
        elSSP<elVisual3d> visual = show("paint/painted", square(42, {"body"}, n, false));
        elVisualShader& block = *visual->shader;
        block.paint = 1;
        block.paintColours[0] = elVec4(1, 0, 0, 1);
        block.paintColours[1] = elVec4(0, 0, 1, 1);
        block.paintColours[2] = elVec4(0, 1, 0, 1);
        block.tightness = 2.0f;
        block.tightness2 = 0.0f;
        expectMiddle("paint", {0.25f, 0.0f, 0.75f});
        // With both tightness values at 1 the second band is empty and the third takes the
        // rest: half the first colour, half the third.
        block.tightness2 = 1.0f;
        block.tightness = 1.0f;
        expectMiddle("painttwo", {0.5f, 0.5f, 0.0f});
        clear();
    }
    // Type 46: "CarMetal", a quarter of the way from red to blue.
    elSSP<elVisual3d> visual = show("paint/metal", square(46, {"body"}, n, false));
    elVisualShader& block = *visual->shader;
    block.metalColour = 1;
    block.metalColourA = elVec4(1, 0, 0, 1);
    block.metalColourB = elVec4(0, 0, 1, 1);
    block.metalBlend = 0.25f;
    expectMiddle("metal", {0.75f, 0.0f, 0.25f});
}

// The prelit cube glass with a mask and a specular map reflects its environment cube over its
// base; its "Fake" variant takes the highlight from the eye instead of the light. A black base,
// a red cube, a white specular map, a clear mask and a green highlight colour: the light from
// the side gives no highlight to the plain variant, the eye a full one to the fake.
TEST_F(GlSurfaces, CubeGlassReflectsItsCubeAndTheFakeVariantShinesFromTheEye) {
    addTextures("glass",
                {{"base", kBlack}, {"spare", kBlack}, {"shine", kWhite}, {"mask", kBlack}});
    struct Case {
        const char* model;
        uint32_t type;
        Expect colour;
    };
    const Case cases[] = {
        {"plain", 53, {1.0f, 0.0f, 0.0f}},       // 225 "PrelitCubeMaskSpecular"
        {"fake", 54, {1.0f, 1.0f, 0.0f}},        // 227 "PrelitCubeMaskSpecularFake"
        {"fakeshadow", 47, {1.0f, 1.0f, 0.0f}},  // 228, with the shadow term (no map: lit)
    };
    viewport->setLight(0, elVec3(-1, 0, 0), elVec4(0, 0, 0, 1), elVec4(1, 1, 1, 1),
                       elVec4(1, 1, 1, 1));
    for (const Case& c : cases) {
        addCube(c.model, 255, 0, 0);
        elModelDesc model =
            square(c.type, {"base", "spare", "shine", "mask"}, elVec3(0, 0, -1), true);
        elModelParameterDesc green;
        green.name = "g_specularColor";
        green.value[1] = green.value[3] = 1.0f;
        model.materials[0].parameters = {green};
        show(std::string("glass/") + c.model, model);
        expectMiddle(c.model, c.colour);
        clear();
    }
}

namespace {

// The shadow manager's side of a shadow pass, in its place: the stamp of the pass and its map 0,
// a one-texel map of one colour (a proxy's map is white where lit and half grey under its
// casters), so that the shadowed colour is exact. The other textures come from the renderer's
// own sources.
struct OneShadowMap : wsShaderSources {
    static constexpr int32_t kStamp = 7;
    pfBaseTexture* captureTexture(int32_t layer) override {
        return renderers->captureTexture(layer);
    }
    pfTexture* effectTexture(uint32_t index) override { return renderers->effectTexture(index); }
    bool effectTargetSize(float& width, float& height) override {
        return renderers->effectTargetSize(width, height);
    }
    int32_t shadowStamp() override { return kStamp; }
    pfBaseTexture* shadowMap(int32_t index) override { return index == 0 ? map : nullptr; }
    // The texel, 0xAARRGGBB.
    void fill(uint32_t argb) {
        pfLockedRect locked;
        ASSERT_EQ(map->lockRect(0, locked, nullptr, 0), pfResults::ok);
        std::memcpy(locked.bits, &argb, 4);
        map->unlockRect(0);
    }
    wsShaderSources* renderers = nullptr;
    pfTexture* map = nullptr;
};

}  // namespace

// The fake highlight of the shadowed cube glass (228) takes the material's shadow colour where
// the glass lies in its caster's shadow: over a red cube, the green highlight falls to a quarter
// under a map's caster and stays whole where the map is lit, or where the map is not of the
// current pass.
TEST_F(GlSurfaces, ShadowedFakeCubeGlassDarkensItsHighlightInShadow) {
    addTextures("glass",
                {{"base", kBlack}, {"spare", kBlack}, {"shine", kWhite}, {"mask", kBlack}});
    addCube("shadowed", 255, 0, 0);
    viewport->setLight(0, elVec3(-1, 0, 0), elVec4(0, 0, 0, 1), elVec4(1, 1, 1, 1),
                       elVec4(1, 1, 1, 1));
    elModelDesc model = square(47, {"base", "spare", "shine", "mask"}, elVec3(0, 0, -1), true);
    elModelParameterDesc green, shadow;
    green.name = "g_specularColor";
    green.value[1] = green.value[3] = 1.0f;
    shadow.name = "shadowColor";
    shadow.value[0] = shadow.value[1] = shadow.value[2] = 0.25f;
    shadow.value[3] = 1.0f;
    model.materials[0].parameters = {green, shadow};
    elSSP<elVisual3d> visual = show("glass/shadowed", model);
    expectMiddle("unshadowed", {1.0f, 1.0f, 0.0f});
    auto* caster = dynamic_cast<wsVisualShadowContext*>(visual->context.get());
    ASSERT_NE(caster, nullptr);

    OneShadowMap sources;
    sources.renderers = wsShaderSources::get();
    ASSERT_EQ(renderer.device->createTexture(1, 1, 1, 0, pfFormat::a8r8g8b8, pfPool::managed,
                                             &sources.map),
              pfResults::ok);
    wsShaderSources::set(&sources);
    caster->setShadowMapIndex(0);
    struct Case {
        const char* name;
        uint32_t texel;
        int32_t stamp;
        Expect colour;
    };
    const Case cases[] = {
        {"inshadow", 0xFF808080, OneShadowMap::kStamp, {1.0f, 0.25f, 0.0f}},
        {"litmap", 0xFFFFFFFF, OneShadowMap::kStamp, {1.0f, 1.0f, 0.0f}},
        {"stalemap", 0xFF808080, OneShadowMap::kStamp - 1, {1.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        sources.fill(c.texel);
        caster->setShadowStamp(c.stamp);
        expectMiddle(c.name, c.colour);
    }
    clear();
    wsShaderSources::set(sources.renderers);
    renderer.setTexture(15, nullptr);
    sources.map->release();
}

// The sea reflects its cube more towards the horizon, over four tenths of the ambient colour:
// looked at straight down its normal it shows a fifth of the cube's colour.
TEST_F(GlSurfaces, TheSeaShowsItsAmbientAndAFifthOfItsSkyFacingTheEye) {
    addTextures("water", {{"waves", flat(4, 4, 128, 128, 128)}});
    addCube("sea", 255, 0, 0);
    elModelDesc model = square(0, {"waves"}, elVec3(0, 0, -1), false, 3.0f);
    model.materials[0].name = "sea";
    show("water/sea", model);
    // The sun from the side: no glint towards the eye.
    viewport->setLight(0, elVec3(1, 0, 0), elVec4(0.5f, 0.5f, 0.5f, 1), elVec4(1, 1, 1, 1),
                       elVec4(1, 1, 1, 1));
    expectMiddle("sea", {0.4f, 0.2f, 0.2f});
}

// The layered terrain shaders with a glow layer add its colour over the lit layers.
TEST_F(GlSurfaces, ALayeredSurfaceWithGlowAddsItsGlowLayer) {
    addTextures("terrain", {{"base", kWhite},
                            {"layer1", kBlack},
                            {"layer2", kBlack},
                            {"spare", kBlack},
                            {"glow", flat(4, 4, 0, 128, 0)},
                            {"bumps", kFlatNormals},
                            {"clear", flat(4, 4, 0, 0, 0, 0)}});
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(0.2f, 0.2f, 0.2f, 1), elVec4(0, 0, 0, 1),
                       elVec4(0, 0, 0, 1));
    struct Case {
        const char* model;
        uint32_t type;
    };
    // 204 "Blend3NSG" and 203 "Blend3NSDG" (its decal clear here).
    for (const Case& c : {Case{"glow", 34}, Case{"decalglow", 9}}) {
        elModelDesc model =
            square(c.type, {"base", "layer1", "layer2", "spare", "glow", "bumps", "clear"},
                   elVec3(0, 0, -1), true);
        show(std::string("terrain/") + c.model, model);
        // Vertex colours are white: the three layers weigh a third each.
        expectMiddle(c.model, {0.2f / 3.0f, 0.2f / 3.0f + 0.5f, 0.2f / 3.0f});
        clear();
    }
}

// A specular-mapped surface adds the light's highlight where its map is white: a light from
// the eye (ambient 0.1, diffuse 0.3, specular (0.5, 0.25, 0)) straight onto it.
TEST_F(GlSurfaces, ASpecularMappedSurfaceShinesOnlyWhereItsMapDoes) {
    addTextures("shine", {{"base", kWhite}, {"shiny", kWhite}, {"dull", kBlack}});
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(0.1f, 0.1f, 0.1f, 1), elVec4(0.3f, 0.3f, 0.3f, 1),
                       elVec4(0.5f, 0.25f, 0, 1));
    struct Case {
        const char* map;
        Expect colour;
    };
    int n = 0;
    for (const Case& c : {Case{"shiny", {0.9f, 0.65f, 0.4f}}, Case{"dull", {0.4f, 0.4f, 0.4f}}}) {
        // Type 11: "SpecularMapLitOpaque".
        show("shine/square" + std::to_string(n++),
             square(11, {"base", c.map}, elVec3(0, 0, -1), false));
        expectMiddle(c.map, c.colour);
        clear();
    }
}

// The paint shader draws the paint texture its variant names in the visual's block, from the
// shared paint pack (no material names it: the square's primitive is given its id).
TEST_F(GlSurfaces, ThePaintShaderDrawsThePaintItsVariantNames) {
    elTexturePackWriter paints;
    paints.addPicture("cherry", flat(4, 4, 200, 20, 40), false);
    paints.addPicture("sky", flat(4, 4, 30, 90, 220), false);
    files.add("graphics/paint/batchTextures.brres", paints.write());
    addTextures("painted", {{"body", kWhite}});
    struct Case {
        uint32_t id;  // 132 + variant
        uint32_t variant;
        Expect colour;
    };
    for (const Case& c : {Case{132, 0, {200 / 255.0f, 20 / 255.0f, 40 / 255.0f}},
                          Case{134, 2, {30 / 255.0f, 90 / 255.0f, 220 / 255.0f}}}) {
        const std::string name = "painted/variant" + std::to_string(c.variant);
        addModel(name, square(0, {"body"}, elVec3(0, 0, -1), false));
        wsModelHandle model(elModelResource(name.c_str()), false);
        ASSERT_TRUE(model.isLoaded());
        model->primitives[0].shaderId = int32_t(c.id);
        wsShader* paint = wsShaderManager::get()->tableEntry(0, c.id);
        ASSERT_EQ(std::u16string(paint->name()), u"CarPaint");
        paint->classify(model->materials[0]);
        elSSP<elVisual3d> visual = addVisual(name.c_str(), elVec3(0, 0, 0));
        visual->shader = new elVisualShader();
        visual->shader->paintTextureNames[0] = "cherry";
        visual->shader->paintTextureNames[2] = "SKY";
        expectMiddle("paint", c.colour);
        clear();
    }
}

// A wheel's blur disc takes its block's blur amount of that wheel as opacity and the metal
// colour blended half way (red to blue), lit straight on: half red and half blue.
TEST_F(GlSurfaces, AWheelBlurTakesItsWheelsBlurAndTheMetalColour) {
    addTextures("wheel", {{"disc", kWhite}});
    viewport->setLight(0, elVec3(0, 0, 1), elVec4(0, 0, 0, 1), elVec4(1, 1, 1, 1),
                       elVec4(0, 0, 0, 1));
    struct Case {
        const char* name;  // the material name picks front (147) or rear (148)
        uint8_t front, rear;
        Expect colour;
    };
    int n = 0;
    for (const Case& c : {Case{"wheelblurFront", 255, 0, {0.5f, 0, 0.5f}},
                          Case{"wheelblurRear", 255, 0, {0, 0, 0}}}) {
        elModelDesc model = square(0, {"disc"}, elVec3(0, 0, -1), false);
        model.materials[0].name = c.name;
        elSSP<elVisual3d> visual = show("wheel/disc" + std::to_string(n++), model);
        elVisualShader& block = *visual->shader;
        block.wheelBlur[0] = c.front;
        block.wheelBlur[1] = c.rear;
        block.metalColour = 1;
        block.metalColourA = elVec4(1, 0, 0, 1);
        block.metalColourB = elVec4(0, 0, 1, 1);
        block.metalBlend = 0.5f;
        expectMiddle(c.name, c.colour);
        clear();
    }
}
