// The shader manager and the shader base class on the null device: the tables, the material
// rules, creation failures, and the material parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsModelFormat.h"
#include "engine/shaders/wsShaderManager.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elAnimationWriter.h"
#include "tools/elMeshGenerator.h"
#include "tools/elModelWriter.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"

namespace {

// Gives an empty string both for a null shader and for a shader whose name() is null, so a missing
// or nameless entry fails the comparison with a readable message instead of crashing.
std::u16string nameOf(wsShader* shader) {
    const char16_t* name = shader ? shader->name() : nullptr;
    return name ? std::u16string(name) : std::u16string();
}

// Zeroes the whole material first, so every field the caller does not set is zero and the name,
// copied with one byte to spare, always ends in a zero. Only the first `textures` slots get the
// name "t", and never more than three.
wsModelMaterial material(const char* name, uint32_t type, int textures) {
    wsModelMaterial m;
    std::memset(&m, 0, sizeof m);
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.typeCode = type;
    for (int slot = 0; slot < textures && slot < 3; ++slot) std::strcpy(m.textureNames[slot], "t");
    return m;
}

}  // namespace

TEST(wsShaderManager, BuildsOneHundredAndEightyObjectsAndThePassTablesPointAtThem) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsShaderManager& m = *wsShaderManager::get();
    std::set<wsShader*> objects;
    // Collects the distinct non-null objects of table 0. Table 1 must hold no entry for any id.
    for (uint32_t id = 0; id < wsShaderManager::kShaderIds; ++id) {
        if (wsShader* s = m.tableEntry(0, id)) objects.insert(s);
        EXPECT_EQ(m.tableEntry(1, id), nullptr);
    }
    EXPECT_EQ(objects.size(), 180u);
    // The set never holds null, so each entry of tables 2 to 4 must be non-null and one of table
    // 0's objects. Those tables add no objects of their own.
    for (uint32_t table : {2u, 3u, 4u}) {
        for (uint32_t id = 0; id < wsShaderManager::kShaderIds; ++id)
            EXPECT_TRUE(objects.count(m.tableEntry(table, id))) << table << " " << id;
    }
    struct Case {
        uint32_t pass, id;
        const char16_t* name;
    };
    const Case cases[] = {{0, 79, u"NormalMap"},
                          {2, 79, u"DepthNormalMap1Write"},
                          {3, 79, u"DepthWrite"},
                          {0, 4, u"Basic2dAdditive"},
                          {0, 1, u"Basic2d"},
                          {0, 165, u"Sky"},
                          {2, 203, u"DepthNormalMap5Write"},
                          {3, 96, u"DepthWriteSkinned"},
                          {0, 112, u"ShadowGenSkinned"},
                          {0, 111, u"Invalid"},
                          {0, 129, u"CarMetalSkinned"},
                          {0, 130, u"CarMetalNormal"},
                          {0, 48, u"FXAA"},
                          {0, 201, u"Sea"}};
    // getShader reads the table of the pass last given to selectPass. The same id 79 names a
    // different object in passes 0, 2 and 3.
    for (const Case& c : cases) {
        m.selectPass(c.pass);
        EXPECT_EQ(nameOf(m.getShader(c.id)), std::u16string(c.name)) << c.pass << " " << c.id;
    }
    // In pass 4, ids 79 and 64 resolve to the nameless table-0 entries 60 and 61.
    m.selectPass(4);
    EXPECT_EQ(m.getShader(79), m.tableEntry(0, 60));
    EXPECT_EQ(m.getShader(64), m.tableEntry(0, 61));
    EXPECT_EQ(m.getShader(60)->name(), nullptr) << "the flat shaders have no name";
    // Ids 233 and 255 are within kShaderIds but have no entry in pass 4.
    EXPECT_EQ(m.getShader(233), nullptr);
    EXPECT_EQ(m.getShader(255), nullptr) << "ids come from a byte of the key";
    m.selectPass(0);
    // In pass 0, id 0 and id 106 have no object either.
    EXPECT_EQ(m.getShader(0), nullptr);
    EXPECT_EQ(m.getShader(106), nullptr);
    // The sky entry reports flags 255, the plain lit entry 42 reports 0, and entry 202 asks for a
    // depth prepass.
    EXPECT_EQ(m.tableEntry(0, 165)->flags(), 255);
    EXPECT_EQ(m.tableEntry(0, 42)->flags(), 0);
    EXPECT_TRUE(m.tableEntry(0, 202)->wantsDepthPrepass());
}

