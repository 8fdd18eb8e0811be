#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysFileCheck.h"
#include "engine/physics/elPhysWorld.h"
#include "tests/support/dataSource.h"
#include "tools/elBulletFileWriter.h"
#include "tools/elModelRecipe.h"

namespace {

elModelDesc modelOf(const std::string& recipeText) {
    elModelRecipe recipe;
    std::string error;
    EXPECT_TRUE(elParseModelRecipe(recipeText, "test", recipe, error)) << error;
    return recipe.model;
}

// A model's hull wraps every mesh where its parents put it, at 100 units per model unit, so that
// the game's scaling by 0.01 x the size gives the model as it is drawn at that size.
TEST(elBulletFileWriter, AModelHullWrapsEveryMeshInPlace) {
    const elModelDesc model = modelOf(
        "mesh body\nshape box x 2 y 1 z 1\nmaterial m\n"
        "mesh arm\nparent body\nposition 0 0 2\nshape box x 0.5 y 0.5 z 0.5\nmaterial m\n"
        "mesh hand\nparent arm\nposition 0 0 1\nshape box x 0.5 y 0.5 z 0.5\nmaterial m\n");
    std::string error;
    const std::vector<uint8_t> file = writeModelHullFile(model, error);
    ASSERT_FALSE(file.empty()) << error;
    EXPECT_TRUE(isReadablePhysicsFile(file.data(), file.size()));

    elPhysWorld world(1.0f / 30.0f);
    elPhysBody body{elPhysName("")};
    body.createFromBulletData(file.data(), file.size(), 2.0f, elMatrix34(), 10.0f);
    ASSERT_TRUE(body.hasShape());
    // At size 2: x from -2 to 2, y from -1 to 1, z from -1 (the body) to 6.5 (the hand, 3.25
    // out), give or take Bullet's collision margins (0.16 all told).
    const elVec3 size = body.localBoundsSize();
    const elVec3 centre = body.localBoundsCentre();
    EXPECT_NEAR(size.x, 4.0f, 0.2f);
    EXPECT_NEAR(size.y, 2.0f, 0.2f);
    EXPECT_NEAR(size.z, 7.5f, 0.2f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 2.75f, 1e-3f);
}

TEST(elBulletFileWriter, AModelWithoutVerticesOrWithAParentLoopGivesNoFile) {
    std::string error;
    EXPECT_TRUE(writeModelHullFile(elModelDesc{}, error).empty());
    EXPECT_FALSE(error.empty());

    elModelDesc loop = modelOf("mesh a\nshape box\nmaterial m\nmesh b\nshape box\nmaterial m\n");
    loop.meshes[0].parent = 1;
    loop.meshes[1].parent = 0;
    error.clear();
    EXPECT_TRUE(writeModelHullFile(loop, error).empty());
    EXPECT_NE(error.find("parent"), std::string::npos) << error;
}

// The demo's listed models get bodies of the size they are drawn at: a model of unit radius,
// drawn scaled by the object's radius, fills the same box as its body at that size.
TEST(elBulletFileWriter, TheDemoBodiesFitTheirModelsAtTheObjectsRadius) {
    std::istringstream list(readDataSource("graphics/bodies.txt"));
    std::string line;
    int models = 0;
    elPhysWorld world(1.0f / 30.0f);
    while (std::getline(list, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string model;
        if (!(words >> model)) continue;
        SCOPED_TRACE(model);
        ++models;
        const elModelDesc desc = modelOf(readDataSource("graphics/" + model + ".mesh"));
        std::string error;
        const std::vector<uint8_t> file = writeModelHullFile(desc, error);
        ASSERT_FALSE(file.empty()) << error;
        float lowest[3] = {1e9f, 1e9f, 1e9f}, highest[3] = {-1e9f, -1e9f, -1e9f};
        for (const elModelMeshDesc& mesh : desc.meshes) {
            for (const elModelMeshDesc::Part& part : mesh.parts) {
                for (const elModelVertex& v : part.vertices) {
                    for (int k = 0; k < 3; ++k) {
                        lowest[k] = std::min(lowest[k], v.position[k]);
                        highest[k] = std::max(highest[k], v.position[k]);
                    }
                }
            }
        }
        const float radius = 3.0f;
        elPhysBody body{elPhysName("")};
        body.createFromBulletData(file.data(), file.size(), radius, elMatrix34(), 10.0f);
        ASSERT_TRUE(body.hasShape());
        const elVec3 size = body.localBoundsSize();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(size[k], (highest[k] - lowest[k]) * radius, 0.2f) << "axis " << k;
        }
    }
    EXPECT_GT(models, 0);
}

}  // namespace
