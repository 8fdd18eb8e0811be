#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysWorld.h"
#include "tests/game/world/barBodyFile.h"
#include "tests/game/world/worldFixture.h"

namespace {

// The start of a level table: a sun far from everything else.
const char* kBodyLevelSun = "objects = {{Type = 0, Pos = {0, 60, 0}, Radius = 2, Energy = 50},";

class LevelObjectBodyTest : public WorldTest {
protected:
    elPhysWorld physics{1.0f / 30.0f};
};

// An object whose model has a physics file gets a body of the file's shape at its radius; one
// without a file, or with a file that gives no shape, gets none and stays with the distance test.
TEST_F(LevelObjectBodyTest, OnlyAModelWithAUsablePhysicsFileGivesABody) {
    const std::string bar = barBodyFile();
    struct Case {
        const char* model;
        const char* file;  // null: no file
        std::string bytes;
        bool body;
    };
    const Case cases[] = {
        {"Rocks/Bar", "graphics/rocks/bar.bullet", bar, true},
        {"Rocks/Round", nullptr, "", false},
        {"Rocks/Garbage", "graphics/rocks/garbage.bullet", std::string(500, 'Z'), false},
        {"Rocks/Empty", "graphics/rocks/empty.bullet", "", false},
        {"Rocks/Cut", "graphics/rocks/cut.bullet", bar.substr(0, bar.size() / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        if (c.file != nullptr) files.add(c.file, c.bytes);
        ASSERT_TRUE(load(std::string(kBodyLevelSun) +
                         "{Type = 1, Name = 'Rock', Pos = {4, 0, 0}, " +
                         "Radius = 2, Resource = '" + c.model + "'}}"));
        world.createVisuals();
        const gaLevelObject& rock = object("Rock");
        ASSERT_EQ(rock.physicsBody != nullptr, c.body);
        if (c.body) {
            // Scaled by 0.01 x the radius: 12 long, 2 thick.
            const elVec3 size = rock.physicsBody->localBoundsSize();
            EXPECT_NEAR(size.x, 12.0f, 0.1f);
            EXPECT_NEAR(size.y, 2.0f, 0.1f);
            const elVec3 at = rock.physicsBody->transform().translation();
            EXPECT_NEAR(elVec3::distance(at, rock.position), 0.0f, 1e-6f);
        }
        world.releaseVisuals();
        EXPECT_EQ(rock.physicsBody, nullptr);
        world.clear();
    }
}

// The body stands where its object is when the touches are tested: after the object's own
// motion and after an orbit carried it, and back at the start after a reset.
TEST_F(LevelObjectBodyTest, TheBodyFollowsItsObject) {
    files.add("graphics/rocks/bar.bullet", barBodyFile());
    ASSERT_TRUE(load(std::string(kBodyLevelSun) + R"(
        {Type = 1, Name = "Rock", Pos = {10, 0, 0}, Velocity = {1.5, 0.5, 0}, Radius = 1,
         Resource = "Rocks/Bar"},
        {Type = 1, Name = "Planet", Pos = {-20, 0, 0}, Radius = 2, OuterRadius = 8, Mass = 50},
        {Type = 1, Name = "Moon", Pos = {-20, 5, 0}, Velocity = {-1, 0, 0}, Radius = 0.5,
         Parent = "Planet", Resource = "Rocks/Bar"}})"));
    world.createVisuals();
    gaLevelObject& rock = object("Rock");
    gaLevelObject& moon = object("Moon");
    ASSERT_NE(rock.physicsBody, nullptr);
    ASSERT_NE(moon.physicsBody, nullptr);
    const elVec3 moonStart = moon.position;
    for (int i = 0; i < 20; ++i) {
        step();
        for (const gaLevelObject* o : {&rock, &moon}) {
            const elVec3 at = o->physicsBody->transform().translation();
            EXPECT_NEAR(elVec3::distance(at, o->position), 0.0f, 1e-5f) << "step " << i;
            EXPECT_TRUE(o->physicsBody->linearVelocity().isZero());
        }
    }
    EXPECT_GT(rock.position.x, 10.5f);
    EXPECT_NE(moon.attachedTo, nullptr);
    EXPECT_GT(elVec3::distance(moon.position, moonStart), 0.5f);
    world.reset(true);
    step();
    EXPECT_NEAR(elVec3::distance(rock.physicsBody->transform().translation(), rock.position), 0.0f,
                1e-5f);
}

}  // namespace