TEST(wsShaderManager, MaterialsMapByTypeNameAndVertexFormat) {
    // chooseShaderId is static and takes only the vertex mask, the material and the found-texture
    // bits, so this test needs no device.
    constexpr uint32_t skin = wsShaderManager::kSkinWeights;
    constexpr uint32_t colour = wsShaderManager::kVertexColour;
    constexpr uint32_t uv = wsShaderManager::kFirstUv;
    struct Case {
        const char* name;
        uint32_t type;
        int textures;
        uint32_t mask;
        uint32_t id;
    };
    const Case cases[] = {
        {"m", 12, 0, skin, 65},
        {"m", 12, 0, 0, 79},
        {"m", 1, 1, skin, 71},
        {"m", 22, 0, 0, 151},
        {"m", 63, 0, skin, 76},
        {"m", 76, 0, 0, 216},
        {"GLASS_DR00", 0, 0, 0, 137},
        {"glassblack", 60, 0, 0, 138},
        {"glassblack_DR01", 0, 0, 0, 138},
        {"my_shiny_thing", 0, 0, 0, 200},
        {"My_Shiny_thing", 0, 0, uv, 42},
        {"a_DR00_DR11", 0, 2, 0, 79},
        {"a_DR00_DR11", 0, 2, skin, 65},
        {"a_DR11", 0, 1, colour, 66},
        {"a_DR", 0, 1, colour, 66},
        {"ADD_fire", 0, 1, colour, 66},
        {"ADD_fire_DR00", 0, 1, colour, 69},
        {"add_fire_DR01", 0, 2, colour, 79},
        {"lightglass", 0, 0, 0, 218},
        {"plain", 0, 1, uv, 63},
        {"plain", 0, 1, colour, 66},
        {"plain", 0, 0, colour, 43},
        {"plain", 0, 0, 0, 42},
        {"plain", 0, 0, skin, 64},
        {"plain", 0, 2, 0x2202000, 65},
        {"plain", 0, 3, 0x202000, 79},
        {"plain", 0, 0, 0x6000, 77},
        {"plain", 200, 0, 0, 42},
    };
    for (const Case& c : cases) {
        const wsModelMaterial m = material(c.name, c.type, c.textures);
        // A bit for each texture slot that was found. For example, two textures give (1 << 2) - 1
        // = 3 and none give 0.
        const uint32_t found = (1u << c.textures) - 1;
        EXPECT_EQ(wsShaderManager::chooseShaderId(c.mask, m, found), c.id)
            << c.name << " " << c.type;
    }
    // A name of 63 characters ending in "_DR" reads its digits from the zeros after it.
    std::string longName(60, 'x');
    // 60 characters plus "_DR" make 63, which material() copies whole. With one texture and vertex
    // colours this gives 66, the same id as the short name "a_DR".
    longName += "_DR";
    const wsModelMaterial edge = material(longName.c_str(), 0, 1);
    EXPECT_EQ(wsShaderManager::chooseShaderId(colour, edge, 1), 66);
}

TEST(wsShaderManager, ClassifyAndTextureWishesComeWithTheChosenShader) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsShaderManager& m = *wsShaderManager::get();
    wsModelMaterial sea = material("sea", 0, 0);
    sea.renderBucket = 0;
    // The result carries the id in its low byte with kWantsTextures or'd above it. The call also
    // rewrites the material's render bucket, here from 0 to 1.
    EXPECT_EQ(m.shaderForMaterial(0, sea, 0), 201u | wsShaderManager::kWantsTextures);
    EXPECT_EQ(sea.renderBucket, 1);
    wsModelMaterial additive = material("m", 0, 0);
    additive.typeCode = 6;  // 69: prelit textured additive
    // With no flag set the result is the bare id 69. The additive material is moved to bucket 3.
    EXPECT_EQ(m.shaderForMaterial(0, additive, 0), 69u);
    EXPECT_EQ(additive.renderBucket, 3);
    wsModelMaterial glass = material("lightglass", 0, 0);
    // Only the low byte is compared, since flags may ride above the id.
    EXPECT_EQ(m.shaderForMaterial(0, glass, 0) & 0xFF, 218u);
}

