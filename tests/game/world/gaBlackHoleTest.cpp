/*
 * Tests black holes by loading level scripts through the world fixture, each holding the sun from
 * kSun and one or more Type 8 entries, then stepping the world or calling meetBlackHoles directly.
 * They cover growth over one second, how objects and the ship are pulled and swallowed, and which
 * malformed entries make the load fail.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/world/gaBlackHole.h"
#include "tests/game/world/worldFixture.h"

namespace {

class BlackHoleTest : public WorldTest {};

// Every level starts with this sun at (0, 80, 0), far outside the outer radius of any hole placed
// near the origin.
constexpr const char* kSun =
    "{Type = 0, Pos = {0, 80, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false}";

}  // namespace

// One second of growth: the three spheres keep their proportions, the mass changes without
// limit, a frozen black hole waits for the launch and one without an inner sphere keeps its size.
TEST_F(BlackHoleTest, GrowthKeepsTheProportions) {
    // The keys are spliced into the Type 8 entry; the four numbers are expected after 30 steps.
    struct Case {
        const char* keys;
        bool launched;
        float inner, middle, outer, mass;
    };
    const Case cases[] = {
        {"InnerRadius = 2, MiddleRadius = 4, OuterRadius = 8, RadiusChangeRate = 1, "
         "Mass = 10, MassChangeRate = -20, FreezeAtStart = false",
         false, 3, 6, 12, -10},
        {"InnerRadius = 2, MiddleRadius = 4, OuterRadius = 8, RadiusChangeRate = -1, "
         "FreezeAtStart = false",
         false, 1, 2, 4, 0},
        {"InnerRadius = 2, MiddleRadius = 4, OuterRadius = 8, RadiusChangeRate = 1", false, 2, 4, 8,
         0},
        {"InnerRadius = 2, MiddleRadius = 4, OuterRadius = 8, RadiusChangeRate = 1", true, 3, 6, 12,
         0},
        {"MiddleRadius = 4, OuterRadius = 8, RadiusChangeRate = 1, Mass = 5, MassChangeRate = 1, "
         "FreezeAtStart = false",
         false, 0, 4, 8, 6},
    };
    for (const Case& c : cases) {
        world.clear();
        ASSERT_TRUE(load(std::string("objects = {") + kSun + ", {Type = 8, " + c.keys + "}}"))
            << c.keys;
        ASSERT_EQ(world.blackHoles.size(), 1u);
        EXPECT_EQ(world.getObjectCount(), 1) << "a black hole is no object";
        // A stopped timer stands for a level not yet launched; the third and fourth cases differ
        // only in this flag.
        world.timerStopped = !c.launched;
        // Thirty steps make one second. With rate 1, inner goes 2 to 3 while middle goes 4 to 6
        // and outer 8 to 12, so the ratio 1:2:4 holds. Mass goes 10 + (-20) = -10, with no floor.
        step(30);
        const gaBlackHole& hole = *world.blackHoles[0];
        EXPECT_NEAR(hole.innerRadius, c.inner, 1e-4f) << c.keys;
        EXPECT_NEAR(hole.middleRadius, c.middle, 1e-4f) << c.keys;
        EXPECT_NEAR(hole.outerRadius, c.outer, 1e-4f) << c.keys;
        EXPECT_NEAR(hole.mass, c.mass, 1e-4f) << c.keys;
        // The same hole object is read after the reset, which must bring back the loaded outer
        // radius.
        world.reset(true);
        EXPECT_FLOAT_EQ(hole.outerRadius, 8.0f);
    }
}

// Inside the outer sphere objects are pulled (never faster than 7) and leave their orbits;
// what comes inside the inner sphere is swallowed.
TEST_F(BlackHoleTest, ObjectsArePulledAndSwallowed) {
    ASSERT_TRUE(load(std::string("objects = {") + kSun + R"(,
        {Type = 8, Pos = {0, 0, 0}, InnerRadius = 1, OuterRadius = 10, Mass = 100},
        {Type = 1, Name = "Pulled", Pos = {5, 0, 0}, Velocity = {0, 1, 0}, Radius = 0.5},
        {Type = 1, Name = "Fast", Pos = {0, -5, 0}, Velocity = {-9, 0, 0}, Radius = 0.5},
        {Type = 1, Name = "Swallowed", Pos = {0, 0.5, 0}, Velocity = {0, 1, 0}, Radius = 0.2},
        {Type = 1, Name = "Outside", Pos = {-10, 0, 0}, Velocity = {0, 1, 0}, Radius = 0.2}})"));
    // Applying the pull to a single object without stepping isolates it from the rest of the
    // update.
    world.meetBlackHoles(object("Pulled"));
    EXPECT_NEAR(object("Pulled").velocity.x, -100.0f * 0.03f * 0.5f / 30.0f, 1e-5f);
    world.meetBlackHoles(object("Fast"));
    // Fast starts at speed 9 and is capped at 7.
    EXPECT_NEAR(object("Fast").velocity.length(), 7.0f, 1e-4f);
    world.meetBlackHoles(object("Outside"));
    // Outside sits exactly at distance 10, the outer radius, and is not pulled.
    EXPECT_EQ(object("Outside").velocity, elVec3(0, 1, 0));
    // Swallowed, at 0.5 from the centre, lies inside the inner radius 1.
    step();
    EXPECT_FALSE(object("Swallowed").isActive());
    EXPECT_TRUE(object("Pulled").isActive());
    const std::vector<std::string> names = sounds();
    EXPECT_EQ(std::count(names.begin(), names.end(), "sfx/blackhole/blackhole_swallow"), 1);
}

// The ship is pulled like any object and dies when swallowed; a ship being launched or in its
// explosion is left alone.
TEST_F(BlackHoleTest, TheShipIsPulledOrSwallowed) {
    ASSERT_TRUE(load(std::string("objects = {") + kSun + R"(,
        {Type = 8, Pos = {0, 0, 0}, InnerRadius = 1, OuterRadius = 10, Mass = 100}})"));
    ship.position = elVec3(0, 5, 0);
    step();
    // The ship gets the same pull as the object Pulled, at the same distance of 5.
    EXPECT_NEAR(ship.velocity.y, -100.0f * 0.03f * 0.5f / 30.0f, 1e-5f);
    EXPECT_EQ(ship.orbitsLeft, 1);
    EXPECT_NEAR(world.nearestBlackHoleDistance, 5.0f, 1e-4f);
    ship.velocity.setZero();
    ship.launching = true;
    step();
    EXPECT_EQ(ship.velocity, elVec3());
    ship.launching = false;
    // This position is inside the inner sphere, so only the exploding flag prevents a death on
    // this step.
    ship.position = elVec3(0.2f, 0, 0);
    ship.exploding = true;
    step();
    EXPECT_EQ(ship.deaths, 0);
    ship.exploding = false;
    step();
    EXPECT_EQ(ship.deaths, 1);
}

// Each entry either gives a key the wrong type or sets InnerRadius to -1. Clearing before each
// load keeps a failure from carrying over.
TEST_F(BlackHoleTest, BadBlackHolesFailTheLoad) {
    for (const char* entry : {"{Type = 8, InnerRadius = -1}", "{Type = 8, Mass = 'heavy'}",
                              "{Type = 8, FreezeAtStart = 'no'}", "{Type = 8, Pos = 3}"}) {
        world.clear();
        EXPECT_FALSE(load(std::string("objects = {") + kSun + ", " + entry + "}")) << entry;
    }
}
