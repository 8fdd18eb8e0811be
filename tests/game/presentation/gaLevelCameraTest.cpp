/*
 * Checks the camera spring and the level camera against fixed steps. springDamping maps a
 * stiffness to a damping. springStep moves a gaSpring toward a target and returns its new
 * position. The camera fixture runs a level script in a fresh script context, then loadSettings
 * reads the camera settings from it for a given screen width. Pose blends run on the unscaled
 * step, so SetUp sets both step times to 1/30 s and tests change only the scaled one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/script/elScript.h"
#include "engine/script/elScriptContext.h"
#include "game/core/gaGame.h"
#include "game/presentation/gaLevelCamera.h"
#include "game/presentation/gaSpring.h"

namespace {

TEST(SpringTest, DampingFollowsTheTableAndItsExtensions) {
    // Besides exact table entries, the cases take points between entries (195, 205, 310) and
    // stiffness 0 below the first.
    const struct {
        float stiffness, damping;
    } cases[] = {{64, 14.4f},  {5, 5},    {10, 6},      {20, 8},   {195, 23.5f},
                 {200, 23.5f}, {205, 24}, {300, 28.5f}, {310, 29}, {0, 4}};
    for (const auto& c : cases)
        EXPECT_NEAR(springDamping(c.stiffness), c.damping, 1e-4f) << c.stiffness;
}

TEST(SpringTest, StepMovesByTheNewVelocityAndSettlesOnTheTarget) {
    gaSpring spring{64.0f, springDamping(64.0f), {}, {}};
    // From rest at the origin toward (10, 0, -5) over 0.1 s: velocity x = 64 × 10 × 0.1 = 64, then
    // position x = 64 × 0.1 = 6.4. For z the same steps give -32 and -3.2. Damping adds nothing
    // while the velocity is still zero.
    const elVec3 first = springStep(spring, elVec3(10, 0, -5), 0.1f);
    EXPECT_FLOAT_EQ(spring.velocity.x, 64.0f);
    EXPECT_FLOAT_EQ(first.x, 6.4f) << "the new velocity moves the point";
    EXPECT_FLOAT_EQ(first.z, -3.2f);
    // Three hundred steps of 1/30 s are ten seconds, enough for the damped spring to settle within
    // 1e-3.
    for (int i = 0; i < 300; ++i) springStep(spring, elVec3(10, 0, -5), 1.0f / 30.0f);
    EXPECT_NEAR(spring.position.x, 10.0f, 1e-3f);
    EXPECT_NEAR(spring.position.z, -5.0f, 1e-3f);
}

struct CameraTest : testing::Test {
    void SetUp() override {
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
        context = new elScriptContext();
    }
    void TearDown() override {
        // The context is released before purgeUnused runs, so the purge happens with this context
        // gone.
        context.release();
        elScriptManager::instance().purgeUnused();
    }
    // Width defaults to 1280; loadSettings derives the zoom limits from it, so a narrower width
    // gives other numbers.
    void level(const std::string& text, int32_t width = 1280) {
        ASSERT_TRUE(context->runBuffer(text.data(), text.size(), "level"));
        camera.loadSettings(*context, width);
    }
    // Steps until the blend is over.
    void settle() {
        // At most 60 steps, two seconds, so a blend that never ends cannot hang the test.
        for (int i = 0; i < 60 && camera.blendTimer > 0.0f; ++i) camera.update();
    }
    elSSP<elScriptContext> context;
    gaLevelCamera camera;
};

TEST_F(CameraTest, ZoomLimitsComeFromNumbersOnlyAndNarrowViewsComeCloser) {
    level("");
    // An empty script leaves every setting at its default: zoom from 15 to 40, default 23.25 at
    // width 1280.
    EXPECT_FLOAT_EQ(camera.minZoom, 15.0f);
    EXPECT_FLOAT_EQ(camera.maxZoom, 40.0f);
    EXPECT_FLOAT_EQ(camera.defaultZoom, 23.25f);

    // Reading again at 800 pixels lowers both the minimum and the default zoom.
    camera.loadSettings(*context, 800);
    EXPECT_FLOAT_EQ(camera.minZoom, 13.8515625f);
    EXPECT_NEAR(camera.defaultZoom, 20.759f, 1e-3f);

    // '20' is a string, so it is skipped even though its text is a number. The 'x' in the list
    // reads as 0, giving (1, 0, 3).
    level("MinZoomDist = '20' MaxZoomDist = 50 CamPitch = 30 InitialCamPos = {1, 'x', 3}");
    EXPECT_FLOAT_EQ(camera.minZoom, 15.0f) << "a numeric string is ignored";
    EXPECT_FLOAT_EQ(camera.maxZoom, 50.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 30.0f);
    EXPECT_TRUE(camera.initialPositionSet);
    EXPECT_EQ(camera.initialPosition, elVec3(1, 0, 3));

    // MinZoomDist_PC overrides MinZoomDist, and a nil InitialCamPos clears the position set by the
    // previous script.
    level("MinZoomDist = 10 MinZoomDist_PC = 12 InitialCamPos = nil");
    EXPECT_FLOAT_EQ(camera.minZoom, 12.0f) << "the _PC value wins";
    EXPECT_FALSE(camera.initialPositionSet);
}

TEST_F(CameraTest, ZoomInputStopsAtTheLimitsAndWaitsWhileOnlyTheOverviewIsShown) {
    level("");
    camera.reset();
    ASSERT_EQ(camera.currentPose, camera.followPoseId) << "no banner: straight to the follow pose";
    // Positive input zooms in. A large push clamps at minZoom 15 and a large pull at maxZoom 40,
    // and NaN leaves the zoom as it was.
    camera.applyZoomInput(100.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 15.0f);
    camera.applyZoomInput(-100.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 40.0f);
    camera.applyZoomInput(NAN);
    EXPECT_FLOAT_EQ(camera.zoom, 40.0f);
    // Pose 0 is the overview. While it is both shown and targeted, zoom input is ignored.
    camera.currentPose = camera.targetPose = 0;
    camera.applyZoomInput(5.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 40.0f);
}

TEST_F(CameraTest, SingleScreenFollowsNearTheCentreAtAShareAndLooksAtTheOriginInOverview) {
    level("SingleScreen = true OverviewCamPos = {50, 0, 50}");
    camera.setSpawnPosition(elVec3(30, 0, 0));
    camera.reset();
    // The overview pose looks along its third row, and 80 units along that row from its
    // translation is the origin.
    EXPECT_EQ(camera.overviewPose.translation() + camera.overviewPose.rows[2] * 80.0f, elVec3());
    // Ship docked at a launch point 10 units out: the spring settles on 0.4 of it.
    camera.setLaunchPosition(elVec3(6, 8, 0));
    camera.setDocked(true);
    // After 200 updates the spring has settled at 0.4 × (6, 8) = (2.4, 3.2).
    for (int i = 0; i < 200; ++i) camera.updateFollowPose();
    EXPECT_NEAR(camera.spring.position.x, 2.4f, 1e-3f);
    EXPECT_NEAR(camera.spring.position.y, 3.2f, 1e-3f);
    camera.setLaunchPosition(elVec3(0, 30, 0));
    for (int i = 0; i < 200; ++i) camera.updateFollowPose();
    EXPECT_NEAR(camera.spring.position.y, 30.0f, 1e-3f) << "from 25 units out: exactly";
    // The follow pose looks at the spring: 2 × zoom along its third row from its translation lands
    // on y = 30.
    const elVec3 look =
        camera.followPose.translation() + camera.followPose.rows[2] * (2.0f * camera.zoom);
    EXPECT_NEAR(look.y, 30.0f, 1e-3f);
}

TEST_F(CameraTest, PoseRequestsBlendAndReverseWithoutAJump) {
    level("OverviewCamPos = {0, 0, 100}");
    camera.reset();
    // A new target pose starts a 0.7 s blend.
    camera.setTargetPose(0);
    EXPECT_FLOAT_EQ(camera.blendTimer, 0.7f);
    for (int i = 0; i < 5; ++i) camera.update();
    const elVec3 earlier = camera.getOutput().translation();
    // This sixth step leaves 0.7 - 6/30 = 0.5 s.
    camera.update();
    const float left = camera.blendTimer;
    EXPECT_NEAR(left, 0.5f, 1e-4f) << "real time counts";
    const elVec3 before = camera.getOutput().translation();
    camera.setTargetPose(0);
    EXPECT_FLOAT_EQ(camera.blendTimer, left) << "the same request changes nothing";
    // Reversing mid-blend swaps the poses and leaves 0.7 - 0.5 = 0.2, the part already done, so
    // the camera carries on from where it is.
    camera.setTargetPose(camera.followPoseId);
    EXPECT_EQ(camera.currentPose, 0);
    EXPECT_NEAR(camera.blendTimer, 0.7f - left, 1e-5f);
    // Reversed: the next step is one step on from where the camera was, back toward the ship.
    camera.update();
    const elVec3 after = camera.getOutput().translation();
    const float stepLength = (before - earlier).length();
    // The step before the reversal must be over one unit long for the bound to mean anything: the
    // step after it stays under 1.5 times that length.
    EXPECT_GT(stepLength, 1.0f);
    EXPECT_LT((after - before).length(), 1.5f * stepLength);
    settle();
    EXPECT_EQ(camera.currentPose, camera.followPoseId);
    EXPECT_EQ(camera.getOutput().translation(), camera.followPose.translation());

    // Slower game time leaves the blend length alone.
    camera.setTargetPose(0);
    // With game time stopped the blend still ends after 21 steps, which is 0.7 s of the unscaled
    // 1/30 s step.
    gaGame::scaledStepTime = 0.0f;
    int steps = 0;
    while (camera.blendTimer > 0.0f && steps < 100) {
        camera.update();
        ++steps;
    }
    EXPECT_EQ(steps, 21);
    EXPECT_EQ(camera.getOutput().translation(), camera.overviewPose.translation());
    // Parked in the overview: the spring waits at the spawn point.
    camera.setSpawnPosition(elVec3(3, 4, 5));
    // One update puts the new spawn point straight into the spring, with no spring step.
    camera.update();
    EXPECT_EQ(camera.spring.position, elVec3(3, 4, 5));
}

TEST_F(CameraTest, ResetWithTheFollowPoseShownKeepsItWithoutABlend) {
    level("");
    // After reset() and one update the follow pose is shown, so the second reset() finds it
    // already there and starts no blend.
    camera.reset();
    camera.update();
    camera.reset();
    EXPECT_EQ(camera.currentPose, camera.followPoseId);
    EXPECT_EQ(camera.blendTimer, 0.0f);
}

}  // namespace