TEST(wsShaderManager, AFailureOfTheLastProgramReleasesEverythingMadeBefore) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    pfGraphicsControl& control = null.control();
    // Every program of a creation, counted once, then the same creation with the last failing.
    wsShaderManager::destroy();
    // The manager is destroyed first, so the baseline of live device objects and the pixel-program
    // counter exclude everything it makes.
    const uint32_t deviceObjects = null.device().liveObjects(pfPool::defaultPool);
    const uint32_t before = control.callCount(pfFailPoint::createPixelProgram);
    wsShaderManager::create();
    ASSERT_TRUE(wsShaderManager::get()->createPrograms());
    // The difference of the counter around one createPrograms is the number of pixel programs a
    // single creation makes.
    const uint32_t pixelPrograms = control.callCount(pfFailPoint::createPixelProgram) - before;
    EXPECT_GT(pixelPrograms, 100u) << "slots with the same text share one program";
    // Creation adds device objects to the default pool, and destroy must return the count exactly
    // to the baseline.
    EXPECT_GT(null.device().liveObjects(pfPool::defaultPool), deviceObjects) << "the sky's query";
    wsShaderManager::destroy();
    EXPECT_EQ(null.device().liveObjects(pfPool::defaultPool), deviceObjects);

    wsShaderManager::create();
    // Fails the creation's call numbered pixelPrograms - 1, counting from zero, so every other
    // program has been made when it fails.
    control.failCall(pfFailPoint::createPixelProgram, pixelPrograms - 1);
    wsShaderManager& m = *wsShaderManager::get();
    EXPECT_FALSE(m.createPrograms());
    // After the failure no slot keeps a vertex program, no table-0 entry survives, and the live
    // count is back at the baseline, so nothing made before the failure leaks.
    for (uint32_t slot = 0; slot < wsShaderManager::kPrograms; ++slot)
        EXPECT_EQ(m.program(slot).vertexProgram, nullptr) << slot;
    for (uint32_t id = 0; id < wsShaderManager::kShaderIds; ++id)
        EXPECT_EQ(m.tableEntry(0, id), nullptr);
    EXPECT_EQ(null.device().liveObjects(pfPool::defaultPool), deviceObjects);
}

TEST(wsShaderManager, PairsLeftToLinkAreLinkedOneAtATimeAndGoWithThePrograms) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsShaderManager& m = *wsShaderManager::get();
    // Before beginLinking nothing is listed, so linkNext has nothing to do and returns false.
    EXPECT_FALSE(m.linkNext()) << "nothing is listed before a level asks";
    m.beginLinking();
    // linked ends above 1 only if linkNext returned true at least once, that is, if beginLinking
    // listed at least one pair.
    uint32_t linked = 1;
    while (m.linkNext()) ++linked;
    EXPECT_GT(linked, 1u);
    EXPECT_FALSE(m.linkNext());
    // Programs made again leave nothing of the old ones to link.
    m.beginLinking();
    // After a fresh beginLinking one pair links. createPrograms then leaves the list empty, so the
    // next linkNext finds nothing.
    EXPECT_TRUE(m.linkNext());
    ASSERT_TRUE(m.createPrograms());
    EXPECT_FALSE(m.linkNext());
}

namespace {

// A model of one textured sphere whose material carries named parameters; its pack holds the
// texture unless told otherwise.
struct ParameterModel {
    // Without the texture the pack file is never added, so the material's "skin" lookup fails. The
    // third parameter keeps the default kind and a name no program declares.
    explicit ParameterModel(bool withTexture = true) {
        if (withTexture) {
            elTexturePackWriter pack;
            pack.addPicture("skin", elPicture(4, 4), false);
            files.add("graphics/params/textures/batchTextures.brres", pack.write());
        }
        elModelDesc desc;
        elModelMaterialDesc m;
        m.name = "sphere";
        m.textures = {"skin"};
        elModelParameterDesc power;
        power.name = "G_SPECULARPOWER";  // matched ignoring case
        power.kind = 2;
        power.value[0] = 40.0f;
        elModelParameterDesc mask;
        mask.name = "maskColor";
        mask.kind = 3;
        mask.value[0] = 0.5f;
        elModelParameterDesc unknown;
        unknown.name = "notAConstant";
        m.parameters = {power, mask, unknown};
        desc.materials = {m};
        elModelMeshDesc mesh;
        mesh.name = "sphere";
        mesh.parts = {elSphereMesh(1.0f, 8, 4)};
        desc.meshes = {mesh};
        std::string error;
        files.add("graphics/params/ball.bdae", elWriteModel(desc, error));
        // handle is assigned after files is filled, because the model is read from it. As the
        // later member, handle is destroyed before files.
        handle = wsModelHandle(elModelResource("params/ball"), false);
    }
    wsModelMaterial& material() { return handle->materials[0]; }
    // The parameter records of the first material, as the model loader left them.
    wsModelParameter* parameters() { return wsModel::parametersOf(material()); }

