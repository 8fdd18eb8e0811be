// The graphics device's resource operations over the scene caches, with a window thread giving
// the packets back (purges drain the renderer first).
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPVS.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/memoryFileManager.h"
#include "tests/support/watchdog.h"
#include "tools/elAnimationWriter.h"
#include "tools/elModelWriter.h"
#include "tools/elPvsWriter.h"
#include "tools/elTexturePackWriter.h"

namespace {

// Empties the model, PVS, animation and texture-set caches. It runs before and after each test so
// no test sees another's resources.
void purgeAll() {
    wsModelCache::instance().purge();
    wsPVSCache::instance().purge();
    wsAnimationCache::instance().purge();
    wsTextureSetCache::instance().purge();
}

// Builds a model file with one named mesh: a single triangle translated by (1, 2, 3). The loop
// sets position[0] for vertices 0 and 2 and position[1] for vertex 1, giving (size, 0, 0), (0,
// size, 0), (size, 0, 0), so the bounds are size by size by 0.
std::string modelFile(const char* mesh, float size) {
    elModelDesc model;
    model.materials = {elModelMaterialDesc{}};
    elModelMeshDesc::Part part;
    for (int i = 0; i < 3; ++i) {
        elModelVertex v;
        v.position[i % 2] = size;
        part.vertices.push_back(v);
    }
    part.indices = {0, 1, 2};
    elModelMeshDesc m;
    m.name = mesh;
    m.transform.translation() = elVec3(1, 2, 3);
    m.parts = {part};
    model.meshes = {m};
    std::string error;
    return elWriteModel(model, error);
}

// Builds an animation with a "spin" channel keyed from 0 to seconds and an empty "glow" channel,
// so its length is seconds.
std::string animationOf(float seconds) {
    elAnimationDesc desc;
    elAnimationKeys keys;
    keys.component = 12;
    keys.times = {0, seconds};
    keys.values = {0, 1};
    desc.channels = {{"spin", {keys}}, {"glow", {}}};
    std::string error;
    return elWriteAnimation(desc, error);
}

// A texture pack whose first picture, named first, is width by 8, followed by a 2 by 2 picture
// named "second".
std::string packOf(const char* first, uint32_t width) {
    elTexturePackWriter pack;
    pack.addPicture(first, elPicture(width, 8), false);
    pack.addPicture("second", elPicture(2, 2), false);
    return pack.write();
}

// The window thread is built after the null renderer and the device. TearDown shuts the device
// down before joining the thread.
struct DeviceResources : testing::Test {
    void SetUp() override {
        purgeAll();
        ASSERT_TRUE(null.created);
    }
    void TearDown() override {
        device.shutdown();
        window.join();
        purgeAll();
    }
    template <class Cache, class Token>
    static const typename Cache::Slot* slot(const Token& token) {
        return Cache::instance().findSlot(token);
    }
    // The cache holds a resource for the name.
    template <class Cache, class Token>
    static bool cached(const Token& token) {
        // A slot can exist without a loaded resource, so both are checked.
        const typename Cache::Slot* found = slot<Cache>(token);
        return found && found->instance;
    }

    Watchdog dog{60};
    NullRenderer null;
    MemoryFileManager files;
    wsGraphicsDevice device;
    WindowThread window{null.renderer};
};

}  // namespace

