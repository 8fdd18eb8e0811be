#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "tests/game/world/worldFixture.h"

namespace {

class LevelWorldTest : public WorldTest {
protected:
    void TearDown() override {
        if (device) {
            gaGame::instance()->releaseViews();
            device.reset();
        }
        WorldTest::TearDown();
    }
    // A graphics device and the game's views on a screen.
    elViewport& useScreen() {
        device = std::make_unique<wsGraphicsDevice>();
        return createViewsOn1024x768();
    }

    std::unique_ptr<wsGraphicsDevice> device;
};

constexpr const char* kHooks = R"(
    trace = ""
    function objectDestroyed(name) trace = trace .. "destroyed:" .. name .. ";" end
    function plasmaAbsorbed() trace = trace .. "absorbed;" end
    function sunStabilised() trace = trace .. "stabilised;" return true end
    function levelReset() trace = trace .. "reset;" end
)";

}  // namespace

TEST_F(LevelWorldTest, TheFieldAndTheGlobalsAreRead) {
    ASSERT_TRUE(load(R"(
        FieldSize = {20, 12}
        FieldOffset = {5, -2}
        SpawnLocation = {3, 4}
        RespawnPlasma = 1
        objects = {{Type = 0, Radius = 2, Energy = 100}}
    )"));
    EXPECT_FLOAT_EQ(world.fieldMinX, -15.0f);
    EXPECT_FLOAT_EQ(world.fieldMaxX, 25.0f);
    EXPECT_FLOAT_EQ(world.fieldMinY, -14.0f);
    EXPECT_FLOAT_EQ(world.fieldMaxY, 10.0f);
    EXPECT_EQ(world.spawnLocation, elVec3(3, 4, 0));
    EXPECT_FALSE(world.respawnPlasma);
    EXPECT_FLOAT_EQ(world.shieldRestoreRate, 30.0f);
    EXPECT_EQ(world.launchObject, nullptr);
}

// A number written as text is read as Lua reads it.
TEST_F(LevelWorldTest, NumbersWrittenAsTextReadAsLuaReadsThem) {
    ASSERT_TRUE(load(R"(
        FieldSize = {"20", " 0x0C "}
        ShieldRestoreRate = "1e1"
        objects = {{Type = 0, Radius = "2", Energy = 100}}
    )"));
    EXPECT_FLOAT_EQ(world.fieldMaxX, 20.0f);
    EXPECT_FLOAT_EQ(world.fieldMaxY, 12.0f);
    EXPECT_FLOAT_EQ(world.shieldRestoreRate, 10.0f);
    ASSERT_EQ(world.suns.size(), 1u);
    EXPECT_FLOAT_EQ(world.suns[0]->getRadius(), 2.0f);
}

// A level that cannot be played fails its load with a message instead of playing wrong.
TEST_F(LevelWorldTest, BadLevelsFailTheirLoad) {
    const char* const cases[] = {
        "objects = {}",                                           // no sun
        "objects = {{Type = 1, Radius = 2}}",                     // no sun
        "objects = 5",                                            // not a table
        "objects = {7}",                                          // entry not a table
        "objects = {{Type = 0, Radius = 'big'}}",                 // wrong kind
        "ShieldRestoreRate = '1e1x' objects = {{Type = 0}}",      // text, not a number
        "FieldSize = {'20', 'wide'} objects = {{Type = 0}}",      // text, not a number
        "objects = {{Type = 0, Radius = -1}}",                    // out of range
        "objects = {{Type = 0, Pos = {1, 2}}}",                   // short vector
        "objects = {{Type = 0, Pos = {0/0, 0, 0}}}",              // not a number
        "objects = {{Type = 0, Energy = 1/0}}",                   // infinite
        "objects = {{Type = 0, SunColour = 9}}",                  // out of range
        "objects = {{Type = 0, Flare = 3}}",                      // not a table
        "objects = {{Type = 0, HasUpperEnergyLimit = 'no'}}",     // not a boolean
        "objects = {{Type = 0}, {AutoSet = 1, NumItems = 1e9}}",  // too many items
        "FieldSize = {-3, 4} objects = {{Type = 0}}",             // negative field
        "objects = {{Type = 0}} error('broken')",                 // script error
    };
    for (const char* script : cases) {
        world.clear();
        EXPECT_FALSE(load(script)) << script;
        EXPECT_FALSE(world.getLoadError().empty()) << script;
        EXPECT_EQ(world.getObjectCount(), 0) << script;
    }
    EXPECT_FALSE(world.loadLevel("levels/missing/level"));
}

// The balance check, with two suns needing 30 more and 10 less energy.
TEST_F(LevelWorldTest, TheLevelIsLostWhenThePlasmaLeftCannotBalanceTheSuns) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Pos = {-20, 0, 0}, Radius = 2, Energy = 70},
            {Type = 0, Pos = {20, 0, 0}, Radius = 2, Energy = 110},
            {Type = 2, Name = "P20", Pos = {0, 5, 0}, Radius = 0.5, Energy = 20},
            {Type = 2, Pos = {0, 10, 0}, Radius = 0.5, Energy = 15},
            {Type = 2, Pos = {0, 15, 0}, Radius = 0.5, Energy = -12},
        })"));
    world.timerStopped = true;  // no drift: the energies stay as given
    step();
    EXPECT_EQ(world.endState, 0);
    object("P20").setActive(false);
    step();
    EXPECT_EQ(world.endState, 1);
    EXPECT_EQ(world.getFinishReason(), gaLevelWorld::kReasonOutOfEnergy);
    // The end plays for a second and a half of unscaled time.
    step(44);
    EXPECT_FALSE(world.isEndOver());
    step(2);
    EXPECT_TRUE(world.isEndOver());
    // A full reset plays the level again.
    world.reset(true);
    EXPECT_EQ(world.endState, 0);
    EXPECT_EQ(world.getFinishReason(), 0);
    EXPECT_TRUE(object("P20").isActive());
}

