// The launch station's guide: made hidden with the level's visuals, shown while the ship sits
// on the rim under pad or pointer control, gone at launch, at a pause and when the ship dies
// there, turned with the station's aim, and released with the level.
#include <gtest/gtest.h>

#include <cmath>

#include "game/frontend/gaPauseMenu.h"
#include "tests/game/player/shipFixture.h"

namespace {

// The station faces +x at the start; its radius puts the guide 2.55 units out.
const char* kGuideLevel =
    "FieldSize = {40, 40}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true,\n"
    "   InitialRotation = 90},\n"
    "  {Type = 3, Name = 'Depot', Pos = {-14, 6, 0}, Radius = 1.2},\n"
    "  {Type = 0, Pos = {30, 30, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 2, Pos = {-30, 30, 0}, Radius = 0.5, Energy = 20},\n"
    "}\n";

void expectNear(const elVec3& actual, const elVec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

}  // namespace

class StationGuideTest : public ShipTest {
protected:
    gaObjectStation& home() { return static_cast<gaObjectStation&>(object("Home")); }
    bool shown() { return home().isLaunchGuideShown(); }
};

TEST_F(StationGuideTest, PadUseShowsItOnTheRimAndLaunchPauseAndDeathHideIt) {
    play(kGuideLevel);
    ASSERT_TRUE(home().launchGuideVisual);
    EXPECT_FALSE(shown()) << "made hidden";
    EXPECT_FALSE(static_cast<gaObjectStation&>(object("Depot")).isLaunchGuideShown());
    input().padMode = 1;
    step(5);
    EXPECT_FALSE(shown()) << "the station takes no control during the aim lock";
    step(26);
    EXPECT_TRUE(shown());

    // Start asks for the pause: the guide goes with it, and the pad brings it back once the
    // level plays on.
    pressPad(gaInputManager::kPadStart);
    step();
    EXPECT_FALSE(shown());
    step();
    ASSERT_EQ(shownState(), gaPauseMenu::instance());
    resume();
    ASSERT_EQ(shownState(), level);
    EXPECT_TRUE(shown());

    // A ship killed on the rim takes its guide with it.
    ship().die(false, false, true);
    step();
    EXPECT_FALSE(shown());
}

TEST_F(StationGuideTest, LaunchingHidesItForTheFlight) {
    play(kGuideLevel);
    input().padMode = 1;
    launchWithPad();
    EXPECT_EQ(ship().state, gaShip::kLaunching);
    EXPECT_FALSE(shown());
    step(40);
    EXPECT_EQ(ship().state, gaShip::kFlying);
    EXPECT_FALSE(shown()) << "the pad mode no longer shows it off the rim";
}

TEST_F(StationGuideTest, PointerUseShowsItWhileATouchAimsAndTwoFingersOrTheReleaseHideIt) {
    play(kGuideLevel);
    step(31);
    EXPECT_FALSE(shown()) << "a pointer shows nothing until it touches";
    mouse().down = {elInputCode::mouseLeft};
    step(3);
    EXPECT_TRUE(shown());
    // Two touches (a turn of the wheel; the right button gives three, which ask for the pause).
    mouse().wheel = 1;
    step();
    mouse().wheel = 0;
    EXPECT_FALSE(shown()) << "two fingers cancel the drag";
    mouse().down.clear();
    step(2);
    mouse().down = {elInputCode::mouseLeft};
    step(3);
    EXPECT_TRUE(shown());
    mouse().down.clear();
    step();
    EXPECT_EQ(ship().state, gaShip::kLaunching);
    EXPECT_FALSE(shown());
}

// The guide's x axis (the way its chevrons point) follows the station's facing, its z axis stays
// out of the level's plane, and it sits 1.7 radii out; the ship then launches along it.
TEST_F(StationGuideTest, ItPointsWhereTheStationAimsAndTheShipLaunchesThatWay) {
    play(kGuideLevel);
    input().padMode = 1;
    step(31);
    const elVisual3d& guide = *home().launchGuideVisual;
    const elVec3 up(0.0f, 0.0f, 1.0f);
    const struct {
        float heading;  // degrees clockwise from +y
        elVec3 axis;
    } aims[] = {
        {90.0f, {1.0f, 0.0f, 0.0f}},
        {0.0f, {0.0f, 1.0f, 0.0f}},
        {180.0f, {0.0f, -1.0f, 0.0f}},
        {-90.0f, {-1.0f, 0.0f, 0.0f}},
        {-45.0f, {-0.70710678f, 0.70710678f, 0.0f}},
        {120.0f, {0.8660254f, -0.5f, 0.0f}},
    };
    for (const auto& aim : aims) {
        SCOPED_TRACE(aim.heading);
        ship().setHeading(aim.heading * 0.017453292f);
        step();
        expectNear(home().getFacing(), aim.axis, "the station turned to the aim");
        expectNear(guide.transform.rows[0], aim.axis, "pointing along the aim");
        expectNear(guide.transform.rows[2], up, "lying in the level's plane");
        elVec3 side;
        side.cross(up, aim.axis);
        expectNear(guide.transform.rows[1], side, "a proper turn");
        expectNear(guide.transform.translation(), home().position + aim.axis * 2.55f, "1.7 radii");
        EXPECT_FLOAT_EQ(guide.scale.x, 1.0f);
    }
    const elVec3 pointing = guide.transform.rows[0];
    pressPad(gaInputManager::kPadA);
    step(30);
    ASSERT_EQ(ship().state, gaShip::kFlying);
    // The sun's pull bends the path a little.
    const elVec3 heading = ship().velocity.normalisedSafe();
    EXPECT_NEAR(heading.x, pointing.x, 1e-3f);
    EXPECT_NEAR(heading.y, pointing.y, 1e-3f);
}

TEST_F(StationGuideTest, AResetTurnsItBackToTheInitialFacing) {
    play(kGuideLevel);
    const elVisual3d& guide = *home().launchGuideVisual;
    expectNear(guide.transform.rows[0], elVec3(1.0f, 0.0f, 0.0f), "the initial rotation");
    input().padMode = 1;
    step(31);
    ship().setHeading(0.0f);
    step();
    expectNear(guide.transform.rows[0], elVec3(0.0f, 1.0f, 0.0f), "aimed");
    world().reset(true);
    expectNear(guide.transform.rows[0], elVec3(1.0f, 0.0f, 0.0f), "reset");
    expectNear(guide.transform.translation(), elVec3(2.55f, -10.0f, 0.0f), "reset");
}

TEST_F(StationGuideTest, ItLivesInTheMainViewUntilTheLevelGoes) {
    useScreen();
    play(kGuideLevel);
    const elViewport& view = *gaGame::instance()->getView(0);
    auto inView = [&](const elVisual3d* visual) {
        for (const auto& entry : view.visuals) {
            if (entry.get() == visual) return true;
        }
        return false;
    };
    // Held here, so that a freed guide's place cannot be taken by the next one.
    const elSSP<elVisual3d> first = home().launchGuideVisual;
    ASSERT_TRUE(first);
    EXPECT_TRUE(inView(first.get()));
    // The level's visuals made again keep one guide.
    world().createVisuals();
    const elSSP<elVisual3d> second = home().launchGuideVisual;
    EXPECT_FALSE(inView(first.get()));
    EXPECT_TRUE(inView(second.get()));

    level->releaseResources();
    EXPECT_FALSE(inView(second.get()));
    EXPECT_FALSE(home().launchGuideVisual);
    // A station without its guide takes the calls and shows nothing.
    home().showLaunchGuide(true);
    home().placeLaunchGuide();
    EXPECT_FALSE(home().isLaunchGuideShown());
}