TEST_F(DeviceResources, ModelsAndTheirQueries) {
    files.add("graphics/ships/ship.bdae", modelFile("Hull", 4));
    files.add("graphics/ships/ship.anim.bdae", animationOf(2.5f));
    const elModelResource ship("ships/ship");
    // Queries made before any load find nothing and create no slot.
    EXPECT_FALSE(device.isModelLoaded(ship));
    EXPECT_FALSE(cached<wsModelCache>(ship)) << "asking creates nothing";

    // Loading with 0 ends with no handle held, yet the model stays cached.
    device.loadModel(ship, 0);
    EXPECT_TRUE(device.isModelLoaded(ship));
    EXPECT_EQ(slot<wsModelCache>(ship)->useCount, 0) << "the handle was given back";
    elVec3 size, centre, position, first, second;
    // The triangle spans 0 to 4 in x and y and 0 in z, so the size is (4, 4, 0). The centre is (2,
    // 2, 0) plus the mesh translation (1, 2, 3), giving (3, 4, 3).
    ASSERT_TRUE(device.getModelBounds(ship, size, centre, 1));
    EXPECT_EQ(size, elVec3(4, 4, 0));
    EXPECT_EQ(centre, elVec3(3, 4, 3));
    // Mesh names match without regard to case, so "HULL" finds "Hull".
    EXPECT_TRUE(device.findModelMesh(ship, "HULL", position, first, second, 1));
    EXPECT_EQ(position, elVec3(1, 2, 3));
    // The length comes from the ship.anim.bdae next to the model; a name with no files reports 0.
    EXPECT_FLOAT_EQ(device.getModelAnimationLength(ship), 2.5f);
    EXPECT_FLOAT_EQ(device.getModelAnimationLength(elModelResource("missing")), 0.0f);

    vectorfast<wsModelMeshRecord> meshes;
    device.listModelMeshes(ship, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].name, "Hull");
    // A plain model's meshes carry model index -1; in a group they carry their part's index.
    EXPECT_EQ(meshes[0].modelIndex, -1);
    EXPECT_EQ(meshes[0].transform.translation(), elVec3(1, 2, 3));

    device.purgeModels(0);
    EXPECT_FALSE(cached<wsModelCache>(ship)) << "unused models are freed";
}

// scenery.p lists the parts rock and hut. Loading the group loads each part and its folder's
// texture pack, but no model under the group's own name.
TEST_F(DeviceResources, AGroupNameLoadsTheGroupsModelsAndNoModelOfItsOwn) {
    files.add("graphics/level/rock.bdae", modelFile("rock", 1));
    files.add("graphics/level/hut.bdae", modelFile("hut", 2));
    elPvsDesc set;
    set.parts = {"rock", "hut"};
    set.cells = {elPvsBoxCell({0, 0, 0}, {1, 1, 1}, {1, 1})};
    std::string error;
    files.add("graphics/level/scenery.p", elWritePvs(set, error));
    files.add("graphics/level/textures/batchTextures.brres", packOf("stone", 4));
    const elModelResource scenery("level/scenery");

    device.loadModel(scenery, 0);
    EXPECT_FALSE(cached<wsModelCache>(scenery));
    EXPECT_TRUE(device.isModelLoaded(elModelResource("level/rock")));
    EXPECT_TRUE(device.isModelLoaded(elModelResource("level/hut")));

    vectorfast<wsModelMeshRecord> meshes;
    device.listModelGroupMeshes(scenery, meshes);
    ASSERT_EQ(meshes.size(), 2u);
    // Meshes come in part order, so hut is part 1.
    EXPECT_EQ(meshes[1].name, "hut");
    EXPECT_EQ(meshes[1].modelIndex, 1);

    // Hides mesh 0 of part 1, the hut.
    device.setGroupMeshVisible(scenery, 1, 0, 0);
    EXPECT_FALSE(wsModelHandle(elModelResource("level/hut"), false)->isMeshVisible(0));
    device.setGroupMeshVisible(scenery, 2, 0, 0);  // past the group: nothing

    const elTextureResource pack("graphics/level/textures/batchTextures.brres");
    EXPECT_TRUE(wsTextureSetHandle(pack, false).isLoaded());
    // Unloading the group frees its parts, its PVS and its folder's pack.
    device.unloadModelGroup(scenery, 1);
    EXPECT_FALSE(cached<wsModelCache>(elModelResource("level/rock")));
    EXPECT_FALSE(cached<wsPVSCache>(scenery));
    EXPECT_FALSE(cached<wsTextureSetCache>(pack)) << "the folder's pack went too";
}