TEST_F(LevelWorldTest, TheBalanceCheckDecidesOnlyWhatItCan) {
    struct Case {
        const char* objects;
        int32_t reason;
    };
    const Case cases[] = {
        // At their targets: won at once, even with plasma left.
        {"{Type = 0, Radius = 2, Energy = 100}, {Type = 2, Pos = {0, 9, 0}, Energy = 10}", 7},
        // Without an upper limit nothing is ever decided.
        {"{Type = 0, Radius = 2, Energy = 10, HasUpperEnergyLimit = false}", 0},
        // Only unreachable plasma left: none counts.
        {"{Type = 0, Radius = 2, Energy = 90}, {Type = 2, Name = 'U', Pos = {0, 9, 0}, Energy = "
         "50}",
         4},
    };
    for (const Case& c : cases) {
        world.clear();
        ASSERT_TRUE(load(std::string("objects = {") + c.objects + "}")) << c.objects;
        if (gaObject* u = world.findObjectByName("U"))
            static_cast<TestPlasma*>(u)->unreachable = true;
        world.timerStopped = true;
        step();
        EXPECT_EQ(world.getFinishReason(), c.reason) << c.objects;
    }
}

// The won scenario: a plasma drifts into the sun, which takes its energy, is stabilised and
// ends the level as won; the hooks run in that order.
TEST_F(LevelWorldTest, PlasmaIntoTheSunWinsTheLevel) {
    ASSERT_TRUE(load(std::string(kHooks) + R"(
        objects = {
            {Type = 0, Name = "Sun", Pos = {0, 0, 0}, Radius = 2, Energy = 85.2},
            {Type = 2, Name = "P", Pos = {0, 6, 0}, Velocity = {0, -6, 0}, Radius = 0.5,
             Energy = 15},
        })"));
    world.timerStopped = true;
    step(30);
    EXPECT_FALSE(object("P").isActive());
    EXPECT_FLOAT_EQ(sun(0).energy, 100.0f);
    EXPECT_EQ(sun(0).energyState, gaObjectSun::kBalanced);
    EXPECT_EQ(sun(0).lastEvent, gaObjectSun::kNova);
    EXPECT_EQ(world.getFinishReason(), gaLevelWorld::kReasonWon);
    EXPECT_EQ(trace(), "reset;absorbed;stabilised;");
    // Once the nova has played out, the ship's results are added and its loops stopped, once.
    EXPECT_EQ(ship.resultsAdded, 0);
    step(150);
    ASSERT_TRUE(world.isEndOver());
    EXPECT_EQ(ship.resultsAdded, 1);
    EXPECT_EQ(ship.loopSoundStops, 1);
    step(30);
    EXPECT_EQ(ship.resultsAdded, 1);
    world.reset(false);
    EXPECT_FALSE(world.resultsAdded);
}

// Touches: plasma breaks on a plain body, bounces off a wide one with its speed plus 2, and two
// bodies on the same spot separate without a NaN.
TEST_F(LevelWorldTest, TouchesBreakBounceAndSeparate) {
    ASSERT_TRUE(load(std::string(kHooks) + R"(
        objects = {
            {Type = 0, Pos = {100, 100, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false},
            {Type = 1, Name = "Rock", Pos = {0, 0, 0}, Radius = 1},
            {Type = 2, Name = "Breaks", Pos = {1.2, 0, 0}, Radius = 0.5},
            {Type = 10, Name = "Wide", Pos = {20, 0, 0}, Radius = 1},
            {Type = 2, Name = "Bounces", Pos = {18.6, 0, 0}, Velocity = {1, 0, 0}, Radius = 0.5},
            {Type = 1, Name = "One", Pos = {40, 0, 0}, Velocity = {1, 0, 0}, Radius = 1},
            {Type = 1, Name = "Two", Pos = {40, 0, 0}, Velocity = {-1, 0, 0}, Radius = 1},
        })"));
    world.collide();
    EXPECT_FALSE(object("Breaks").isActive());
    EXPECT_EQ(trace(), "reset;destroyed:Breaks;");
    const gaLevelObject& bounced = object("Bounces");
    EXPECT_TRUE(bounced.isActive());
    EXPECT_NEAR(bounced.velocity.x, -3.0f, 1e-4f);
    for (const char* name : {"One", "Two"}) {
        const gaLevelObject& body = object(name);
        EXPECT_TRUE(std::isfinite(body.position.x) && std::isfinite(body.velocity.x)) << name;
    }
    EXPECT_NEAR(object("One").position.x - object("Two").position.x, 2.0f, 1e-4f);
}

// Suns: drift only while the level timer runs, balance, death and explosion.
TEST_F(LevelWorldTest, SunsDriftBalanceDieAndExplode) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Name = "Low", Pos = {-30, 0, 0}, Radius = 2, Energy = 60, ExpendRate = 10},
            {Type = 0, Name = "High", Pos = {30, 0, 0}, Radius = 2, Energy = 130, ExpendRate = 10,
             Flare = {MaxDistance = 5, Duration = 2, AutoFlareDelay = 1}},
        })"));
    world.timerStopped = true;
    step();
    EXPECT_FLOAT_EQ(sun(0).energy, 60.0f);
    world.timerStopped = false;
    step();
    EXPECT_NEAR(sun(0).energy, 60.0f - 4.0f / 30.0f, 1e-4f);
    EXPECT_NEAR(sun(1).energy, 130.0f - 3.0f / 30.0f, 1e-4f);
    EXPECT_EQ(sun(1).energyState, gaObjectSun::kAbove);
    // The nova copies the flare, the super-nova the nova; default band width 3.
    EXPECT_FLOAT_EQ(sun(1).events[gaObjectSun::kNova].maxDistance, 5.0f);
    EXPECT_FLOAT_EQ(sun(1).events[gaObjectSun::kSuperNova].duration, 2.0f);
    EXPECT_FLOAT_EQ(sun(0).events[gaObjectSun::kFlare].maxDistance, 20.0f);
    EXPECT_FLOAT_EQ(sun(0).events[gaObjectSun::kFlare].bandWidth, 3.0f);
    step(30);
    EXPECT_EQ(sun(1).eventCounts[gaObjectSun::kFlare], 1);

    TestPlasma cold;
    cold.energy = -30.0f;
    sun(0).energy = 20.0f;
    world.finishReason = 0;  // the missing plasma has already lost the level
    sun(0).absorbPlasma(&cold);
    EXPECT_EQ(sun(0).energyState, gaObjectSun::kEnded);
    EXPECT_EQ(world.getFinishReason(), 1);

    TestPlasma hot;
    hot.energy = 15.0f;
    sun(1).energy = 190.0f;
    sun(1).absorbPlasma(&hot);
    EXPECT_EQ(world.getFinishReason(), 2);
    EXPECT_FALSE(sun(1).isActive());
    EXPECT_EQ(sun(1).lastEvent, gaObjectSun::kSuperNova);
}