    MemoryFileManager files;
    wsModelHandle handle;
};

}  // namespace

TEST(wsShaderManager, AMaterialWhoseTextureThePackLacksGetsAnUntexturedShader) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    for (const bool withTexture : {true, false}) {
        {
            ParameterModel model(withTexture);
            ASSERT_TRUE(model.handle.isLoaded());
            EXPECT_EQ(model.handle->primitives[0].shaderId, withTexture ? 63 : 42)
                << "lit, textured only with the texture found";
        }
        wsModelCache::instance().purge();
        wsTextureSetCache::instance().purge();
    }
}

TEST(wsShader, MaterialParametersBindByNameAndApplyOncePerStateGroup) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    ParameterModel model;
    ASSERT_TRUE(model.handle.isLoaded());
    wsShaderManager& m = *wsShaderManager::get();
    const int32_t id = model.handle->primitives[0].shaderId;
    ASSERT_EQ(id, 63) << "lit textured: first coordinates and a texture";
    wsShader* lit = m.tableEntry(0, 63);
    wsModelParameter* p = model.parameters();
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p[i].handles[2], 0u) << "the model leaves the handles empty";
    ASSERT_TRUE(model.handle->createDeviceBuffers());
    // The upper-case name resolves to the same handle as "g_specularPower" in this shader's pixel
    // table. The name the table lacks and the unknown name stay at 0.
    EXPECT_EQ(p[0].handles[2], wsShader::findConstant("g_specularPower", lit->pixelTable()));
    EXPECT_NE(p[0].handles[2], 0u);
    EXPECT_EQ(p[1].handles[2], wsShader::findConstant("maskColor", lit->pixelTable()));
    EXPECT_EQ(p[2].handles[2], 0u);
    EXPECT_EQ(p[0].handles[3], 0u) << "handle set 1 stays empty";

    pfDeviceRecord& record = null.device().record();
    auto pixelWrites = [&record] { return record.count(pfDeviceCall::setPixelProgramConstants); };
    // Starts a new state group, so the first apply below must write.
    wsShader::resetMaterialCache();
    uint32_t before = pixelWrites();
    // Exactly one pixel-constant write: the zero handle of maskColor and that of the unknown
    // parameter write nothing.
    lit->applyMaterialParameters(&model.material(), false);
    EXPECT_EQ(pixelWrites() - before, 1u)
        << "g_specularPower only (maskColor is not in this program)";
    before = pixelWrites();
    lit->applyMaterialParameters(&model.material(), false);
    EXPECT_EQ(pixelWrites(), before) << "the same material and handle set again: skipped";
    // Another shader of the other handle set applies it again.
    wsShader* skinned = m.tableEntry(0, 64);
    ASSERT_EQ(skinned->handleSet(), 1);
    // A shader of handle set 1 applying the same material counts as a change and records 1 as the
    // last handle set.
    skinned->applyMaterialParameters(&model.material(), false);
    EXPECT_EQ(wsShader::lastHandleSet(), 1);
    wsShader::resetMaterialCache();
    before = pixelWrites();
    lit->applyMaterialParameters(&model.material(), false);
    EXPECT_EQ(pixelWrites() - before, 1u) << "a new state group applies it again";
}

