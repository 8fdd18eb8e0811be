#include <gtest/gtest.h>

#include <cmath>

#include "engine/script/elScriptContext.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/game/core/recordedEffects.h"
#include "tests/game/world/worldFixture.h"

namespace {

class LevelObjectTest : public WorldTest {};

}  // namespace

// The common keys: touch radius, mass floor, dwarf and planet names, static objects.
TEST_F(LevelObjectTest, CommonKeysTakeTheirDefaultsAndDerivedValues) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Name = "Sun", Pos = {50, 0, 0}, Radius = 2, Energy = 100},
            {Type = 10, Name = "Wide", Radius = 2, Mass = 0},
            {Type = 1, Name = "Plain", Radius = 2, Mass = -5, Velocity = {0.0005, 0, 0}},
            {Type = 1, Name = "Dwarf", Resource = "BE/Planets/Dwarf/Dwarf", OuterRadius = 6,
             OrbitRadius = 9},
            {Type = 1, Name = "Longer", Resource = "BE/Planets/Dwarf/DwarfX", OuterRadius = 6},
            {Type = 1, Name = "Rocky", Resource = "be/PLANETS/asteroid_ring", Mass = 0.1,
             Velocity = {1, 0, 0}},
            {Type = 2, Name = "Plasma", Pos = {0, 5, 0}},
        })"));
    EXPECT_FLOAT_EQ(object("Wide").touchRadius, 4.0f);
    EXPECT_FLOAT_EQ(object("Plain").touchRadius, 2.0f);
    EXPECT_FLOAT_EQ(object("Wide").mass, 0.1f);
    EXPECT_FLOAT_EQ(object("Plain").mass, 0.1f);
    EXPECT_FLOAT_EQ(object("Rocky").mass, 0.1f);
    EXPECT_FLOAT_EQ(object("Wide").energy, 10.0f);
    EXPECT_TRUE(object("Plain").isStatic());
    EXPECT_FALSE(object("Rocky").isStatic());
    EXPECT_TRUE(object("Plasma").staticObject);
    EXPECT_FALSE(object("Plasma").isStatic());

    EXPECT_TRUE(object("Dwarf").dwarf);
    EXPECT_TRUE(object("Dwarf").isDwarfPlanet());
    EXPECT_FLOAT_EQ(object("Dwarf").captureRadius, 9.0f);
    EXPECT_FALSE(object("Longer").dwarf);
    EXPECT_FLOAT_EQ(object("Longer").captureRadius, 6.0f);
    EXPECT_TRUE(object("Rocky").asteroid);
    EXPECT_FALSE(object("Rocky").planet);
    EXPECT_EQ(world.findObjectByName("plain"), world.findObjectByName("Plain"));
    EXPECT_EQ(world.findObjectByName("nobody"), nullptr);
}

// An AutoSet stands its items evenly on a circle, numbered after the set's name.
TEST_F(LevelObjectTest, AutoSetItemsStandOnTheirCircle) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Pos = {50, 0, 0}, Radius = 2, Energy = 100},
            {AutoSet = 1, NumItems = 4, Name = "Rock", OrbitPos = {1, 2, 0}, OrbitDistance = 3,
             OrbitSpeed = 0, Radius = 0.5},
            {AutoSet = 1, NumItems = 4, Exclude = {2, 4}, Name = "Gap", OrbitPos = {0, 0, 0},
             OrbitDistance = 10, Radius = 0.5},
            {AutoSet = 1, NumItems = 2, Exclude = 3, Name = "All", OrbitPos = {0, 0, 0},
             OrbitDistance = 20, Radius = 0.5},
        })"));
    const elVec3 expected[4] = {{1, 5, 0}, {-2, 2, 0}, {1, -1, 0}, {4, 2, 0}};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Rock_" + std::to_string(i + 1);
        const gaLevelObject& rock = object(name.c_str());
        EXPECT_NEAR(rock.position.x, expected[i].x, 1e-5f) << name;
        EXPECT_NEAR(rock.position.y, expected[i].y, 1e-5f) << name;
        EXPECT_TRUE(rock.placedOnOrbit);
    }
    EXPECT_NE(world.findObjectByName("Gap_1"), nullptr);
    EXPECT_EQ(world.findObjectByName("Gap_2"), nullptr);
    EXPECT_NE(world.findObjectByName("Gap_3"), nullptr);
    EXPECT_EQ(world.findObjectByName("Gap_4"), nullptr);
    EXPECT_NEAR(object("Gap_3").position.y, -10.0f, 1e-5f);
    EXPECT_NE(world.findObjectByName("All_2"), nullptr);
    EXPECT_EQ(world.getObjectCount(), 1 + 4 + 2 + 2);
}