TEST_F(LevelWorldTest, ASunWithoutUpperLimitKeepsWhatItAbsorbs) {
    ASSERT_TRUE(load(R"(
        objects = {{Type = 0, Radius = 2, Energy = 85.2, HasUpperEnergyLimit = false}})"));
    TestPlasma hot;
    hot.energy = 15.0f;
    sun(0).absorbPlasma(&hot);
    EXPECT_NEAR(sun(0).energy, 100.2f, 1e-4f);
    EXPECT_EQ(sun(0).energyState, gaObjectSun::kBelow);
}

// A level without a field size does not fling its objects.
TEST_F(LevelWorldTest, NoFieldSizeFlingsNothing) {
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Pos = {100, 0, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false},
            {Type = 1, Name = "Drifter", Pos = {0, 0, 0}, Velocity = {1, 0.5, 0}, Radius = 0.5},
        })"));
    step(30);
    EXPECT_NEAR(object("Drifter").velocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(object("Drifter").position.x, 1.0f, 1e-4f);
}

// The free-play level loads and plays a minute headless without a NaN anywhere; its clock runs
// from the first step, and a minute of its sun's drift leaves the plasma enough to balance it:
// the level is still on.
TEST_F(LevelWorldTest, TheDemoLevelPlaysAMinute) {
    ASSERT_TRUE(load(readDataSource("scripts/levels/cma/level.luac")));
    EXPECT_EQ(world.getSunCount(), 1);
    EXPECT_FLOAT_EQ(world.fieldMaxX, 30.0f);
    for (int i = 0; i < 60 * 30; ++i) {
        step();
        for (int32_t o = 0; o < world.getObjectCount(); ++o) {
            const gaLevelObject& object = *world.levelObject(o);
            ASSERT_TRUE(std::isfinite(object.position.x) && std::isfinite(object.position.y) &&
                        std::isfinite(object.velocity.x) && std::isfinite(object.velocity.y));
        }
    }
    EXPECT_EQ(world.endState, 0);
    EXPECT_EQ(world.getFinishReason(), 0);
    EXPECT_LT(sun(0).energy, sun(0).startEnergy);
    EXPECT_EQ(sun(0).energyState, gaObjectSun::kBelow);
}

