// The environment cubes of the sea, glass and shiny shaders on the null device: which pack each
// takes its cube from, and which failures stop it from asking again until the level ends.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/elVisual3d.h"
#include "engine/shaders/wsShaderEnvironment.h"
#include "engine/shaders/wsShaderManager.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elPicture.h"
#include "tools/elTexturePackWriter.h"

namespace {

constexpr const char* kModelPack = "graphics/misc/cubemaps/ball/batchTextures.brres";
constexpr const char* kDefaultPack = "graphics/misc/cubemaps/default/batchTextures.brres";

std::string pack(bool withCube) {
    elTexturePackWriter writer;
    if (withCube) writer.addPicture("sky", elPicture(4, 4), false);
    return writer.write();
}

bool hasCube(wsShader* shader) {
    if (auto* sea = dynamic_cast<wsShaderSea*>(shader)) return sea->hasCube();
    if (auto* glass = dynamic_cast<wsShaderGlass*>(shader)) return glass->hasCube();
    if (auto* shiny = dynamic_cast<wsShaderShiny*>(shader)) return shiny->hasCube();
    return false;
}

}  // namespace

TEST(wsShaderEnvironment, EachShaderFindsItsCubeAndStopsAskingOnlyAfterItsOwnFailures) {
    enum Packs { kModelCube, kNone, kEmptyDefault };
    struct Case {
        uint32_t id;  // 201 Sea, 219 PrelitCube (glass), 200 Shiny
        Packs first;
        bool cubeFirst;
        // After the first preparation a model pack with a cube appears; a shader that did not
        // give up takes it at the next preparation.
        bool cubeAfter;
    };
    const Case cases[] = {
        {201, kModelCube, true, true},     {219, kModelCube, true, true},
        {200, kModelCube, true, true},     {201, kNone, false, false},
        {219, kNone, false, false},        {200, kNone, false, true},
        {201, kEmptyDefault, false, true}, {219, kEmptyDefault, false, false},
        {200, kEmptyDefault, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.first));
        NullRenderer null;
        ASSERT_TRUE(null.created);
        // The packs of the case before are still in the process-wide cache.
        wsTextureSetCache::instance().purge();
        MemoryFileManager files;
        if (c.first == kModelCube) files.add(kModelPack, pack(true));
        if (c.first == kEmptyDefault) files.add(kDefaultPack, pack(false));
        wsShader* shader = wsShaderManager::get()->tableEntry(0, c.id);
        ASSERT_NE(shader, nullptr);
        elSSP<elVisual3d> visual(new elVisual3d());
        visual->model = elModelResource("things/ball");
        shader->loadMaterialTextures(visual.get());
        EXPECT_EQ(hasCube(shader), c.cubeFirst);

        files.add(kModelPack, pack(true));
        wsTextureSetCache::instance().purge();
        shader->loadMaterialTextures(visual.get());
        EXPECT_EQ(hasCube(shader), c.cubeAfter);
        // The level's end forgets the cube and the failure.
        shader->releaseResources();
        EXPECT_FALSE(hasCube(shader));
        shader->loadMaterialTextures(visual.get());
        EXPECT_TRUE(hasCube(shader));
        shader->releaseResources();
    }
}
