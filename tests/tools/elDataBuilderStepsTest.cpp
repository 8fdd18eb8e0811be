/*
 * Drives elBuildDemoData over small source folders and checks what it writes: the sorted names in
 * vfs.zip, that the engine mounts and loads the packed models, textures and animation, and that
 * each bad input fails the build with a message naming the step and file. Each test rebuilds into
 * the same output after adding or changing a source file, leaving earlier bad files in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/files/wsFileManager.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsTextureSet.h"
#include "tests/support/tempFolder.h"
#include "tools/elDataBuilder.h"
#include "tools/elPackWriter.h"
#include "tools/elPicture.h"

namespace {

// Lists the entries of output/vfs.zip sorted, so the expected lists need not follow the builder's
// writing order.
std::vector<std::string> packedNames(const std::string& folder) {
    std::vector<elZipRecord> records;
    std::string error;
    EXPECT_TRUE(elReadZipRecords(folder + "/vfs.zip", records, error)) << error;
    std::vector<std::string> names;
    for (const elZipRecord& record : records) names.push_back(record.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(elDataBuilderSteps, PacksStringTablesAndChecksScripts) {
    TempFolder data;
    TempFolder output;
    // One level script and one string table in two languages; each .txt table is packed as .str,
    // and the build adds strings/tokens.dat beside them.
    writeFile(data.file("scripts/levels/one/level.luac"), "suns = 2");
    writeFile(data.file("strings/menu/us.txt"), "Start = Start\n");
    writeFile(data.file("strings/menu/fr.txt"), "Start = Commencer\n");
    std::string error;
    ASSERT_TRUE(elBuildDemoData(data.path(), output.path(), error)) << error;
    const std::vector<std::string> expected = {"scripts/levels/one/level.luac",
                                               "strings/menu/fr.str", "strings/menu/us.str",
                                               "strings/tokens.dat"};
    EXPECT_EQ(packedNames(output.path()), expected);

    // Renaming the French key leaves the two menu tables with different keys, and the strings step
    // fails naming the folder.
    writeFile(data.file("strings/menu/fr.txt"), "Begin = Commencer\n");
    EXPECT_FALSE(elBuildDemoData(data.path(), output.path(), error));
    EXPECT_NE(error.find("strings: menu/"), std::string::npos) << error;

    writeFile(data.file("scripts/broken.luac"), "x = = 1");
    EXPECT_FALSE(elBuildDemoData(data.path(), output.path(), error));
    EXPECT_NE(error.find("scripts: "), std::string::npos) << error;
    EXPECT_NE(error.find("broken.luac:1:"), std::string::npos) << error;
}

}  // namespace

namespace {

// The built pack as the engine reads it: its models load with their textures and animation.
TEST(elDataBuilderSteps, ModelRecipesAndTextureFoldersBecomeWhatTheEngineLoads) {
    TempFolder data;
    TempFolder output;
    // The spin line gives the model an animation, whose length of 10 is checked below, and the
    // material names the texture surface.
    writeFile(data.file("graphics/sphere/sphere.mesh"),
              "shape sphere segments 8 rings 4\nmaterial sphere texture surface\nspin z 10\n");
    // With the PNG below, a .tex recipe makes the textures folder one pack of two textures.
    writeFile(data.file("graphics/sphere/textures/surface.tex"), "size 8 4\nfill 9 9 9 255\n");
    elPicture picture(2, 2);
    writeFile(data.file("graphics/sphere/textures/spots.png"), elWritePng(picture));
    // A set folder is the texture set of its parent: here an environment cube.
    writeFile(data.file("graphics/misc/cubemaps/default/set/sky.tex"),
              "size 8 8\nsky 0 0 255 255 255 255 0 0 0\n");
    std::string error;
    ASSERT_TRUE(elBuildDemoData(data.path(), output.path(), error)) << error;
    const std::vector<std::string> expected = {
        "graphics/misc/cubemaps/default/batchtextures.brres", "graphics/sphere/sphere.anim.bdae",
        "graphics/sphere/sphere.bdae", "graphics/sphere/textures/batchtextures.brres"};
    EXPECT_EQ(packedNames(output.path()), expected);

    wsFileManager files;
    // mountPacks runs with the output folder as the working folder, and the previous one is
    // restored before the assert, so a failed mount does not leave the process moved.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(output.path());
    const bool mounted = files.mountPacks();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(mounted) << files.getErrorText();
    {
        elSSP<wsModel> sphere = wsModel::create(elModelResource("sphere/sphere"), false);
        ASSERT_EQ(sphere->loaded, 1);
        ASSERT_TRUE(sphere->texturePack.isLoaded());
        EXPECT_EQ(sphere->texturePack->textureCount(), 2);
        // The material's texture is the pack's second entry; spots fills the first.
        EXPECT_EQ(sphere->materialTexture(0, 0), sphere->texturePack->textures[1]) << "surface";
        ASSERT_TRUE(sphere->animation.isLoaded());
        EXPECT_EQ(sphere->meshes[0].animationNode, 0);
        EXPECT_FLOAT_EQ(sphere->animation->getLength(), 10.0f);
        // The name asks for batchTextures while the pack holds batchtextures, so loading it shows
        // the lookup ignores that case difference.
        wsTextureSetHandle cubes(
            elTextureResource("graphics/misc/cubemaps/default/batchTextures.brres"), false);
        ASSERT_TRUE(cubes.isLoaded());
        ASSERT_EQ(cubes->textureCount(), 1);
        EXPECT_EQ(cubes->textures[0]->width, 8.0f);
    }
    // The caches keep what the block loaded; purging them stops those resources carrying into
    // later builds and tests.
    wsModelCache::instance().purge();
    wsAnimationCache::instance().purge();
    wsTextureSetCache::instance().purge();

    // A file in a textures folder that is no picture fails the textures step, which names the
    // file.
    writeFile(data.file("graphics/sphere/textures/notes.txt"), "not a picture");
    EXPECT_FALSE(elBuildDemoData(data.path(), output.path(), error));
    EXPECT_NE(error.find("textures: graphics/sphere/textures/notes.txt"), std::string::npos)
        << error;
    writeFile(data.file("graphics/bad.mesh"), "shape cube\n");
    EXPECT_FALSE(elBuildDemoData(data.path(), output.path(), error));
    EXPECT_NE(error.find("models: graphics/bad.mesh: line 1"), std::string::npos) << error;
}

}  // namespace

// Sound recipes become one bank per directory in the pack, music recipes loose Ogg files the
// game streams; a malformed line names itself and stops the build.
TEST(elDataBuilderSteps, SynthesisesSoundBanksAndMusic) {
    TempFolder data;
    TempFolder output;
    // sfx/Player and sfx/player fold to one folder, so Explode and thrustloop share one bank; the
    // comment line is skipped.
    writeFile(data.file("audio/sounds.txt"),
              "# comment\nsfx/Player/Explode noise 0.1 1\nsfx/player/thrustloop loop 0.2 110\n"
              "ui/menunav/accept tone 0.05 880\n");
    writeFile(data.file("audio/music.txt"), "music/ingame/1_helios 200 a2 minor 1-5 fanfare\n");
    std::string error;
    ASSERT_TRUE(elBuildDemoData(data.path(), output.path(), error)) << error;
    const std::vector<std::string> expected = {"audio/sfx/player/audio.wavebatch",
                                               "audio/ui/menunav/audio.wavebatch"};
    EXPECT_EQ(packedNames(output.path()), expected);
    EXPECT_GT(std::filesystem::file_size(output.file("audio/music/ingame/1_helios.ogg")), 0u);

    for (const char* bad : {"sfx/x tone 0.1\n", "noslash tone 0.1 100\n", "a/b hum 0.1 100\n",
                            "a/b tone -1 100\n", "a/b tone 0.1 1e9x\n"}) {
        writeFile(data.file("audio/sounds.txt"), std::string("a/ok tone 0.1 100\n") + bad);
        EXPECT_FALSE(elBuildDemoData(data.path(), output.path(), error)) << bad;
        EXPECT_NE(error.find("audio/sounds.txt: line 2"), std::string::npos) << error;
    }
}

// The models listed in "graphics/bodies.txt" get their physics file beside the model, made from
// the model's recipe; the list itself is not packed, and a line naming no recipe, or more than
// one name, stops the build.
TEST(elDataBuilderSteps, ListedModelsGetPhysicsFiles) {
    TempFolder data;
    TempFolder output;
    writeFile(data.file("graphics/rock/rock.mesh"),
              "shape asteroid radius 1 seed 3\nmaterial rock\n");
    // Both comments and the blank line are skipped, leaving one name that points at
    // graphics/rock/rock.mesh.
    writeFile(data.file("graphics/bodies.txt"), "# rocks\nrock/rock  # the only one\n\n");
    std::string error;
    ASSERT_TRUE(elBuildDemoData(data.path(), output.path(), error)) << error;
    const std::vector<std::string> expected = {"graphics/rock/rock.bdae",
                                               "graphics/rock/rock.bullet"};
    EXPECT_EQ(packedNames(output.path()), expected);

    for (const char* bad : {"rock/none\n", "rock/rock rock/rock\n"}) {
        writeFile(data.file("graphics/bodies.txt"), std::string("rock/rock\n") + bad);
        EXPECT_FALSE(elBuildDemoData(data.path(), output.path(), error)) << bad;
        EXPECT_NE(error.find("physics: graphics/bodies.txt: line 2: "), std::string::npos) << error;
    }
}