// The hums follow the nearest dwarf planet (active or not) and the nearest flying meteor; -1
// stands for none.
TEST_F(LevelWorldTest, TheNearestDwarfAndMeteorAreMeasuredFromTheShip) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Pos = {0, 80, 0}, Radius = 2, Energy = 100, HasUpperEnergyLimit = false},
        {Type = 1, Name = "Far", Pos = {30, 0, 0}, Radius = 1, Resource = "BE/Planets/Dwarf/Dwarf"},
        {Type = 1, Name = "Near", Pos = {0, 12, 0}, Radius = 1, Resource = "BE/Planets/Dwarf/Dwarf"},
        {Type = 6, Pos = {-20, 0, 0}, TargetPos = {-20, 10, 0}, MovementSpeed = 0, Radius = 1,
         FreezeAtStart = false, CullDistance = 100},
    })"));
    ship.position = elVec3(0, 0, 0);
    step();
    EXPECT_NEAR(world.nearestDwarfDistance, 12.0f, 1e-4f);
    EXPECT_NEAR(world.nearestMeteorDistance, 20.0f, 1e-4f);
    object("Near").setActive(false);
    world.levelObject(3)->setActive(false);
    step();
    EXPECT_NEAR(world.nearestDwarfDistance, 12.0f, 1e-4f);
    EXPECT_FLOAT_EQ(world.nearestMeteorDistance, -1.0f);
}