TEST(wsShader, AHandleOfAnotherTableOrNoneWritesNothing) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    ParameterModel model;
    ASSERT_TRUE(model.handle.isLoaded());
    wsShaderManager& m = *wsShaderManager::get();
    wsShader* lit = m.tableEntry(0, 63);
    wsShader* other = m.tableEntry(0, 92);  // a specular-mapped program
    wsModelParameter* p = model.parameters();
    // The record keeps another program's handle of the same handle set.
    p[0].handles[2] = wsShader::findConstant("g_specularPower", other->pixelTable());
    ASSERT_NE(p[0].handles[2], 0u);
    ASSERT_NE(p[0].handles[2], wsShader::findConstant("g_specularPower", lit->pixelTable()));
    p[1].handles[2] = 0;
    wsShader::resetMaterialCache();
    // 224 four-float registers are read back before and after; equal bytes prove that neither
    // handle caused a write.
    float registers[224][4];
    null.device().getPixelProgramConstantF(0, registers[0], 224);
    lit->applyMaterialParameters(&model.material(), false);
    float after[224][4];
    null.device().getPixelProgramConstantF(0, after[0], 224);
    EXPECT_EQ(std::memcmp(registers, after, sizeof after), 0);

    // A name no program declares is a null handle, and its setters write nothing.
    EXPECT_EQ(wsShader::findConstant("noSuchConstant", lit->pixelTable()), 0u);
    // A null constant table also gives a null handle.
    EXPECT_EQ(wsShader::findConstant("alphaValue", nullptr), 0u);
    // Entry 1 is the "Basic2d" shader; its setFloat leaves the pixel-constant write count
    // unchanged.
    wsShader* sprite = m.tableEntry(0, 1);
    const uint32_t before = null.device().record().count(pfDeviceCall::setPixelProgramConstants);
    sprite->setFloat(0.5f);
    EXPECT_EQ(null.device().record().count(pfDeviceCall::setPixelProgramConstants), before)
        << "the 2D shaders take no alpha constant";
}

TEST(wsShader, AnAnimatedAlphaScalesTheDrawAndAChannelWithoutAlphaKeysLeavesIt) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    MemoryFileManager files;
    // Channel 0 keys its alpha at 0.25; channel 1 names the alpha component without keys;
    // channel 2 keys only its u offset.
    elAnimationDesc desc;
    elAnimationKeys alpha;
    alpha.component = 3;
    alpha.times = {0.0f, 1.0f};
    alpha.values = {0.25f, 0.25f};
    elAnimationKeys noKeys;
    noKeys.component = 3;
    elAnimationKeys offset;
    offset.component = 0;
    offset.times = {0.0f};
    offset.values = {0.5f};
    desc.channels = {{"keyed", {alpha}}, {"empty", {noKeys}}, {"offset", {offset}}};
    std::string error;
    files.add("graphics/fade/fade.anim.bdae", elWriteAnimation(desc, error));
    const elSSP<wsAnimation> animation =
        wsAnimation::create(elAnimationResource("fade/fade"), false);
    ASSERT_TRUE(animation && animation->loaded) << error;

    wsShader* lit = wsShaderManager::get()->tableEntry(0, 63);
    pfConstantDesc constant;
    // The register of "alphaValue" in the lit program, where setLayerFloat's result is read back.
    ASSERT_EQ(lit->pixelTable()->getConstantDesc(
                  wsShader::findConstant("alphaValue", lit->pixelTable()), &constant, nullptr),
              pfResults::ok);
    const auto alphaAfter = [&](int32_t channel) {
        // Time 0.5 and alpha 0.8. Channel 0's key holds 0.25 at every time, so the written alpha
        // is 0.8 × 0.25 = 0.2.
        lit->setLayerFloat(animation.get(), channel, 0.5f, 0.8f);
        float value[4] = {};
        null.device().getPixelProgramConstantF(constant.registerIndex, value, 1);
        return value[0];
    };
    EXPECT_FLOAT_EQ(alphaAfter(0), 0.2f);
    EXPECT_FLOAT_EQ(alphaAfter(1), 0.8f) << "no keys: not animated, so not hidden";
    EXPECT_FLOAT_EQ(alphaAfter(2), 0.8f);
    // The animation has three channels, so channel 7 has none and the alpha stays at 0.8.
    EXPECT_FLOAT_EQ(alphaAfter(7), 0.8f) << "a channel past the animation's";
}
