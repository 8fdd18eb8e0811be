/*
 * Builds model files in memory with writeModel, loads them through wsModel::create and checks the
 * result: vertex layouts and vertex bytes, materials with their textures and animation channels, a
 * text mesh taking precedence over the model file, device buffer creation under failures, and the
 * rejection and logging of damaged or missing files. Each test first adds the files it needs under
 * graphics/, then loads by the path without that folder or its extension. Results are read
 * straight after the load, with no frames run in between.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/scene/wsModel.h"
#include "platform/graphics/pfHalf.h"
#include "tests/engine/scene/modelFixtures.h"
#include "tests/engine/scene/sceneFixture.h"
#include "tests/support/loadFailureLog.h"

namespace {

struct Models : SceneFixture {
    // The name is the path below graphics/ without an extension, as the file paths added beside
    // each call show.
    elSSP<wsModel> load(const char* name) { return wsModel::create(elModelResource(name), false); }
    // Pictures go in as hull and then GLOW, so lookups can be compared with textures[0] and
    // textures[1]; the default path is where texturePackPath puts the pack for a model under
    // ships/.
    void addShipPack(const char* path = "graphics/ships/textures/batchTextures.brres") {
        elTexturePackWriter pack;
        pack.addPicture("hull", flatPicture(4, 4, 1, 1, 1), false);
        pack.addPicture("GLOW", flatPicture(4, 4, 2, 2, 2), false);
        files.add(path, pack.write());
    }
};

// Copies the bytes out with memcpy, so fields at any offset in header or vertex data can be read
// without casting to an unaligned pointer.
template <class T>
T at(const uint8_t* data, size_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

// Gives the first element with this usage at usage index 0, or nullptr when the layout has none,
// so checks on colour or texture coordinates are skipped for formats without them.
const pfVertexElement* find(const wsVertexLayout& layout, pfDeclUsage usage) {
    for (uint32_t i = 0; i < layout.count; ++i)
        if (layout.elements[i].usage == usage && layout.elements[i].usageIndex == 0)
            return &layout.elements[i];
    return nullptr;
}

}  // namespace

// Every vertex format the writer can make loads with its layout, and its vertices read back.
TEST_F(Models, EveryVertexFormatRoundTrips) {
    struct Format {
        uint32_t bits;
        bool half;
    };
    std::vector<Format> formats;
    // Some bits appear in both lists; each bits-and-precision pair is written and loaded as a
    // separate model.
    for (uint32_t bits : {0x1000u, 0x3000u, 0x80000u, 0x82000u, 0x86000u, 0x83000u, 0x87000u})
        formats.push_back({bits, false});
    for (uint32_t bits : {0x1000u, 0x3000u, 0x82000u, 0x86000u, 0x83000u, 0x87000u, 0x203000u,
                          0x283000u, 0x287000u, 0x207000u, 0x2003000u, 0x2007000u, 0x2203000u,
                          0x28f000u, 0x2207000u, 0x2083000u, 0x2283000u, 0x8f000u})
        formats.push_back({bits, true});
    for (const Format& f : formats) {
        elModelDesc desc = shipModel();
        desc.format = f.bits;
        desc.halfPrecision = f.half;
        // With bit 0x2000000 set, mesh 0 joins skin group 0, whose skin takes meshes 0 and 1 as
        // bones, so the skin checks below expect two bones.
        if (f.bits & 0x2000000) {
            desc.meshes[0].skinGroup = 0;
            desc.skins = {skinOf({0, 1})};
        }
        // The format in decimal plus its precision, attached to every failure so the failing
        // format can be told apart.
        const std::string what = std::to_string(f.bits) + (f.half ? " half" : " plain");
        files.add("graphics/ships/ship.bdae", writeModel(desc));
        elSSP<wsModel> model = load("ships/ship");
        ASSERT_EQ(model->loaded, 1) << what;
        const wsModelPrimitive& p = model->primitives[1];
        const uint32_t layoutId = vertexLayoutForFormat(p.key);
        ASSERT_NE(layoutId, 0u) << what;
        EXPECT_EQ(p.declaration, layoutId) << what;
        EXPECT_EQ(p.stride, vertexLayoutStride(layoutId)) << what;
        // The third vertex of primitive 1 lies at firstVertex + 2 strides; the floats at bytes 4
        // and 8 must read 1.0 in every format.
        const uint8_t* vertex = model->vertexData + size_t(p.firstVertex + 2) * p.stride;
        EXPECT_EQ(at<float>(vertex, 4), 1.0f) << what;
        EXPECT_EQ(at<float>(vertex, 8), 1.0f) << what;
        const wsVertexLayout layout = vertexLayout(layoutId);
        if (const pfVertexElement* colour = find(layout, pfDeclUsage::color)) {
            EXPECT_EQ(at<uint32_t>(vertex, colour->offset), 0xFF102032u) << what;
        }
        if (const pfVertexElement* uv = find(layout, pfDeclUsage::texCoord)) {
            // Half precision keeps the second coordinate 2 bytes into the element and full
            // precision 4 bytes in; both must read back as 1.0.
            const float v = f.half ? pfHalfToFloat(at<uint16_t>(vertex, uv->offset + 2u))
                                   : at<float>(vertex, uv->offset + 4u);
            EXPECT_EQ(v, 1.0f) << what;
        }
        EXPECT_EQ(model->skinBoneCount(0), (f.bits & 0x2000000) ? 2u : 0u) << what;
        if (f.bits & 0x2000000) {
            // Bone 1 of group 0 is mesh 1; bone 2 is past the two bones and group 1 does not
            // exist, so both give -1.
            EXPECT_EQ(model->skinBoneMesh(0, 1), 1);
            EXPECT_EQ(model->skinBoneMesh(0, 2), -1);
            EXPECT_EQ(model->skinBoneMesh(1, 0), -1);
            ASSERT_NE(model->skinInverseBinds(0), nullptr);
            EXPECT_EQ(model->skinInverseBinds(0)[1].rows[0], elVec3(1, 0, 0));
            EXPECT_EQ(model->skinInverseBinds(-1), nullptr);
        }
        EXPECT_TRUE(model->createDeviceBuffers()) << what;
        // The index buffer holds indexCount 16-bit indices at 2 bytes each, and stream 0's buffer
        // is streamSizes[0] times 4 bytes; only one stream is used, so buffer 1 stays null.
        EXPECT_EQ(model->indexBuffer->desc().size, model->header->indexCount * 2u) << "16-bit";
        EXPECT_EQ(model->vertexBuffers[0]->desc().size, model->header->streamSizes[0] * 4u);
        EXPECT_EQ(model->vertexBuffers[1], nullptr);
    }
}

TEST_F(Models, MaterialsTakeTexturesAndChannelsAndMeshesTheirChannels) {
    addShipPack();
    files.add("graphics/ships/ship.bdae", writeModel(shipModel()));
    // With the animation file next to the model, channels are matched by name: material 1 and mesh
    // 1 get nodes, while material 0 and mesh 0 keep -1.
    files.add("graphics/ships/ship.anim.bdae", shipAnimation());
    elSSP<wsModel> model = load("ships/ship");
    ASSERT_EQ(model->loaded, 1);
    ASSERT_TRUE(model->texturePack.isLoaded());
    EXPECT_EQ(model->texturePack->usedByModel, 1);
    ASSERT_TRUE(model->animation.isLoaded());
    wsTextureRecord* hull = model->materialTexture(0, 0);
    ASSERT_NE(hull, nullptr) << "the extension is ignored";
    EXPECT_STREQ(hull->name.getString(), "hull");
    EXPECT_EQ(model->materialTexture(0, 1), nullptr) << "not in the pack";
    EXPECT_EQ(model->materialTexture(1, 0), model->texturePack->textures[1]);
    EXPECT_EQ(model->materials[1].animationNode, 1) << "cut at _DR";
    EXPECT_EQ(model->materials[0].animationNode, -1);
    EXPECT_EQ(model->meshes[1].animationNode, 0);
    EXPECT_EQ(model->meshes[0].animationNode, -1);
    // Primitive lists end at -1, so a list whose first entry is -1 marks a mesh with no
    // primitives.
    EXPECT_EQ(model->primitiveList(model->meshes[2])[0], -1) << "a mesh without primitives";
    for (uint32_t mesh = 0; mesh < 3; ++mesh) EXPECT_TRUE(model->isMeshVisible(mesh));
    // The radius only has to come within 1.0 of half the header's second bound size.
    EXPECT_NEAR(model->boundsRadius, model->header->boundsSize[1] / 2 * 1.0f, 1.0f);

    elVec3 position, first, second;
    ASSERT_TRUE(model->findMesh("TURRET", position, first, second));
    EXPECT_EQ(position, elVec3(0, 2, 0));
    EXPECT_NEAR(first.y, 1.0f, 1e-6f) << "turned by the mesh's quarter turn";
    EXPECT_FALSE(model->findMesh("missing", position, first, second));

    model->setMaterialMipBias("glow:DR", 2.0f);
    EXPECT_EQ(model->materials[1].mipBias[0], 0.0f) << "a cut name is compared whole";
    // The accepted name stores the 2.0 bias negated, as -2.0, in mipBias[3] and leaves mipBias[4]
    // at 0.
    model->setMaterialMipBias("GLOW_DR9", 2.0f);
    EXPECT_EQ(model->materials[1].mipBias[3], -2.0f);
    EXPECT_EQ(model->materials[1].mipBias[4], 0.0f);
}

TEST_F(Models, WithoutAnAnimationStoredChannelsStayAndPacksComeFromTheModelsFolder) {
    // A name without a folder leaves the folder part empty, which gives the double slash; a name
    // with folders keeps them before textures/.
    EXPECT_EQ(wsModel::texturePackPath("ship"), "graphics//textures/batchTextures.brres");
    EXPECT_EQ(wsModel::texturePackPath("a/b/ship"), "graphics/a/b/textures/batchTextures.brres");
    addShipPack("graphics//textures/batchTextures.brres");
    elModelDesc desc = shipModel();
    files.add("graphics/ship.bdae", writeModel(desc));
    elSSP<wsModel> model = load("ship");
    ASSERT_EQ(model->loaded, 1);
    EXPECT_TRUE(model->texturePack.isLoaded());
    // No ship.anim.bdae exists here, so animation is empty and mesh 1 keeps node -1 rather than
    // the 0 it gets when the animation loads.
    EXPECT_FALSE(model->animation);
    EXPECT_EQ(model->meshes[1].animationNode, -1);
}

TEST_F(Models, UnsupportedFormatsGetPositionOnlyAndMarkTheirMaterial) {
    elModelDesc desc = shipModel();
    std::string bytes = writeModel(desc);
    // Colour only in half precision has no layout.
    auto* h = reinterpret_cast<wsModelHeader*>(bytes.data());
    // The records are patched in the written bytes at the offsets the header holds, before the
    // file is added.
    auto* primitives = reinterpret_cast<wsModelPrimitive*>(bytes.data() + h->primitiveOffset);
    primitives[2].key = 0 | 0x80000 | 0x10000000;
    files.add("graphics/plain.bdae", bytes);
    elSSP<wsModel> model = load("plain");
    ASSERT_EQ(model->loaded, 1);
    // The primitive with no layout gets declaration 0, yet the model still loads.
    EXPECT_EQ(model->primitives[2].declaration, 0u);
    EXPECT_EQ(model->materials[0].typeCode, wsModelMaterial::kUnsupportedType);
    EXPECT_EQ(model->materials[1].typeCode, 0u);
}

TEST_F(Models, ATextMeshWinsOverTheModelFileInAnImmediateLoad) {
    // Three vertices at (1,0,0), (0,2,0) and (0,0,3), one triangle and two materials; the first
    // material names a texture with a folder and a .tga extension.
    const std::string x =
        "xof 0303txt 0032\n"
        "Mesh { 3; 1.0;0.0;0.0;, 0.0;2.0;0.0;, 0.0;0.0;3.0;; 1; 3;0,1,2;;\n"
        " MeshMaterialList { 2; 1; 0;;\n"
        "  Material Hull_DR1 { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
        "   TextureFilename { \"art\\\\Hull.tga\"; } }\n"
        "  Material Other { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n"
        "}\n";
    addShipPack();
    files.add("graphics/ships/ship.x", x);
    files.add("graphics/ships/ship.bdae", writeModel(shipModel()));
    elSSP<wsModel> model = load("ships/ship");
    ASSERT_EQ(model->loaded, 1);
    EXPECT_EQ(model->isXModel, 1);
    EXPECT_EQ(model->header->meshCount, 1u);
    EXPECT_EQ(model->header->materialCount, 2u);
    EXPECT_EQ(model->materials[0].cull, 1u);
    // The folder and extension drop away, so "art\\Hull.tga" finds the pack's hull at textures[0].
    EXPECT_EQ(model->materialTexture(0, 0), model->texturePack->textures[0]);
    EXPECT_EQ(model->primitives[0].declaration, 2u);
    EXPECT_EQ(model->meshVisible.size(), 1u);
    EXPECT_EQ(model->meshVisible[0], 1);
    // Mirrored on x; the bounds include the origin.
    EXPECT_EQ(at<float>(model->vertexData, 0), -1.0f);
    // After mirroring, x runs from -1 to 0, giving size 1 and centre -0.5; the largest extent is z
    // from 0 to 3, so halfLargestExtent is 1.5.
    EXPECT_EQ(model->header->boundsSize[0], 1.0f);
    EXPECT_EQ(model->header->boundsCentre[0], -0.5f);
    EXPECT_EQ(model->header->halfLargestExtent, 1.5f);
    EXPECT_TRUE(model->createDeviceBuffers());
}

TEST_F(Models, DeviceBuffersThatFailAreMadeAgainWithoutLeaking) {
    files.add("graphics/m.bdae", writeModel(shipModel()));
    elSSP<wsModel> model = load("m");
    // managedObjects counts device objects; it is compared with this value after each attempt.
    const uint32_t before = managedObjects();
    null.control().failCall(pfFailPoint::createVertexBuffer);
    // Neither the failed buffer creation nor the failed lock leaves objects behind, and a later
    // call builds the buffers again.
    EXPECT_FALSE(model->createDeviceBuffers());
    EXPECT_EQ(managedObjects(), before);
    null.control().failCall(pfFailPoint::lock, 1);
    EXPECT_FALSE(model->createDeviceBuffers());
    EXPECT_EQ(managedObjects(), before);
    EXPECT_TRUE(model->createDeviceBuffers());
    // A second successful call adds nothing, so the count ends exactly two above the start.
    EXPECT_TRUE(model->createDeviceBuffers());
    EXPECT_EQ(managedObjects(), before + 2);
    model.release();
    // Releasing the model frees its buffers only once a render pass runs.
    renderPass();
    EXPECT_EQ(managedObjects(), before) << "released on the render thread";
}

// Every damaged file fails the load and leaves nothing held; nothing outside the file is read.
TEST_F(Models, DamagedFilesAreRejected) {
    // A skinned, half-precision format with mesh 1 in a skin group, so every section, skins
    // included, is there for the cases to damage.
    elModelDesc desc = shipModel();
    desc.format = 0x2003000;
    desc.halfPrecision = true;
    desc.meshes[1].skinGroup = 0;
    desc.skins = {skinOf({0, 1})};
    const std::string good = writeModel(desc);
    const wsModelHeader h = at<wsModelHeader>(reinterpret_cast<const uint8_t*>(good.data()), 0);
    // mesh and primitive give the byte offset of record i from the header's offsets; put
    // overwrites 4 bytes at a byte offset.
    auto mesh = [&](int i) { return h.meshOffset + i * sizeof(wsModelMesh); };
    auto primitive = [&](int i) { return h.primitiveOffset + i * sizeof(wsModelPrimitive); };
    auto put = [](std::string& b, size_t where, uint32_t value) {
        std::memcpy(&b[where], &value, 4);
    };
    struct Case {
        std::string what;
        std::function<void(std::string&)> damage;
    };
    // The never-ending list sets mesh 2's list start to the number of 16-bit entries between the
    // list offset and the file's end, so the list starts at the end with no -1 inside the file.
    std::vector<Case> cases = {
        {"version 34", [&](std::string& b) { put(b, 4, 34); }},
        {"version 36", [&](std::string& b) { put(b, 4, 36); }},
        {"no materials", [&](std::string& b) { put(b, 12, 0); }},
        {"no meshes", [&](std::string& b) { put(b, 20, 0); }},
        {"no primitives", [&](std::string& b) { put(b, 24, 0); }},
        {"materials past the end", [&](std::string& b) { put(b, 12, 0x00FFFFFF); }},
        {"meshes past the end", [&](std::string& b) { put(b, 76, 0xFFFFFF00); }},
        {"misaligned primitives", [&](std::string& b) { put(b, 84, h.primitiveOffset + 2); }},
        {"streams past the end", [&](std::string& b) { put(b, 32 + 4 * 3, 0x40000000); }},
        {"indices past the end", [&](std::string& b) { put(b, 64, 0x7FFFFFFF); }},
        {"parameters past the material count",
         [&](std::string& b) { put(b, h.materialOffset + 424 + 408, 1); }},
        {"material index out of range",
         [&](std::string& b) { put(b, primitive(0), 0x2003002 | 0x10000000); }},
        {"stream 8", [&](std::string& b) { put(b, primitive(0) + 4, 8u << 16 | 32); }},
        {"stride below the layout", [&](std::string& b) { put(b, primitive(0) + 4, 12); }},
        {"vertices past the stream", [&](std::string& b) { put(b, primitive(1) + 12, 1000); }},
        {"indices past the index data", [&](std::string& b) { put(b, primitive(1) + 20, 999); }},
        {"an index past the stream",
         [&](std::string& b) {
             // The second 16-bit index of the index data becomes 0x7FFF, far beyond the vertices
             // of its stream.
             uint16_t big = 0x7FFF;
             std::memcpy(&b[h.indexOffset + 2], &big, 2);
         }},
        {"a parent cycle", [&](std::string& b) { put(b, mesh(0) + 124, 1); }},
        {"a mesh its own parent", [&](std::string& b) { put(b, mesh(2) + 124, 2); }},
        {"a parent out of range", [&](std::string& b) { put(b, mesh(2) + 124, 3); }},
        {"a skin group out of range", [&](std::string& b) { put(b, mesh(2) + 140, 1); }},
        {"a list entry past the primitives",
         [&](std::string& b) {
             // The first list entry points at primitive 9, past the primitives the file holds.
             int16_t entry = 9;
             std::memcpy(&b[h.primitiveListOffset], &entry, 2);
         }},
        {"a list that never ends",
         [&](std::string& b) { put(b, mesh(2) + 120, (b.size() - h.primitiveListOffset) / 2); }},
        {"bones past the end", [&](std::string& b) { put(b, h.skinOffset + 32, 0x10000000); }},
        {"a bone that is no mesh", [&](std::string& b) { put(b, h.skinOffset + 64, 7); }},
        {"a skin group offset past the end",
         [&](std::string& b) { put(b, h.skinOffset, 0xFFFFFFF0); }},
        {"parameters laid over the materials",
         [&](std::string& b) { put(b, 72, h.materialOffset); }},
    };
    // Truncations at zero, inside the header, at the start of each section and 4 bytes short of
    // the end.
    for (size_t end : {size_t(0), size_t(127), size_t(h.meshOffset), size_t(h.primitiveOffset),
                       size_t(h.primitiveListOffset), size_t(h.vertexOffset), size_t(h.indexOffset),
                       size_t(h.skinOffset), good.size() - 4}) {
        cases.push_back(
            {"cut at " + std::to_string(end), [end](std::string& b) { b.resize(end); }});
    }
    files.add("graphics/good.bdae", good);
    // The undamaged file loads first, so each failure below comes from its one change.
    ASSERT_EQ(load("good")->loaded, 1);
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        files.add("graphics/bad.bdae", bytes);
        elSSP<wsModel> model = load("bad");
        EXPECT_EQ(model->loaded, 0) << c.what;
        // A rejected load must be settled, hold no header and report no meshes.
        EXPECT_FALSE(model->isPending()) << c.what;
        EXPECT_EQ(model->header, nullptr) << c.what;
        EXPECT_EQ(model->meshCount(), 0u) << c.what;
    }
    files.remove("graphics/bad.bdae");
    // Once the file is removed, a load of the same name fails as missing.
    EXPECT_EQ(load("bad")->loaded, 0) << "missing";
}

// The loader writes runtime fields into a material in place: a primitive list laid inside the
// material passes its own check as the file has it, but the write would turn its entries into
// others, and the walk over the list would then leave the primitives. The file is refused.
TEST_F(Models, APrimitiveListInsideAMaterialIsRefused) {
    elModelDesc desc;
    desc.materials.resize(1);
    elModelMeshDesc mesh;
    mesh.parts.resize(1);
    mesh.parts[0].vertices.resize(1);
    mesh.parts[0].indices = {0, 0, 0};
    desc.meshes = {mesh};
    std::string bytes = writeModel(desc);
    auto* h = reinterpret_cast<wsModelHeader*>(bytes.data());
    files.add("graphics/one.bdae", bytes);
    // Untouched, this minimal file (one material, one mesh, one triangle of index 0 three times)
    // is accepted.
    ASSERT_EQ(load("one")->loaded, 1);

    // The list [0, -1] in the material's owner field, where the loader stores the material's
    // own offset.
    const size_t owner = h->materialOffset + offsetof(wsModelMaterial, ownerModel);
    const int16_t list[2] = {0, -1};
    std::memcpy(&bytes[owner], list, sizeof list);
    h = reinterpret_cast<wsModelHeader*>(bytes.data());
    // Pointing the list offset at that field makes the list read from the file [0, -1], which
    // passes the list check on its own.
    h->primitiveListOffset = static_cast<uint32_t>(owner);
    files.add("graphics/one.bdae", bytes);
    purgeSceneCaches();
    LoadFailureLog log;
    elSSP<wsModel> model = load("one");
    EXPECT_EQ(model->loaded, 0);
    EXPECT_EQ(model->header, nullptr);
    // Exactly one line must be logged, naming the file and the overlap.
    EXPECT_EQ(log.take(),
              LoadFailureLog::line("graphics/one.bdae",
                                   "records the loader fills in overlap other parts of the file"));
}

// A model that fails says once which file failed and why, however often it is asked for; so
// does the texture pack its materials name when it is not there. A model that names no texture
// needs no pack.
TEST_F(Models, FailedFilesAreNamedOnceWithWhy) {
    elModelDesc plain;
    plain.materials.resize(1);
    plain.meshes = {shipModel().meshes[0]};
    plain.meshes[0].parts = {trianglePart(0)};
    // Byte 4 set to 34 gives the version failure; 100 bytes are too few for a header.
    std::string oldVersion = writeModel(shipModel());
    oldVersion[4] = 34;
    files.add("graphics/old.bdae", oldVersion);
    files.add("graphics/cut.bdae", writeModel(shipModel()).substr(0, 100));
    files.add("graphics/ships/ship.bdae", writeModel(shipModel()));
    files.add("graphics/plain/plain.bdae", writeModel(plain));
    // The text file holds a mesh the reader refuses, and no .bdae of that name exists.
    files.add("graphics/text.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;; }\n");
    struct Case {
        const char* model;
        uint8_t loaded;
        std::string said;
    };
    // The ship loads without its pack, so the missing pack is logged while the model still reports
    // loaded 1.
    const Case cases[] = {
        {"missing", 0, LoadFailureLog::line("graphics/missing.bdae", "missing")},
        {"old", 0, LoadFailureLog::line("graphics/old.bdae", "not a model file of version 35")},
        {"cut", 0, LoadFailureLog::line("graphics/cut.bdae", "shorter than a model header")},
        {"text", 0,
         LoadFailureLog::line("graphics/text.x", "not a text mesh file this reader understands")},
        {"ships/ship", 1,
         LoadFailureLog::line("graphics/ships/textures/batchTextures.brres", "missing")},
        {"plain/plain", 1, ""},
    };
    LoadFailureLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Two loads per model with a purge after each; the check below must still see one line.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(load(c.model)->loaded, c.loaded);
            purgeSceneCaches();
        }
        // take returns only the lines since its last call, so each case is compared with its own
        // output.
        EXPECT_EQ(log.take(), c.said);
    }
}
