#include <gtest/gtest.h>

#include "game/core/gaMainView.h"
#include "tests/game/presentation/hudFixture.h"

namespace {

// Kept with the presentation tests for their HUD fixture, whose fakes clash with the core tests'
// own in one unity build. The main view as that fixture sets it up: the whole 1280 x 720 screen,
// its camera 100 units above the origin looking down -z.
using MainViewTest = HudFixture;

TEST_F(MainViewTest, IsGameViewZero) {
    EXPECT_EQ(gaMainView(), gaGame::instance()->views[0].get());
}

TEST_F(MainViewTest, PointsInFrontGetTheirPlaceOnlyPointsBehindTheCameraGetNone) {
    const struct {
        elVec3 point;
        bool placed;
        bool inside;
    } cases[] = {
        {{0, 0, 0}, true, true},       // the centre
        {{5000, 0, 0}, true, false},   // in front but far off the right edge
        {{0, -5000, 0}, true, false},  // in front but far below the bottom edge
        {{0, 0, 150}, false, false},   // behind the camera
        {{3, 2, 101}, false, false},   // just behind the eye
    };
    for (const auto& c : cases) {
        const elVec2 before(-7.0f, -9.0f);
        elVec2 screen = before;
        bool inside = !c.inside;
        EXPECT_EQ(gaProjectToMainView(c.point, screen, &inside), c.placed) << c.point.x;
        if (c.placed) {
            const elVec2 expected = screenOf(c.point);
            EXPECT_NEAR(screen.x, expected.x, 1e-3f);
            EXPECT_NEAR(screen.y, expected.y, 1e-3f);
            EXPECT_EQ(inside, c.inside) << c.point.x << " " << c.point.y;
        } else {
            EXPECT_EQ(screen, before) << "nothing is written for a point behind the camera";
            EXPECT_EQ(inside, !c.inside) << "nor is inside";
        }
    }
    elVec2 centre;
    ASSERT_TRUE(gaProjectToMainView(elVec3(0, 0, 0), centre));
    EXPECT_NEAR(centre.x, float(kWidth - 1) / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.y, float(kHeight - 1) / 2.0f, 1e-3f);
}

TEST_F(MainViewTest, WithoutAViewOrItsCameraNothingIsPlaced) {
    elVec2 screen(1, 2);
    view().camera.release();
    EXPECT_FALSE(gaProjectToMainView(elVec3(0, 0, 0), screen));
    gaGame::instance()->views[0].release();
    EXPECT_EQ(gaMainView(), nullptr);
    EXPECT_FALSE(gaProjectToMainView(elVec3(0, 0, 0), screen));
    EXPECT_EQ(screen, elVec2(1, 2));
}

}  // namespace
