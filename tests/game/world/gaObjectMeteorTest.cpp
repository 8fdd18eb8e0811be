#include <gtest/gtest.h>

#include "game/frontend/gaSaveGameManager.h"
#include "game/world/gaObjectMeteor.h"
#include "tests/game/world/worldFixture.h"

namespace {

class MeteorTest : public WorldTest {
protected:
    gaObjectMeteor& meteor(int32_t index) {
        return *static_cast<gaObjectMeteor*>(world.levelObject(index));
    }
};

constexpr const char* kMeteorSun =
    "{Type = 0, Pos = {0, 80, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false}";

}  // namespace

// A shower: six meteors one repeat time of flight apart on one line; each one that leaves the
// field moving outwards goes back behind the last, so the stream keeps its spacing.
TEST_F(MeteorTest, AShowerRecyclesItsMeteorsBehindTheLast) {
    ASSERT_TRUE(load(std::string("FieldSize = {20, 10} objects = {") + kMeteorSun + R"(,
        {Type = 6, Shower = true, Pos = {-10, 0, 0}, TargetPos = {10, 0, 0}, Radius = 1,
         MovementSpeed = 5, RepeatTimer = 2, Mass = 3}})"));
    ASSERT_EQ(world.getObjectCount(), 7);
    ASSERT_EQ(world.meteorShowers.size(), 1u);
    const gaMeteorShower& shower = *world.meteorShowers[0];
    EXPECT_EQ(shower.queue.size(), 6u);
    EXPECT_EQ(shower.spacing, elVec3(-10, 0, 0));
    EXPECT_EQ(world.destructibles.size(), 6u);
    EXPECT_EQ(world.bodies.size(), 1u);  // meteors are no bodies
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(meteor(1 + k).position, elVec3(-10.0f - 10.0f * k, 0, 0)) << k;
        EXPECT_TRUE(meteor(1 + k).triggered);
    }
    // The first meteor leaves the field (x > 20) after 6 s and, with its cull radius of 10.5,
    // the visible field (x - 10.5 > 20) after 8.1 s.
    step(8 * 30);
    EXPECT_EQ(shower.queue.front(), &meteor(1));
    step(10);
    EXPECT_EQ(shower.queue.back(), &meteor(1));
    EXPECT_EQ(shower.queue.front(), &meteor(2));
    // The last meteor moves on in the step that recycles the first.
    EXPECT_NEAR(meteor(1).position.x - meteor(6).position.x, -10.0f - 5.0f / 30.0f, 1e-3f);
    EXPECT_TRUE(meteor(1).isActive());
    // A reset puts the stream back in creation order.
    world.reset(true);
    EXPECT_EQ(shower.queue.front(), &meteor(1));
    EXPECT_EQ(meteor(1).position, elVec3(-10, 0, 0));
}

// Construction details that a level can reach.
TEST_F(MeteorTest, DirectionSpacingAndCullRadius) {
    ASSERT_TRUE(load(std::string("objects = {") + kMeteorSun + R"(,
        {Type = 6, Shower = true, Pos = {0, 0, 0}, TargetPos = {0, 10, 0}, Radius = 2,
         MovementSpeed = 1},
        {Type = 6, Pos = {5, 5, 0}, TargetPos = {5, 5, 0}, Radius = 1, MovementSpeed = 3},
        {Type = 6, Shower = false, Pos = {1, 0, 0}, TargetPos = {2, 0, 0}}})"));
    ASSERT_EQ(world.getObjectCount(), 9);
    // Without a repeat time (-1) item k starts k seconds of flight ahead of the first.
    EXPECT_EQ(meteor(3).position, elVec3(0, 2, 0));
    EXPECT_FLOAT_EQ(meteor(1).getCullRadius(), 21.0f);
    // A target on the start gives the z axis and a meteor that does not move in the plane.
    EXPECT_EQ(meteor(7).direction, elVec3(0, 0, 1));
    world.timerStopped = false;
    meteor(7).freezeAtStart = false;
    step(30);
    EXPECT_EQ(meteor(7).position, elVec3(5, 5, 0));
    EXPECT_EQ(world.meteorShowers.size(), 1u);
    EXPECT_EQ(meteor(8).shower, nullptr);
}

// A lone meteor waits for its trigger time and, unless it is free to start, for the launch;
// once far out and off screen it vanishes.
TEST_F(MeteorTest, ALoneMeteorWaitsForItsTriggerAndTheLaunch) {
    ASSERT_TRUE(load(std::string("FieldSize = {20, 10} objects = {") + kMeteorSun + R"(,
        {Type = 6, Pos = {0, 0, 0}, TargetPos = {10, 0, 0}, Radius = 1,
         MovementSpeed = 30, TriggerTime = 0.95, CullDistance = 25}})"));
    gaObjectMeteor& m = meteor(1);
    world.timerStopped = true;  // not launched: the level timer stands still
    world.levelTime = 2.0f;
    step(10);
    EXPECT_TRUE(m.triggered);
    EXPECT_EQ(m.position, elVec3(0, 0, 0));
    world.timerStopped = false;
    world.levelTime = 0.0f;
    world.reset(true);
    world.timerStopped = false;
    step(29);
    EXPECT_FALSE(m.triggered);
    step();
    EXPECT_TRUE(m.triggered);
    step(15);
    EXPECT_GT(m.position.x, 0.0f);
    EXPECT_TRUE(m.isActive());
    step(30);  // beyond 25 from the origin and off the field
    EXPECT_FALSE(m.isActive());
}

TEST_F(MeteorTest, ADestroyedMeteorIsCounted) {
    ASSERT_TRUE(load(std::string(R"(
        trace = ""
        function objectDestroyed(name) trace = trace .. name .. ";" end
        objects = {)") +
                     kMeteorSun + R"(, {Type = 6, Radius = 1}})"));
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    const uint32_t before = stats.meteorsDestroyed;
    stats.dirty = false;
    meteor(1).destroy(true);
    EXPECT_EQ(stats.meteorsDestroyed, before + 1);
    EXPECT_TRUE(stats.dirty);
    EXPECT_EQ(trace(), ";");  // a meteor has no name of its own
}

// Values of the wrong kind or range fail the load.
TEST_F(MeteorTest, BadMeteorsFailTheLoad) {
    for (const char* entry : {"{Type = 6, Shower = 1}", "{Type = 6, MovementSpeed = 'fast'}",
                              "{Type = 6, CullDistance = -1}", "{Type = 6, TargetPos = {1}}",
                              "{Type = 6, FreezeAtStart = 0}"}) {
        world.clear();
        EXPECT_FALSE(load(std::string("objects = {") + kMeteorSun + ", " + entry + "}")) << entry;
    }
}
