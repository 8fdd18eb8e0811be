#include <gtest/gtest.h>

#include "game/presentation/gaLevelCamera.h"
#include "tests/game/player/shipFixture.h"

// Whole levels played through the real ship, its input mapping and the world.
TEST_F(ShipTest, TheWinLevelIsWonByLaunchingCollectingAndFiring) {
    play(kWinLevel);
    EXPECT_EQ(ship().state, gaShip::kDocked);
    EXPECT_TRUE(world().timerStopped);
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().getHeldCount() == 1; }));
    // Pad mode picks the only sun as the target; the right trigger fires at it.
    EXPECT_EQ(ship().getTargetSun(), world().suns[0]);
    fireWithPad();
    ASSERT_TRUE(stepUntil([&] { return world().endState == 1; }));
    EXPECT_EQ(world().getFinishReason(), gaLevelWorld::kReasonWon);
    EXPECT_EQ(sun(0).energyState, gaObjectSun::kBalanced);
    EXPECT_EQ(events(), (std::vector<std::string>{"launched", "collected 10", "fired", "absorbed",
                                                  "stabilised"}));
}

TEST_F(ShipTest, LevelsAreLost) {
    struct Case {
        const char* what;
        const char* level;
        bool launch;
        int32_t reason;
    };
    const Case cases[] = {
        // Not enough plasma left to balance the sun: lost at once, without input.
        {"out of energy",
         "FieldSize = {30, 20}\nobjects = {\n"
         "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
         "{Type = 0, Pos = {10, 5, 0}, Radius = 3, Energy = 50, ExpendRate = 0},\n"
         "{Type = 2, Pos = {0, -4, 0}, Radius = 0.5, Energy = 10}}\n",
         false, 4},
        // The station faces the sun: the launched ship flies into it and the level fails.
        {"ship destroyed",
         "FieldSize = {30, 20}\nobjects = {\n"
         "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true, InitialRotation = "
         "0},\n"
         "{Type = 0, Pos = {0, -4, 0}, Radius = 1, Energy = 60, ExpendRate = 0},\n"
         "{Type = 2, Pos = {20, 10, 0}, Radius = 0.5, Energy = 50}}\n",
         true, 6},
        // Once the launch starts its clock, the sun burns out.
        {"sun died",
         "FieldSize = {30, 20}\nobjects = {\n"
         "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true, InitialRotation = "
         "90},\n"
         "{Type = 0, Pos = {10, 5, 0}, Radius = 3, Energy = 20, ExpendRate = 50},\n"
         "{Type = 2, Pos = {-20, 10, 0}, Radius = 0.5, Energy = 100}}\n",
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        play(c.level);
        if (c.launch) launchWithPad();
        ASSERT_TRUE(stepUntil([&] { return world().endState == 1; }, 300));
        EXPECT_EQ(world().getFinishReason(), c.reason);
    }
}

TEST_F(ShipTest, ADeathTheScriptForgivesRespawnsTheShipDocked) {
    play(std::string("FieldSize = {30, 20}\nobjects = {\n"
                     "{Type = 3, Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
                     "{Type = 0, Pos = {0, -4, 0}, Radius = 1, Energy = 60, ExpendRate = 0},\n"
                     "{Type = 2, Pos = {20, 10, 0}, Radius = 0.5, Energy = 50}}\n") +
         "function playerDied() setDelayedRespawn({time = 1}) return false end\n");
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kExploding; }, 120));
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kOut; }, 60));
    ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kDocked; }, 60));
    EXPECT_EQ(world().endState, 0);
    EXPECT_EQ(events().back(), "respawned");
    EXPECT_FLOAT_EQ(ship().getFuel(), 1.0f);
}

// The first training level keeps its promise: launch without turning, then fire.
TEST_F(ShipTest, TheFirstTrainingLevelIsWonStraightAhead) {
    play(demoLevel("helios_t1"));
    launchWithPad();
    ASSERT_TRUE(stepUntil([&] { return ship().getHeldCount() == 1; }));
    fireWithPad();
    ASSERT_TRUE(stepUntil([&] { return world().endState == 1; }));
    EXPECT_EQ(world().getFinishReason(), gaLevelWorld::kReasonWon);
}

TEST_F(ShipTest, TheDemoLevelLoadsWithItsStationsBeltAndPlasma) {
    addScript("levels/cma/level", demoLevel("cma"));
    level->loadResources();
    ASSERT_EQ(level->loadFailed, 0);
    start();
    EXPECT_NE(world().launchObject, nullptr);
    EXPECT_EQ(ship().state, gaShip::kDocked);
    bool belt = false;
    for (const auto& o : world().objects) {
        if (auto* b = dynamic_cast<gaAsteroidBelt*>(o.get())) belt = !b->asteroids.empty();
    }
    EXPECT_TRUE(belt);
    launchWithPad();
    step(60);
    EXPECT_EQ(ship().state, gaShip::kFlying);
}

// The camera takes the level's zoom limits as the level loads, for the main view as wide as it
// stands: a view narrower than 1024 pixels brings the camera closer, a wider one does not.
TEST_F(ShipTest, ANarrowViewBringsTheCameraCloser) {
    const struct {
        int32_t width;
        float minZoom, defaultZoom;
    } cases[] = {{1024, 15.0f, 23.25f}, {800, 13.8515625f, 20.759f}, {1920, 15.0f, 23.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TearDown();
        SetUp();
        useScreen();
        gaGame::instance()->getView(0)->x1 = c.width - 1;
        play(kWinLevel);
        const auto& camera = *static_cast<gaLevelCamera*>(gaGameCamera::get());
        EXPECT_FLOAT_EQ(camera.minZoom, c.minZoom);
        EXPECT_NEAR(camera.defaultZoom, c.defaultZoom, 1e-3f);
    }
}
