#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tools/elFlyCam.h"
#include "tests/engine/input/inputFixture.h"
#include "tests/engine/tools/capturedSceneLink.h"

namespace {

constexpr float kStep = 0.1f;

class FlyCam : public InputTest {
protected:
    // Player 0's pad shows this from the next input update on.
    void pad(uint16_t buttons, int16_t lx = 0, int16_t ly = 0, uint8_t rightTrigger = 0) {
        pfPadGamepad state = padWith(buttons, lx, ly);
        state.rightTrigger = rightTrigger;
        pads.plug(0, state);
    }
    // One input update and one camera update of kStep seconds.
    void frame(bool level = true, const elVec3* target = nullptr, bool orbit = false) {
        update(kStep);
        cam.update(kStep, level, target, orbit);
    }

    CapturedSceneLink link;
    elFlyCam cam;
};

// An overlay whose sticks the test sets; it logs the camera's calls.
class TestSticks : public elFlyCamSticks {
public:
    explicit TestSticks(std::vector<std::string>& log) : log_(log) {}
    void update(float) override { log_.push_back("update"); }
    void setVisible(bool visible) override { log_.push_back(visible ? "show" : "hide"); }
    void shutdown() override { log_.push_back(enabled ? "shutdown enabled" : "shutdown"); }

private:
    std::vector<std::string>& log_;
};

}  // namespace

TEST_F(FlyCam, VelocitiesApproachTheirTargetsFiveTimesFasterTowardsZero) {
    cam.timeStep = kStep;
    struct Case {
        float velocity, rate, target, after;
    };
    const Case cases[] = {
        {0, 25, 100, 2.5f},     // speeding up
        {99, 25, 100, 100},     // never past the target
        {50, 25, 0, 37.5f},     // braking: 5 x 25 x 0.1
        {10, 25, -100, -2.5f},  // reversing: 12.5 towards zero first
        {-10, 25, 100, 2.5f},
        {60, 25, 50, 50},  // slowing down is braking too: five times, up to the target
        {7, 25, 7, 7},
    };
    for (const Case& c : cases) {
        float v = c.velocity;
        cam.approach(v, c.rate, c.target);
        EXPECT_FLOAT_EQ(v, c.after) << c.velocity << " -> " << c.target;
    }
}

TEST_F(FlyCam, AStickHeldLeftSpeedsUpByItsRateAndBrakesFiveTimesFaster) {
    pad(0, -32768);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(cam.strafe, 25.0f) << "25 a second towards 100";
    // The camera looks along +z with y up, so its x axis points to its left.
    EXPECT_GT(cam.transform.rows[3].x, 0.0f) << "a stick to the left strafes to +x";
    pad(0);
    frame();
    EXPECT_FLOAT_EQ(cam.strafe, 12.5f) << "125 a second towards zero";
    frame();
    EXPECT_FLOAT_EQ(cam.strafe, 0.0f);
    frame();
    EXPECT_FLOAT_EQ(cam.strafe, 0.0f);
}

TEST_F(FlyCam, BoostAndCrawlScaleTheSidewaysAndForwardTravelButNotTheVertical) {
    struct Case {
        uint16_t buttons;
        float factor;
    };
    const Case cases[] = {{0, 1.0f},
                          {pfPadButton::a, 5.0f},
                          {pfPadButton::b, 0.025f},
                          {pfPadButton::a | pfPadButton::b, 0.025f}};
    for (const Case& c : cases) {
        cam.transform = elMatrix34();
        // Already at full speed to the left and upwards, so the inputs hold them there.
        cam.strafe = -100.0f;
        cam.vertical = 100.0f;
        pad(c.buttons, 32767, 0, 255);
        frame();
        EXPECT_FLOAT_EQ(cam.strafe, -100.0f);
        EXPECT_NEAR(cam.transform.rows[3].x, -100.0f * kStep * c.factor, 1e-4f) << c.buttons;
        EXPECT_NEAR(cam.transform.rows[3].y, 100.0f * kStep, 1e-4f) << c.buttons;
    }
}

TEST_F(FlyCam, KeysPairUpAndBothKeysOfAPairTargetZero) {
    cam.strafe = 100.0f;
    press(elFlyCam::kNumpad4);
    press(elFlyCam::kNumpad6);
    frame();
    // The pad brakes first (12.5), then the keys (5 x 75 x 0.1).
    EXPECT_FLOAT_EQ(cam.strafe, 50.0f);

    release(elFlyCam::kNumpad4);
    release(elFlyCam::kNumpad6);
    cam.strafe = 0.0f;
    press(elFlyCam::kNumpad8);
    press(elFlyCam::kKey2);
    press(elFlyCam::kKey4);
    frame();
    EXPECT_FLOAT_EQ(cam.forward, 7.5f);
    EXPECT_FLOAT_EQ(cam.pitch, 0.75f);
    EXPECT_FLOAT_EQ(cam.yaw, 0.75f);
    EXPECT_FLOAT_EQ(cam.strafe, 0.0f) << "a pair with neither key held is left to the pad";
}