// Parents are found without regard to case; a moon is carried round its planet, which is
// carried round its sun, and every orbit keeps its radius.
TEST_F(LevelObjectTest, OrbitsCarryTheirMoons) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Name = "Sun", Pos = {0, 0, 0}, Radius = 2, Energy = 100},
            {Type = 1, Name = "Planet", Parent = "SUN", Pos = {10, 0, 0}, Velocity = {0, -2, 0},
             Radius = 1, Mass = 5},
            {Type = 1, Name = "Moon", Parent = "planet", Pos = {13, 0, 0}, Velocity = {0, 1, 0},
             Radius = 0.3},
            {Type = 1, Name = "Self", Parent = "Self", Pos = {-20, 0, 0}, Radius = 0.3},
            {Type = 1, Name = "Still", Parent = "Sun", Pos = {0, 0, 0}, Velocity = {0, 1, 0},
             Radius = 0.3},
        })"));
    gaLevelObject& planet = object("Planet");
    gaLevelObject& moon = object("Moon");
    ASSERT_EQ(planet.attachedTo, world.findObjectByName("Sun"));
    ASSERT_EQ(moon.attachedTo, &planet);
    EXPECT_EQ(object("Self").attachedTo, nullptr);
    EXPECT_FLOAT_EQ(planet.orbitRadius, 10.0f);
    EXPECT_NEAR(planet.orbitRate, 2.0f / (2.0f * 3.14159265f * 10.0f), 1e-6f);
    EXPECT_EQ(planet.orbitDirection, 1);  // moving -y at +x: clockwise seen from +z
    EXPECT_EQ(moon.orbitDirection, -1);

    step(45);
    EXPECT_NEAR(elVec3::distance(planet.position, {0, 0, 0}), 10.0f, 1e-3f);
    EXPECT_NEAR(elVec3::distance(moon.position, planet.position), 3.0f, 1e-3f);
    EXPECT_LT(planet.position.y, 0.0f);
    // Orbiting objects report the velocity they move with.
    EXPECT_NEAR(planet.velocity.length(), 2.0f, 0.05f);
    // An object on its centre has no circle to run: it stays put.
    EXPECT_FLOAT_EQ(object("Still").orbitRate, 0.0f);
    EXPECT_TRUE(std::isfinite(object("Still").position.x));
    EXPECT_FLOAT_EQ(object("Still").position.length(), 0.0f);

    // A reset puts everything back where it started, on the same orbits.
    world.reset(false);
    EXPECT_FLOAT_EQ(planet.position.x, 10.0f);
    EXPECT_EQ(moon.attachedTo, &planet);
}

// Gravity: no pull when the outer radius equals the radius, none on a body at least as heavy,
// a push with InverseGravity, and a body heading past a planet is steered round it.
TEST_F(LevelObjectTest, GravityPullsPushesAndSteers) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Pos = {100, 100, 0}, Radius = 2, Energy = 100},
            {Type = 1, Name = "Flat", Pos = {0, 0, 0}, Radius = 2, OuterRadius = 2, Mass = 10},
            {Type = 1, Name = "Heavy", Pos = {0, 1.9, 0}, Velocity = {0.001, 0, 0}, Mass = 20},
            {Type = 10, Name = "Pull", Pos = {30, 0, 0}, Radius = 1, OuterRadius = 6, Mass = 10},
            {Type = 1, Name = "A", Pos = {33, 0, 0}, Velocity = {0, 0.001, 0}, Mass = 1},
            {Type = 10, Name = "Push", Pos = {60, 0, 0}, Radius = 1, OuterRadius = 6, Mass = 10,
             InverseGravity = true},
            {Type = 1, Name = "B", Pos = {63, 0, 0}, Velocity = {0, 0.001, 0}, Mass = 1},
        })"));
    gaLevelObject& heavy = object("Heavy");
    gaLevelObject& a = object("A");
    gaLevelObject& b = object("B");
    gaLevelObject::applyGravity(object("Flat"), heavy);
    EXPECT_FLOAT_EQ(heavy.velocity.y, 0.0f);
    gaLevelObject::applyGravity(object("Pull"), a);
    gaLevelObject::applyGravity(object("Push"), b);
    // f = 1 - 2/5, pull = 10 x 0.03 x 0.6 = 0.18 per second.
    EXPECT_NEAR(a.velocity.x, -0.18f / 30.0f, 1e-5f);
    EXPECT_NEAR(b.velocity.x, 0.18f / 30.0f, 1e-5f);
}