// Loading twice still leaves no use held, and the set stays cached until it is unloaded.
TEST_F(DeviceResources, TextureSetsStayCachedUntilUnloadedAndHeldOnesStay) {
    files.add("graphics/hud/batchTextures.brres", packOf("first", 16));
    const elTextureResource hud("hud");
    const elTextureResource path("graphics/hud/batchTextures.brres");
    device.loadTextureSet(hud, 0);
    device.loadTextureSet(hud, 0);
    ASSERT_NE(slot<wsTextureSetCache>(path), nullptr);
    EXPECT_EQ(slot<wsTextureSetCache>(path)->useCount, 0);
    EXPECT_TRUE(cached<wsTextureSetCache>(path)) << "cached while unused";

    float width = 0, height = 0;
    // An empty picture name gives the pack's first picture, 16 wide; names match without regard to
    // case.
    EXPECT_TRUE(device.getTextureSize(hud, "", width, height));
    EXPECT_EQ(width, 16.0f);
    EXPECT_TRUE(device.getTextureSize(hud, "SECOND", width, height));
    EXPECT_EQ(width, 2.0f);
    EXPECT_FALSE(device.getTextureSize(hud, "third", width, height));
    EXPECT_FALSE(device.getTextureSize(elTextureResource("movies/intro"), "", width, height));
    EXPECT_FALSE(
        cached<wsTextureSetCache>(elTextureResource("graphics/movies/intro/batchTextures.brres")))
        << "nothing loaded for a movie";

    // A held set survives unloadTextureSet; once the holds are released, the same call frees it.
    device.holdTextureSet(hud);
    device.unloadTextureSet(hud);
    EXPECT_TRUE(cached<wsTextureSetCache>(path)) << "held";
    device.releaseHeldTextureSets();
    device.unloadTextureSet(hud);
    EXPECT_FALSE(cached<wsTextureSetCache>(path));

    // A pack path under no folder, as a model without one names it.
    files.add("graphics//textures/batchTextures.brres", packOf("x", 1));
    const elTextureResource rootPack("graphics//textures/batchTextures.brres");
    // A temporary handle loads the root pack into the cache. Unloading the group of the folderless
    // model "lonely" then frees it.
    wsTextureSetHandle(rootPack, false);
    files.add("graphics/lonely.bdae", modelFile("m", 1));
    device.unloadModelGroup(elModelResource("lonely"), 1);
    EXPECT_FALSE(cached<wsTextureSetCache>(rootPack));
}

// Frame counts are the duration times 30: 1.0 s gives 30, and 0.51 s gives 15.3, reported as 15.
TEST_F(DeviceResources, AnimationsReportFramesAtThirtyASecond) {
    files.add("graphics/one.anim.bdae", animationOf(1.0f));
    files.add("graphics/half.anim.bdae", animationOf(0.51f));
    int32_t frames = 0;
    float duration = 0;
    vectorfast<std::string> names;
    ASSERT_TRUE(device.getAnimationInfo(elAnimationResource("one"), frames, duration, &names, 1));
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(duration, 1.0f);
    // Names come in channel order, "spin" then "glow".
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "glow");
    ASSERT_TRUE(device.getAnimationInfo(elAnimationResource("half"), frames, duration, nullptr, 1));
    EXPECT_EQ(frames, 15);
    EXPECT_FALSE(
        device.getAnimationInfo(elAnimationResource("none"), frames, duration, nullptr, 1));
    // Both unloading and purging drop a cached animation.
    device.unloadAnimation(elAnimationResource("one"));
    EXPECT_FALSE(cached<wsAnimationCache>(elAnimationResource("one")));
    device.loadAnimation(elAnimationResource("one"), 0);
    device.purgeAnimations();
    EXPECT_FALSE(cached<wsAnimationCache>(elAnimationResource("one")));
}