// A single-screen level's field is what the screen shows: the main view's camera looks at the
// plane from "MinZoomDist" (pitched by "CamPitch"), and its top-left corner's ray meets the plane
// at the field's corner. With a vertical field of view of 60 degrees and an aspect of 4/3, from
// 20 units straight above: half a height of 20 tan 30 = 11.547 and half a width of 15.396;
// pitched by 30 degrees the corner's ray meets the plane at (-23.094, 20). A "FieldSize" still
// wins, and without "SingleScreen" nothing is fitted.
TEST_F(LevelWorldTest, ASingleScreenLevelFitsItsFieldToTheScreen) {
    useScreen();
    const struct {
        const char* globals;
        float halfWidth, halfHeight;
    } cases[] = {
        {"SingleScreen = true MinZoomDist = 20", 15.396007f, 11.547005f},
        {"SingleScreen = true MinZoomDist = 5 MinZoomDist_PC = 20", 15.396007f, 11.547005f},
        {"SingleScreen = true MinZoomDist = 20 CamPitch = 30", 23.094011f, 20.0f},
        {"SingleScreen = true MinZoomDist = 20 FieldSize = {8, 6}", 8.0f, 6.0f},
        {"MinZoomDist = 20", 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.globals);
        // Each level in a new script state, as the game loads them.
        gaLevelScriptHost::instance()->release();
        ASSERT_TRUE(load(std::string(c.globals) + "\nobjects = {{Type = 0, Radius = 2}}"));
        EXPECT_NEAR(world.fieldMaxX, c.halfWidth, 1e-3f);
        EXPECT_NEAR(world.fieldMaxY, c.halfHeight, 1e-3f);
        EXPECT_FLOAT_EQ(world.fieldMinX, -world.fieldMaxX);
        EXPECT_FLOAT_EQ(world.fieldMinY, -world.fieldMaxY);
    }
}

// What the level's camera cannot show is off screen: outside its view, or so small that it
// covers no more than the camera's smallest size (one pixel). From 30 units with a field of view
// of 30 degrees on a screen 768 pixels high, a radius r at the centre covers 384 / tan 15 x r / 30
// pixels: 0.955 for r = 0.02, 1.194 for r = 0.025.
TEST_F(LevelWorldTest, WhatTheCameraCannotShowIsOffScreen) {
    elCamera& camera = *useScreen().camera;
    ASSERT_TRUE(load(R"(
        objects = {
            {Type = 0, Pos = {0, 20, 0}, Radius = 1, Energy = 100},
            {Type = 1, Name = "Near", Pos = {0, 0, 0}, Radius = 1},
            {Type = 1, Name = "Speck", Pos = {0, 0, 0}, Radius = 0.02},
            {Type = 1, Name = "Grain", Pos = {0, 0, 0}, Radius = 0.025},
            {Type = 1, Name = "Aside", Pos = {100, 0, 0}, Radius = 1},
        }
    )"));
    camera.transform = elMatrix34::fromRotationY(3.14159265f);
    camera.transform.translation() = elVec3(0.0f, 0.0f, 30.0f);
    camera.setFov(30.0f);
    camera.updateFrustumPlanes();
    const struct {
        const char* name;
        bool offScreen;
    } cases[] = {{"Near", false}, {"Speck", true}, {"Grain", false}, {"Aside", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(world.isOffScreen(object(c.name)), c.offScreen) << c.name;
    }
}