// A body heading at a planet is turned aside with its speed kept; a wide object (type 10)
// without ForceAutoOrbit only pulls.
TEST_F(LevelObjectTest, SteeringTurnsAHeadOnApproachIntoAPass) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Pos = {100, 100, 0}, Radius = 2, Energy = 100},
            {Type = 1, Name = "Planet", Pos = {0, 0, 0}, Radius = 1, OuterRadius = 8, Mass = 10},
            {Type = 1, Name = "Rock", Pos = {-6, 0.5, 0}, Velocity = {3, 0, 0}, Mass = 1},
            {Type = 10, Name = "Wide", Pos = {40, 0, 0}, Radius = 1, OuterRadius = 8, Mass = 10},
            {Type = 1, Name = "Stone", Pos = {34, 0.5, 0}, Velocity = {3, 0, 0}, Mass = 1},
        })"));
    gaLevelObject& rock = object("Rock");
    gaLevelObject& stone = object("Stone");
    gaLevelObject::applyGravity(object("Planet"), rock);
    gaLevelObject::applyGravity(object("Wide"), stone);
    EXPECT_GT(rock.velocity.y, 0.0f);
    EXPECT_NEAR(rock.velocity.length(), 3.0f, 0.01f);
    EXPECT_LT(stone.velocity.y, 0.0f);
}

