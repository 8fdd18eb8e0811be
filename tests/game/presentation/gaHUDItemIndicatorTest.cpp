/*
 * Tests the HUD item indicators that point at off-screen suns, stations and meteors, on top of a
 * fixture that supplies a view, a world and a ship. Each test places a level object, binds an
 * indicator to it with setTarget and usually setVisible, then calls update a set number of times
 * before reading the indicator's sprites, state, alpha and text. The tests cover construction,
 * where the icon and arrow sit against the screen edge, fading in, when each kind is shown, the
 * on-screen test in project, and layout after the screen size changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/elMath.h"
#include "game/presentation/gaHUDItemIndicator.h"
#include "game/world/gaLevelObject.h"
#include "game/world/gaObjectSun.h"
#include "tests/game/presentation/hudFixture.h"

namespace {

using elMath::kPi;

// The fields k, w and h are worked out once per test in SetUp and are shared by every case in that
// test.
struct IndicatorTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        // k is the expected side of the arrow and the height of the icon. The icon is k / 3 wide
        // because each icon uses one third of the texture's width.
        k = 2.0f * gaUIScale::get();
        // w and h are the last pixel indices, so every expected edge point lies inside [0, w] by
        // [0, h].
        w = float(kWidth - 1);
        h = float(kHeight - 1);
    }
    // An active object of the kind at the point with a small radius.
    static void place(gaLevelObject& object, const elVec3& position) {
        object.position = position;
        object.radius = 1.0f;
        object.active = true;
    }
    template <class T>
    void steps(T& indicator, int n) {
        // Each update counts as one step. The fade expectations below depend on this.
        for (int i = 0; i < n; ++i) indicator.update();
    }
    // These helpers dereference sprite slots that the constructor is expected to have filled, as
    // the first test checks.
    elVisual2d& icon(gaHUDItemIndicator& i) { return *i.sprites[gaHUDItemIndicator::kIcon]; }
    elVisual2d& arrow(gaHUDItemIndicator& i) { return *i.sprites[gaHUDItemIndicator::kArrow]; }
    float k = 0, w = 0, h = 0;
};

TEST_F(IndicatorTest, SpritesAreBuiltHiddenWithTheIconOfTheirKindAndTheirScales) {
    const struct {
        std::unique_ptr<gaHUDItemIndicator> indicator;
        float u;
        int32_t type;
    } cases[] = {{std::make_unique<gaHUDItemSunIndicator>(), 2.0f / 3.0f, 9},
                 {std::make_unique<gaHUDItemStationIndicator>(), 1.0f / 3.0f, 8},
                 {std::make_unique<gaHUDItemMeteorIndicator>(), 0.0f, 7}};
    for (const auto& c : cases) {
        gaHUDItemIndicator& i = *c.indicator;
        // The cases give the sun type 9 with uv offset 2/3, the station type 8 with 1/3, and the
        // meteor type 7 with 0. Each icon is one third wide.
        EXPECT_EQ(i.getType(), c.type);
        EXPECT_FLOAT_EQ(icon(i).uvMin.x, c.u);
        EXPECT_FLOAT_EQ(icon(i).uvMax.x, c.u + 1.0f / 3.0f);
        EXPECT_EQ(icon(i).scale, elVec2(k / 3.0f, k));
        EXPECT_EQ(arrow(i).scale, elVec2(k, k));
        EXPECT_EQ(icon(i).drawOrder, 7);
        EXPECT_EQ(i.sprites[gaHUDItemIndicator::kIconShadow]->drawOrder, 6);
        EXPECT_EQ(i.sprites[gaHUDItemIndicator::kArrowShadow]->colour, elVec4(0, 0, 0, 0));
        EXPECT_EQ(i.state, gaHUDItemIndicator::kHidden);
        EXPECT_FALSE(icon(i).visible);
        // A hidden indicator answers no hit test, even at a point well inside the view.
        EXPECT_FALSE(i.hitTest(elVec2(640, 360)));
    }
    // Three indicators are alive in the cases array, so the view holds 3 x 6 = 18 visuals.
    EXPECT_EQ(view().visuals.size(), 3u * 6u) << "six sprites each in the main view";
}

TEST_F(IndicatorTest, EdgePlacementArrowAngleAndCornerText) {
    const struct {
        elVec3 position;
        float angle;
        bool corner;
    } cases[] = {
        {{0, 500, 0}, 0.0f, false},        // straight above the centre
        {{500, 0, 0}, kPi / 2.0f, false},  // straight to the right
        {{0, -500, 0}, kPi, false},        // below
        {{-900, 500, 0}, 0.0f, true},      // far up and left: the top-left corner
    };
    for (const auto& c : cases) {
        gaLevelObject meteor;
        place(meteor, c.position);
        // The velocity points back at the origin. That makes the meteor relevant, so it reaches
        // kShowing.
        meteor.velocity = elVec3(-c.position.x, -c.position.y, 0);  // flying at the ship
        gaHUDItemMeteorIndicator indicator;
        indicator.setTarget(&meteor);
        indicator.setVisible(true);
        // Two updates are given before the state is read as kShowing.
        steps(indicator, 2);
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        ASSERT_EQ(indicator.state, gaHUDItemIndicator::kShowing);
        const elVec2 edge = indicator.edgePoint;
        EXPECT_TRUE(edge.x >= 0 && edge.x <= w && edge.y >= 0 && edge.y <= h) << "limited";
        const elVec2 d = indicator.direction;
        // The icon sits 50 * k pixels back from the edge point, against the direction. With k = 2
        // that is 100 pixels.
        EXPECT_NEAR(icon(indicator).position.x, edge.x - 50 * k * d.x, 1e-3f);
        EXPECT_NEAR(icon(indicator).position.y, edge.y - 50 * k * d.y, 1e-3f);
        EXPECT_EQ(indicator.sprites[gaHUDItemIndicator::kArrowShadow]->position,
                  elVec2(arrow(indicator).position.x + 2, arrow(indicator).position.y + 2));
        if (!c.corner) {
            // std::remainder folds the difference into (-pi, pi]. This lets an angle of -pi match
            // the expected pi.
            EXPECT_NEAR(std::remainder(arrow(indicator).angle - c.angle, 2 * kPi), 0.0f, 1e-4f);
            // The text point is a further 40 * k pixels in from the icon along the same direction.
            EXPECT_NEAR(indicator.textPoint.y, icon(indicator).position.y - 40 * k * d.y, 1e-3f);
        } else {
            // At a corner the edge point is clamped to (0, 0). The icon is then 100 x UI scale
            // pixels from the corner, which equals 50 * k.
            EXPECT_EQ(edge, elVec2(0, 0)) << "the corner itself";
            EXPECT_NEAR(std::hypot(icon(indicator).position.x, icon(indicator).position.y),
                        100.0f * gaUIScale::get(), 1e-2f);
            EXPECT_EQ(indicator.textPoint.y, icon(indicator).position.y) << "corner text";
        }
        EXPECT_TRUE(indicator.text.isVisible());
    }
}

TEST_F(IndicatorTest, FadesInOverAQuarterSecondOnlyOnceTheLevelClockRuns) {
    gaLevelObject meteor;
    place(meteor, elVec3(0, 500, 0));
    meteor.velocity = elVec3(0, -1, 0);
    gaHUDItemMeteorIndicator indicator;
    indicator.setTarget(&meteor);
    indicator.setVisible(true);
    // With the level clock at 0, alpha stays 0 however many steps run.
    world.levelTime = 0.0f;
    steps(indicator, 20);
    EXPECT_EQ(indicator.alpha, 0.0f) << "nothing before launch";
    EXPECT_FALSE(indicator.text.isVisible());
    world.levelTime = 0.5f;
    steps(indicator, 4);
    // Alpha rises by 4 x step time per step. After 4 steps that is 4 x 4 / 30 ≈ 0.533.
    EXPECT_NEAR(indicator.alpha, 4.0f * 4.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(icon(indicator).colour.w, indicator.alpha, 1e-6f);
    EXPECT_EQ(indicator.text.text->colour.w, 1.0f) << "the text is never faded";
    steps(indicator, 4);
    // After 8 steps the value would be 32 / 30, so it is clamped to 1.
    EXPECT_EQ(indicator.alpha, 1.0f);

    // The object moves to the view centre, which is on screen. One step then hides the indicator
    // and sets its alpha target to 0.
    place(meteor, elVec3(0, 0, 0));  // comes on screen
    steps(indicator, 1);
    EXPECT_EQ(indicator.state, gaHUDItemIndicator::kHidden);
    EXPECT_EQ(indicator.alphaTarget, 0.0f);
    EXPECT_FALSE(indicator.text.isVisible());
}

TEST_F(IndicatorTest, RelevanceRulesPerKind) {
    // A meteor off screen flying away from the ship needs none; flying toward it does.
    gaLevelObject meteor;
    place(meteor, elVec3(0, 500, 0));
    gaHUDItemMeteorIndicator meteorIndicator;
    meteorIndicator.setTarget(&meteor);
    const struct {
        elVec3 velocity;
        bool shown;
    } meteors[] = {{{0, 1, 0}, false}, {{0, -1, 0}, true}, {{0, 0, 0}, true}};
    for (const auto& m : meteors) {
        // reset clears the state left by the previous case, so each velocity is judged on its own
        // single step.
        meteorIndicator.reset();
        meteor.velocity = m.velocity;
        steps(meteorIndicator, 1);
        EXPECT_EQ(meteorIndicator.state == gaHUDItemIndicator::kShowing, m.shown) << m.velocity.y;
    }
    meteor.active = false;
    steps(meteorIndicator, 1);
    EXPECT_FALSE(meteorIndicator.active);
    EXPECT_EQ(meteorIndicator.state, gaHUDItemIndicator::kHidden);

    // A station only while it is a launch position and the fuel is at most a quarter.
    gaLevelObject station;
    place(station, elVec3(0, 500, 4));
    gaHUDItemStationIndicator stationIndicator;
    stationIndicator.setTarget(&station);
    const struct {
        bool launch;
        float fuel;
        bool active;
    } stations[] = {{true, 0.3f, false}, {true, 0.25f, true}, {false, 0.1f, false}};
    for (const auto& s : stations) {
        station.launchPosition = s.launch;
        ship.fuel = s.fuel;
        steps(stationIndicator, 1);
        EXPECT_EQ(stationIndicator.active, s.active) << s.fuel;
    }
    station.launchPosition = true;
    ship.fuel = 0.0f;
    // The ship ends up 12.35 units from the station along y at the same z. The text shows this as
    // "12.35Km".
    ship.position = elVec3(0, 500 - 12.35f, 4);
    steps(stationIndicator, 1);
    EXPECT_TRUE(holdsText(*stationIndicator.text.text, stationIndicator.font, u"12.35Km"));
    EXPECT_EQ(stationIndicator.text.text->drawOrder, 9);
    EXPECT_EQ(stationIndicator.text.shadow->drawOrder, 8);
    // The shadow sits 2 pixels right of and below the text point, and draws one order below the
    // text.
    EXPECT_EQ(stationIndicator.text.shadow->position,
              elVec2(stationIndicator.textPoint.x + 2, stationIndicator.textPoint.y + 2));

    // A sun shows its energy rounded up, and none once balanced.
    gaObjectSun sun;
    place(sun, elVec3(0, -500, 0));
    // The energy 49.2 is rounded up to a shown percent of 50.
    sun.energy = 49.2f;
    gaHUDItemSunIndicator sunIndicator;
    sunIndicator.setTarget(&sun);
    steps(sunIndicator, 1);
    EXPECT_EQ(sunIndicator.shownPercent, 50);
    EXPECT_TRUE(holdsText(*sunIndicator.text.text, sunIndicator.font, u"50"));
    EXPECT_EQ(sunIndicator.state, gaHUDItemIndicator::kShowing);
    sun.energyState = gaObjectSun::kBalanced;
    steps(sunIndicator, 1);
    EXPECT_FALSE(sunIndicator.active);
    EXPECT_EQ(sunIndicator.state, gaHUDItemIndicator::kHidden);
    sunIndicator.reset();
    // After reset, shownPercent is -1 rather than a real percentage.
    EXPECT_EQ(sunIndicator.shownPercent, -1);
}

TEST_F(IndicatorTest, OnScreenTestIsStrictAndAPointBehindTheCameraReadsNothingStale) {
    gaLevelObject sun;
    gaHUDItemMeteorIndicator indicator;
    indicator.setTarget(&sun);
    // Setting active directly lets project run without update deciding relevance.
    indicator.active = true;
    place(sun, elVec3(0, 0, 0));
    // A radius of 0 leaves only the centre point to test against the screen.
    sun.radius = 0.0f;
    indicator.project();
    EXPECT_TRUE(indicator.notNeeded) << "the centre is on screen";
    // The edge point is still computed when the object is on screen. At the centre it lies at w /
    // 2.
    EXPECT_NEAR(indicator.edgePoint.x, w / 2, 1e-3f);

    // A point on the left edge line itself (radius 0) counts as off screen.
    const float halfWidth =
        100.0f * std::tan(view().camera->fov * kPi / 360.0f) * view().camera->aspect;
    place(sun, elVec3(-halfWidth, 0, 0));
    sun.radius = 0.0f;
    const float x = screenOf(sun.position).x;
    indicator.project();
    // An object counts as on screen only when its projected x is strictly above 0, so a point at
    // exactly 0 reads as off screen.
    EXPECT_EQ(indicator.notNeeded, x > 0.0f) << x;

    // This marker value shows whether project writes an edge point for a point behind the camera.
    indicator.edgePoint = elVec2(12, 34);
    place(sun, elVec3(0, 0, 150));  // behind the camera
    indicator.project();
    EXPECT_FALSE(indicator.notNeeded) << "behind the camera is off screen";
    EXPECT_EQ(indicator.edgePoint, elVec2(12, 34)) << "the last edge point is kept";
}

TEST_F(IndicatorTest, LayoutFollowsANewScreenSize) {
    gaHUDItemSunIndicator indicator;
    view().x1 = 2047;
    view().y1 = 1535;
    // These axis factors make layout see a 2048 by 1536 screen.
    elUIManager::axisFactors[0] = 2048.0f / kWidth;
    elUIManager::axisFactors[1] = 1536.0f / kHeight;
    indicator.layout();
    // The factors are restored straight after layout, so the expectations and later tests see 1
    // again.
    elUIManager::axisFactors[0] = elUIManager::axisFactors[1] = 1.0f;
    EXPECT_EQ(indicator.viewSize, elVec2(2047, 1535));
    // At this size the indicator's scale becomes 2. The arrow is 2 by 2 and the icon is 2/3 by 2.
    EXPECT_FLOAT_EQ(indicator.scale, 2.0f);
    EXPECT_FLOAT_EQ(arrow(indicator).scale.x, 2.0f);
    EXPECT_FLOAT_EQ(icon(indicator).scale.x, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(icon(indicator).scale.y, 2.0f);
}

}  // namespace
