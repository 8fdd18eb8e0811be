// The screens the level opens over itself, through the game's back end: the pause menu, which
// only the ship may grant (never while it explodes, while a respawn or the tutorial-failed
// screen is pending, nor while the level ends), and the tutorial-failed screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/frontend/gaPauseMenu.h"
#include "game/frontend/gaTutorialFailedScreen.h"
#include "game/presentation/gaLevelCamera.h"
#include "tests/game/player/shipFixture.h"

namespace {

const char* kMenusLevel =
    "FieldSize = {40, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Pos = {25, 25, 0}, Radius = 2, Energy = 90, ExpendRate = 0,\n"
    "   Flare = {MaxDistance = 40, Duration = 30, MinForce = 0, MaxForce = 0}},\n"
    "  {Type = 2, Pos = {-25, 25, 0}, Radius = 0.5, Energy = 10},\n"
    "}\n"
    "function failStep() setDelayedRespawn({reason = 'TutorialFailedOrbit', time = 0.1}) end\n";

class LevelMenusTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        useScreen();
        play(kMenusLevel);
    }
    gaLevelCamera& camera() { return *static_cast<gaLevelCamera*>(gaGameCamera::get()); }
    void fly() {
        launchWithPad();
        ASSERT_TRUE(stepUntil([&] { return ship().state == gaShip::kFlying; }));
    }
    void pressStart() {
        pressPad(gaInputManager::kPadStart);
        step();
    }
};

struct PauseCase {
    const char* name;
    // What holds the level when Start is pressed; null for plain flight.
    void (*situation)();
    bool opens;
};

void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }

class PauseRules : public LevelMenusTest, public testing::WithParamInterface<PauseCase> {};

TEST_P(PauseRules, OnlyTheShipGrantsAPauseAndOnlyWhilePlayCanStop) {
    fly();
    if (GetParam().situation != nullptr) GetParam().situation();
    step();
    ASSERT_EQ(shownState(), level);
    ASSERT_FLOAT_EQ(camera().blendTimer, 0.0f);
    pressStart();
    step();
    EXPECT_EQ(shownState(),
              GetParam().opens ? static_cast<gaState*>(gaPauseMenu::instance()) : level);
    EXPECT_EQ(camera().targetPose == gaLevelCamera::kOverview, GetParam().opens)
        << "a pause looks at the whole level";
}

const PauseCase kPauseCases[] = {
    {"flying", nullptr, true},
    {"exploding", [] { gaShip::first()->die(false, false, true); }, false},
    {"respawnPending", [] { gaShip::first()->setDelayedRespawn(false, nullptr, 5.0f); }, false},
    {"levelEnding", [] { static_cast<gaLevelWorld*>(gaWorld::get())->beginEnd(); }, false},
    {"tutorialFailedCountdown",
     [] { callScriptFunction(*gaLevelScriptHost::instance(), "failStep", nullptr, nullptr); },
     false},
};

INSTANTIATE_TEST_SUITE_P(Situations, PauseRules, testing::ValuesIn(kPauseCases),
                         [](const testing::TestParamInfo<PauseCase>& info) {
                             return std::string(info.param.name);
                         });

// A touch held through the pause steers again only once the cooldown the pause set is over;
// the camera goes to the overview while the level waits and comes back behind the ship.
TEST_F(LevelMenusTest, AfterAPauseATouchHeldThroughItWaitsOutTheBoostCooldown) {
    fly();
    touchAt(ship().position + elVec3(0.0f, -6.0f, 0.0f));
    pressStart();
    step();
    ASSERT_EQ(shownState(), gaPauseMenu::instance());
    EXPECT_FLOAT_EQ(ship().boostCooldown, gaShip::kBoostCooldown);
    step(30);
    EXPECT_EQ(camera().currentPose, gaLevelCamera::kOverview);

    resume();
    ASSERT_EQ(shownState(), level);
    EXPECT_EQ(camera().targetPose, camera().followPoseId);
    // 0.75 s of cooldown, 22 steps and a half: no boost before it is over.
    int firstBoost = -1;
    for (int i = 0; i < 30 && firstBoost < 0; ++i) {
        const float before = ship().boostTime;
        step();
        if (ship().boostTime > before) firstBoost = i;
    }
    EXPECT_GE(firstBoost, 21);
    EXPECT_LT(firstBoost, 30);
}

// Back from the tutorial-failed screen, no shock wave of a sun is left to strike the ship the
// screen brings back.
TEST_F(LevelMenusTest, TheTutorialFailedScreenReturnsWithoutShockWaves) {
    fly();
    gaObjectSun& flaring = sun(0);
    flaring.triggerFlare(gaObjectSun::kFlare);
    callScriptFunction(*gaLevelScriptHost::instance(), "failStep", nullptr, nullptr);
    ASSERT_TRUE(stepUntil([&] { return shownState() == gaTutorialFailedScreen::instance(); }, 10));
    ASSERT_TRUE(flaring.hasLiveWave()) << "the screen holds the level as it stood";
    step(30);
    inputs.device.pressed = 1;  // A
    step();
    inputs.device.pressed = 0;
    ASSERT_TRUE(stepUntil([&] { return shownState() == level; }, 60));
    EXPECT_FALSE(flaring.hasLiveWave());
    EXPECT_TRUE(flaring.waves.empty());
}

}  // namespace