TEST_F(FlyCam, LevelFlightStraightDownMovesAlongWorldZ) {
    cam.transform.rows[0] = elVec3(1, 0, 0);
    cam.transform.rows[1] = elVec3(0, 0, 1);
    cam.transform.rows[2] = elVec3(0, -1, 0);
    cam.forward = 100.0f;
    pad(0, 0, 32767);
    frame();
    EXPECT_NEAR(cam.transform.rows[3].z, 10.0f, 1e-4f);
    EXPECT_NEAR(cam.transform.rows[3].y, 0.0f, 1e-6f);
    EXPECT_NEAR(cam.transform.rows[3].x, 0.0f, 1e-6f);
}

TEST_F(FlyCam, TheRollFollowsTheDpadAndXLevelsIt) {
    pad(pfPadButton::dpadRight);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_NEAR(cam.roll, 0.5f, 1e-5f) << "a radian a second";
    EXPECT_NEAR(std::fabs(cam.transform.rows[0].y), std::sin(0.5f), 1e-4f) << "the x axis rolled";
    pad(pfPadButton::x);
    frame();
    EXPECT_EQ(cam.roll, 0.0f);
    EXPECT_NEAR(cam.transform.rows[0].y, 0.0f, 1e-5f);
}

TEST_F(FlyCam, OrbitsKeepAtLeastTwoUnitsAndLookAtTheTarget) {
    const elVec3 target(0, 0, 0);
    cam.distance = 3.0f;
    cam.forward = 100.0f;
    pad(0, 0, 32767);
    frame(true, &target, true);
    EXPECT_EQ(cam.distance, 2.0f);
    EXPECT_EQ(cam.forward, 0.0f);
    EXPECT_NEAR(cam.transform.rows[3].length(), 2.0f, 1e-4f);
    EXPECT_NEAR(cam.transform.rows[2].z, 1.0f, 1e-4f) << "from -z towards the target";

    // Free flight with a target keeps looking at it.
    const elVec3 aside(10, 0, 0);
    pad(0);
    frame(true, &aside, false);
    elVec3 towards = aside - cam.transform.rows[3];
    towards.normaliseSafe();
    EXPECT_NEAR(cam.transform.rows[2].x, towards.x, 1e-4f);
}

TEST_F(FlyCam, ADisabledCameraStaysPut) {
    cam.enabled = false;
    cam.strafe = 50.0f;
    pad(0, -32768);
    frame();
    EXPECT_EQ(cam.strafe, 50.0f);
    EXPECT_EQ(cam.transform.rows[3].x, 0.0f);
}

TEST_F(FlyCam, CamPosPlacesTheCameraAndCamPosGetReportsIt) {
    ASSERT_EQ(link.listeners().back(), &cam);
    EXPECT_TRUE(link.handleLine("camPos 0 5 -10 0 0 1"));
    EXPECT_EQ(cam.transform.rows[3].y, 5.0f);
    EXPECT_EQ(cam.transform.rows[3].z, -10.0f);
    EXPECT_TRUE(link.handleLine("camPosGet"));
    EXPECT_EQ(link.take(), "0.00,5.00,-10.00,0.00,0.00,1.00;");

    // Fewer than six numbers, or one that is no number, change nothing; still handled.
    for (const char* line :
         {"camPos 1 2 3 0 0", "camPos", "camPos 1 2 nan 0 0 1", "camPos 1 2 3 inf 0 1"}) {
        EXPECT_TRUE(link.handleLine(line)) << line;
        EXPECT_EQ(cam.transform.rows[3].y, 5.0f) << line;
    }
    // The direction is one to face, not a point; zero faces +z.
    link.handleLine("camPos 1 1 1 -1 0 0");
    EXPECT_NEAR(cam.transform.rows[2].x, -1.0f, 1e-6f);
    link.handleLine("camPos 1 1 1 0 0 0");
    EXPECT_NEAR(cam.transform.rows[2].z, 1.0f, 1e-6f);

    cam.strafe = 3.0f;
    link.handleLine("camPos 9 9 9 0 0 1");
    EXPECT_EQ(cam.strafe, 3.0f) << "velocities stay";
    EXPECT_FALSE(link.handleLine("campos 1 2 3 0 0 1"));

    // Long numbers are cut to the reply's 63 characters.
    cam.transform.rows[3] = elVec3(1e30f, 1e30f, 1e30f);
    link.handleLine("camPosGet");
    EXPECT_EQ(link.take().size(), 63u);
}

TEST_F(FlyCam, AnOverlayFliesTheCameraWhenNoKeyIsHeldAndIsTakenDownWithIt) {
    std::vector<std::string> log;
    {
        elFlyCam other;
        EXPECT_EQ(link.listeners().size(), 4u);
        other.sticks = new TestSticks(log);
        other.sticks->move = elVec2(0.05f, 1.0f);  // x inside the overlay's dead zone
        other.sticks->look = elVec2(1.0f, 0.0f);
        other.update(kStep, true, nullptr, false);
        EXPECT_FLOAT_EQ(other.forward, 7.5f);
        EXPECT_FLOAT_EQ(other.strafe, 0.0f);
        EXPECT_FLOAT_EQ(other.yaw, 0.5f);
        press(elFlyCam::kKey1);
        update(kStep);
        other.update(kStep, true, nullptr, false);
        EXPECT_EQ(log, (std::vector<std::string>{"update"})) << "a key held: no overlay";
    }
    EXPECT_EQ(log, (std::vector<std::string>{"update", "hide", "shutdown"}));
    EXPECT_EQ(link.listeners().size(), 3u);
    EXPECT_EQ(link.listeners().back(), &cam);
}