// The ship feels a body lighter than itself, is eased round it the way it turns, runs along an
// orbit at three units a second at least, and moves onto a moon whose ring it runs along.
TEST_F(LevelObjectTest, TheShipFeelsLightBodiesRunsItsOrbitBriskAndHopsToMoons) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Pos = {80, 0, 0}, Radius = 2, Energy = 100},
            {Type = 1, Name = "Planet", Pos = {0, 0, 0}, Radius = 2, OuterRadius = 8, Mass = 1},
            {Type = 1, Name = "Moon", Pos = {0, 5, 0}, Radius = 0.5, OuterRadius = 2, Mass = 0.5},
            {Type = 1, Name = "Lone", Pos = {40, 0, 0}, Radius = 0.5, OuterRadius = 2, Mass = 0.5},
        })"));
    gaLevelObject& planet = object("Planet");
    gaLevelObject body, rock;
    for (gaLevelObject* o : {&body, &rock}) {
        o->mass = 5.0f;
        o->radius = 0.4f;
        o->position = elVec3(-0.5f, -6.0f, 0.0f);
        o->velocity = elVec3(0.0f, 2.0f, 0.0f);
    }
    ship.body = &body;
    gaGame::scaledStepTime = 1.0f / 30.0f;
    gaLevelObject::applyGravity(planet, rock);
    gaLevelObject::applyGravity(planet, body);
    EXPECT_EQ(rock.velocity, elVec3(0.0f, 2.0f, 0.0f)) << "heavier than the planet: no pull";
    EXPECT_NE(body.velocity, elVec3(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(body.velocity.length(), 2.0f, 1e-3f) << "steering keeps the speed, barely pulled";
    EXPECT_LT(body.velocity.x, 0.0f) << "eased round the side it passes on";

    // On a slow orbit the ship speeds up to 3 units a second along the circle, then holds.
    body.position = elVec3(0.0f, -3.0f, 0.0f);
    body.attachTo(&planet);
    body.orbitRadius = 3.0f;
    body.orbitRate = 0.01f;
    body.orbitDirection = 1;
    const float target = 3.0f / (6.2831855f * 3.0f);
    planet.updateAttached();
    EXPECT_NEAR(body.orbitRate, 0.01f + target / 6.0f / 30.0f, 1e-6f);
    for (int i = 0; i < 300; ++i) planet.updateAttached();
    EXPECT_FLOAT_EQ(body.orbitRate, target);

    // The moon is not on an orbit of its own: it never takes the ship.
    body.position = object("Moon").position + elVec3(0.0f, -1.5f, 0.0f);
    body.velocity = elVec3(1.0f, 0.0f, 0.0f);
    planet.updateAttached();
    EXPECT_EQ(body.attachedTo, &planet);
    // Once it rides round the planet, a ship running along its ring moves onto it.
    gaLevelObject& moon = object("Moon");
    moon.attachTo(&planet);
    moon.orbitRadius = 5.0f;
    moon.orbitRate = 0.0f;
    body.position = moon.position + elVec3(0.0f, -1.5f, 0.0f);
    body.velocity = elVec3(1.0f, 0.0f, 0.0f);
    const int left = ship.orbitsLeft;
    planet.updateAttached();
    EXPECT_EQ(body.attachedTo, &moon);
    EXPECT_EQ(ship.orbitsLeft, left + 1);
    EXPECT_NEAR(body.orbitRadius, 1.5f, 1e-4f);
    // Across the ring (not along it) it stays where it is.
    body.attachTo(&planet);
    body.position = moon.position + elVec3(0.0f, -1.5f, 0.0f);
    body.velocity = elVec3(1.0f, 0.2f, 0.0f);
    planet.updateAttached();
    EXPECT_EQ(body.attachedTo, &planet);
    body.detach();
    ship.body = nullptr;
}

// A destroyed object breaks with a sound and an explosion drawn toward the camera (+z without
// one), as large as the object; a mine blasts louder, counts in the statistics and sizes its
// explosion by its reach. Plasma that is already spent goes silently but for its sound.
TEST_F(LevelObjectTest, DestroyedObjectsBreakWithASoundAndAnExplosion) {
    RecordedEffects effects;
    gaVisualEffectManager::set(&effects);
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Pos = {50, 0, 0}, Radius = 2, Energy = 100},
            {Type = 1, Name = "Rock", Pos = {3, 4, 0}, Radius = 1.5},
            {Type = 7, Name = "Mine", Pos = {-3, 4, 0}, Radius = 0.5, OuterRadius = 4},
            {Type = 2, Name = "Live", Pos = {0, 8, 0}, Radius = 0.5},
            {Type = 2, Name = "Spent", Pos = {0, -8, 0}, Radius = 0.5},
        }
        destroyed = ""
        function objectDestroyed(name) destroyed = destroyed .. name .. ";" end)"));
    object("Spent").setActive(false);
    struct Case {
        const char* name;
        const char* sound;
        float volume;
        uint32_t category;
        float size;  // of the explosion; 0 for none
    };
    const Case cases[] = {{"Rock", "sfx/entity/entity_break", 0.3f, 0x8000, 1.5f},
                          {"Mine", "sfx/player/explode", 1.0f, 0x10000, 2.0f},
                          {"Live", "sfx/entity/entity_break", 0.3f, 0x8000, 0.5f},
                          {"Spent", "sfx/entity/entity_break", 0.3f, 0x8000, 0.0f}};
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio.shots.clear();
        effects.started.clear();
        const uint32_t mines = stats.minesDetonated;
        gaLevelObject& o = object(c.name);
        o.destroy(true);
        EXPECT_FALSE(o.isActive());
        ASSERT_EQ(audio.shots.size(), 1u);
        EXPECT_EQ(audio.shots[0].name, c.sound);
        EXPECT_FLOAT_EQ(audio.shots[0].volume, c.volume);
        EXPECT_EQ(audio.shots[0].mask, c.category);
        EXPECT_EQ(stats.minesDetonated, mines + (o.isMine() ? 1u : 0u));
        if (c.size == 0.0f) {
            EXPECT_TRUE(effects.started.empty());
            continue;
        }
        ASSERT_EQ(effects.started.size(), 1u);
        const gaEffectSpawn& blast = effects.started[0];
        EXPECT_EQ(blast.kind, 17);
        EXPECT_FLOAT_EQ(blast.scale.x, c.size);
        EXPECT_TRUE(elVec3::equals(blast.transform.translation(), o.position + elVec3(0, 0, 7)));
        EXPECT_EQ(blast.follow, nullptr);
    }
    EXPECT_STREQ(gaLevelScriptHost::instance()->getContext()->getGlobalString("destroyed"),
                 "Rock;Mine;Live;Spent;");
    gaVisualEffectManager::set(nullptr);
}
