/*
 * Tests for the HUD's goal items on the HudLevelFixture. They cover the star target that loses
 * stars as level time passes its thresholds, the timer's digit cells, the total-value tracker, the
 * ring over the aimed sun, and the level HUD's five fixed items. Each test sets current.levelIndex
 * before building items, because the items read their goal kind from it. It then sets world or
 * ship values, calls update(), and reads each sprite's text, visibility and position. Text is
 * checked by matching sprites against a font's glyphs, and positions by scaling the 2048 x 1536
 * layout with gaUIScale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/ui/elUIFont.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/presentation/gaHUDBar.h"
#include "game/presentation/gaHUDItemSunTarget.h"
#include "game/presentation/gaHUDItemTarget.h"
#include "game/presentation/gaHUDItemTimer.h"
#include "game/presentation/gaHUDItemTotalValueTracker.h"
#include "game/presentation/gaLevelHUD.h"
#include "game/presentation/gaUIScale.h"
#include "tests/game/presentation/hudLevelFixture.h"

namespace {

using HUDGoalTest = HudLevelFixture;

const float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// A sun as the ship's aim sees it.
struct Sun : gaObject {
    // Only the radius and position carry data; the other overrides do nothing.
    void setActive(bool) override {}
    void setVisible(bool) override {}
    void reset() override {}
    void triggerFlare(int32_t) override {}
    float getRadius() const override { return radius; }
    elVec3 getPosition() const override { return position; }
    bool isFreePlasma() const override { return false; }
    // The ring test measures the screen distance from the centre to a point this radius to the
    // side, 20 to 25 in x.
    float radius = 5.0f;
    elVec3 position;
};

// Positions computed from a scale that the axis factors make a little inexact.
testing::AssertionResult near(const elVec2& a, const elVec2& b) {
    // An absolute tolerance of 1e-3 on each axis.
    if (std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " is not " << b;
}

// The characters a row of timer cells shows.
std::u16string rowText(const gaHUDDigitRow& row) {
    std::u16string out;
    const elUIFont* font = gaUIScale::getFont(2);
    // Each cell is matched against every glyph of 0-9, ':' and '.' in font 2. The last match wins,
    // and a cell matching none shows '?', so a blank or wrong cell fails the string comparison.
    for (const elSSP<elVisual2d>& cell : row.cells) {
        char16_t shown = u'?';
        for (char16_t c : std::u16string(u"0123456789:.")) {
            const char16_t text[2] = {c, 0};
            if (HudFixture::holdsText(*cell, font, text)) shown = c;
        }
        out += shown;
    }
    return out;
}

TEST_F(HUDGoalTest, StarsEmptyOneAtATimeAsTheTimePassesItsThresholds) {
    current.levelIndex = 2;
    gaHUDItemTarget target(kWidth);
    target.reset();
    target.setVisible(true);
    const elUIFont* font = gaUIScale::getFont(2);
    EXPECT_TRUE(holdsText(*target.label.text, font, u"00:45.00"));
    // The label shows the next threshold to beat. Exactly 45 s loses nothing, but 45.01 s loses a
    // star and shows 60. Once 60 is passed the label hides, and a third lost star is counted while
    // only two stars empty on screen.
    const struct {
        float time;
        int32_t lost;
        const char16_t* text;
    } steps[] = {{45.0f, 0, u"00:45.00"},
                 {45.01f, 1, u"01:00.00"},
                 {60.5f, 2, nullptr},
                 {95.0f, 3, nullptr},
                 {200.0f, 3, nullptr}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.time);
        world.levelTime = step.time;
        const int32_t before = target.starsLost;
        target.update();
        EXPECT_EQ(target.starsLost, step.lost);
        // A change that leaves one or two stars lost is checked through star 0's one-second glitch
        // burst.
        if (step.lost != before && step.lost <= 2) {
            EXPECT_EQ(target.stars[0]->burstDuration, 1.0f) << "a lost star glitches";
        }
        EXPECT_EQ(target.label.isVisible(), step.text != nullptr);
        if (step.text) {
            EXPECT_TRUE(holdsText(*target.label.text, font, step.text));
        }
        for (int32_t i = 0; i < 3; ++i) {
            // Stars empty from index 0: with two or more lost, stars 0 and 1 hide their main
            // visual and star 2 stays full, while each jitter layer stays visible.
            const bool full = i >= std::min(step.lost, 2);
            EXPECT_EQ(target.stars[i]->getMainVisual()->visible != 0, full) << "star " << i;
            EXPECT_TRUE(target.stars[i]->getJitterLayer()->visible) << "star " << i;
        }
    }
    target.reset();
    EXPECT_EQ(target.starsLost, 0);
    EXPECT_TRUE(target.label.isVisible()) << "a restart brings the text back";
    EXPECT_TRUE(target.stars[0]->getMainVisual()->visible);
}

TEST_F(HUDGoalTest, ThresholdTextsByGoalKind) {
    // Level 2 shows minutes:seconds.hundredths, so 125.5 s is 02:05.50. The text is capped at
    // 99:59.99, and NaN and negatives read as zero. Level 3 shows a whole number and level 4 two
    // decimals.
    const struct {
        int32_t level;
        float threshold;
        const char16_t* text;
    } cases[] = {
        {2, 125.5f, u"02:05.50"}, {2, 59.25f, u"00:59.25"}, {2, 1e9f, u"99:59.99"},
        {2, kNotANumber, u"00:00.00"},   {2, -3.0f, u"00:00.00"},  {3, 2.0f, u"2"},
        {4, 12.5f, u"12.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.threshold);
        current.levelIndex = c.level;
        gaHUDItemTarget target(kWidth);
        target.thresholds[0] = c.threshold;
        target.reset();
        EXPECT_TRUE(holdsText(*target.label.text, gaUIScale::getFont(2), c.text));
        const float s = gaUIScale::get();
        // The label sits 64 scaled units left of the third star, and its shadow 2 unscaled units
        // to the right of the text, one draw order below it.
        EXPECT_EQ(target.label.text->position.x, mainPosition(*target.stars[2]).x - 64.0f * s);
        EXPECT_EQ(target.label.shadow->position.x, target.label.text->position.x + 2.0f);
        EXPECT_EQ(target.label.text->drawOrder, 11);
        EXPECT_EQ(target.label.shadow->drawOrder, 10);
    }
}

TEST_F(HUDGoalTest, ScriptedAndFreePlayLevels) {
    // In the scripted level 0, setVisible(true) still leaves the target, its third star and the
    // tracker's label hidden.
    current.levelIndex = 0;
    gaHUDItemTarget scriptedTarget(kWidth);
    gaHUDItemTotalValueTracker scriptedTracker(gaProgression::kTypeScripted, kWidth);
    scriptedTarget.setVisible(true);
    scriptedTracker.setVisible(true);
    EXPECT_FALSE(scriptedTarget.isVisible());
    EXPECT_FALSE(scriptedTarget.stars[2]->getMainVisual()->visible);
    EXPECT_FALSE(scriptedTracker.label->isVisible());

    // Without a record every threshold is 0 and nothing is tracked: two stars go at once.
    current.levelIndex = gaCurrentLevel::kFreePlay;
    gaHUDItemTarget target(kWidth);
    EXPECT_EQ(target.goalKind, gaProgression::kTypeNone);
    target.update();
    target.update();
    target.update();
    EXPECT_EQ(target.starsLost, 3);
    // A tracker of kind none builds neither a label nor an icon.
    gaHUDItemTotalValueTracker tracker(gaProgression::kTypeNone, kWidth);
    EXPECT_FALSE(tracker.label);
    EXPECT_FALSE(tracker.icon);
}

TEST_F(HUDGoalTest, TimerKeepsEachDigitInItsCell) {
    current.levelIndex = 2;
    gaHUDItemTimer timer(kWidth);
    timer.reset();
    EXPECT_EQ(rowText(timer.mainRow), u"00:00.00");
    // Cell 3's place is kept to show that digits are drawn into fixed cells rather than laid out
    // again by their width.
    const elVec2 cell3 = timer.mainRow.positions[3];
    // Time is truncated (59.999 shows 00:59.99), 754.5 s is 12 min 34.5 s, anything from 5999.99
    // up is capped at 99:59.99, and NaN shows zero.
    const struct {
        float time;
        const char16_t* text;
    } cases[] = {{12.34f, u"00:12.34"},   {59.999f, u"00:59.99"}, {754.5f, u"12:34.50"},
                 {5999.99f, u"99:59.99"}, {1e7f, u"99:59.99"},    {kNotANumber, u"00:00.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        world.levelTime = c.time;
        timer.update();
        EXPECT_EQ(rowText(timer.mainRow), c.text);
        EXPECT_EQ(rowText(timer.shadowRow), c.text);
        EXPECT_EQ(timer.mainRow.cells[3]->position, cell3) << "the cell does not move";
    }
    const float s = gaUIScale::get();
    // The rows start 64 scaled units right of the icon; the shadow row is offset 2 unscaled units
    // and drawn in opaque black.
    EXPECT_EQ(timer.mainRow.positions[0].x, mainPosition(*timer.icon).x + 64.0f * s);
    EXPECT_EQ(timer.shadowRow.positions[0].x, timer.mainRow.positions[0].x + 2.0f);
    EXPECT_EQ(timer.shadowRow.cells[0]->colour, elVec4(0, 0, 0, 1));
    EXPECT_EQ(timer.mainRow.cells[0]->drawOrder, 11);
}

TEST_F(HUDGoalTest, TrackerShowsTheGoalsTotalBesideItsIcon) {
    // The fuel goal rounds fuelUsed to a whole number (12.6 shows 13), and the damage goal shows
    // damage to two places (3.256 shows 3.26). Both values are set in every case, so the tracker
    // must choose by its kind.
    const struct {
        int32_t kind;
        const char* iconSet;
        float fuelUsed, damage;
        const char16_t* text;
    } cases[] = {{gaProgression::kTypeFuel, "be/hud/fuelgoal", 12.6f, 3.0f, u"13"},
                 {gaProgression::kTypeDamage, "be/hud/heatdamageicon", 12.6f, 3.256f, u"3.26"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        gaHUDItemTotalValueTracker tracker(c.kind, kWidth);
        tracker.reset();
        EXPECT_STREQ(tracker.icon->getMainVisual()->textureSet.getString(), c.iconSet);
        ship.fuelUsed = c.fuelUsed;
        ship.damage = c.damage;
        tracker.update();
        EXPECT_TRUE(holdsText(*tracker.label->text, gaUIScale::getFont(2), c.text));
        const float s = gaUIScale::get();
        EXPECT_EQ(tracker.label->text->position.x, mainPosition(*tracker.icon).x + 64.0f * s);
    }
}

TEST_F(HUDGoalTest, SunRingFollowsTheAimedSunAndGrowsWithIt) {
    gaHUDItemSunTarget ring;
    ring.setVisible(true);
    ring.update();
    EXPECT_FALSE(ring.selector->innerRing->layers[0]->visible) << "no target";
    Sun sun;
    sun.position = elVec3(20, 10, 0);
    ship.targetSun = &sun;
    ring.update();
    const elVec2 at = screenOf(sun.position);
    EXPECT_TRUE(ring.selector->innerRing->layers[0]->visible);
    EXPECT_FLOAT_EQ(ring.selector->innerRing->getPosition().x, at.x);
    EXPECT_FLOAT_EQ(ring.selector->innerRing->getPosition().y, at.y);
    const float far = ring.selector->innerRing->scale.x;
    // The ring's scale is the sun's on-screen radius, the screen distance from centre to edge,
    // divided by 400 scaled units.
    EXPECT_NEAR(far, (screenOf(elVec3(25, 10, 0)).x - at.x) / (400.0f * gaUIScale::get()), 1e-4f);
    // Row 3 of the camera's transform is taken as its position: at z 50 the ring must grow by more
    // than half, and at z -50 the sun is behind the camera and the ring hides.
    view().camera->transform.rows[3] = elVec3(0, 0, 50);
    ring.update();
    EXPECT_GT(ring.selector->innerRing->scale.x, 1.5f * far) << "closer, larger";
    view().camera->transform.rows[3] = elVec3(0, 0, -50);
    ring.update();
    EXPECT_FALSE(ring.selector->innerRing->layers[0]->visible) << "behind the camera";
    ship.targetSun = nullptr;
    ring.update();
    EXPECT_FALSE(ring.selector->innerRing->layers[0]->visible);
}

TEST_F(HUDGoalTest, FixedItemsFollowTheGoalKind) {
    const struct {
        int32_t level;
        int32_t fourth;
        int32_t trackerKind;
    } cases[] = {{2, 5, -1}, {3, 6, 1}, {4, 6, 2}, {0, 6, 4}, {gaCurrentLevel::kFreePlay, 6, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        current.levelIndex = c.level;
        gaLevelHUD hud;
        ASSERT_EQ(hud.fixedItems.size(), 5u);
        // Four slots keep their type in every level, and the fourth differs between level 2 and
        // the rest. When the fourth is a tracker, its kind depends on the level; types and kinds
        // are compared only as numbers.
        const int32_t types[5] = {2, 0, 3, c.fourth, 13};
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(hud.fixedItems[i]->getType(), types[i]) << i;
            EXPECT_FALSE(hud.fixedItems[i]->isVisible()) << i;
        }
        if (c.trackerKind >= 0) {
            EXPECT_EQ(static_cast<gaHUDItemTotalValueTracker&>(*hud.fixedItems[3]).goalKind,
                      c.trackerKind);
        }
        // setVisible shows the first item everywhere, and the target and fourth item only outside
        // the scripted level 0.
        hud.setVisible(true);
        const bool scripted = c.level == 0;
        EXPECT_EQ(hud.fixedItems[2]->isVisible(), !scripted) << "the target";
        EXPECT_EQ(hud.fixedItems[3]->isVisible(), !scripted);
        EXPECT_TRUE(hud.fixedItems[0]->isVisible());
    }
    // Checked after the loop, when the last HUD has gone out of scope.
    EXPECT_TRUE(view().visuals.empty()) << "every item takes its sprites out of the view";
}

// Every corner item placed from the 2048 x 1536 layout at the screen's scale, after a change of
// display mode as at construction.
TEST_F(HUDGoalTest, LayoutScalesFromTheReferenceScreen) {
    current.levelIndex = 2;
    gaHUDItemFuel fuel(kWidth);
    gaHUDItemShieldBar shield(kWidth);
    gaHUDItemTarget target(kWidth);
    gaHUDItemTimer timer(kWidth);
    fuel.reset();
    // The fuel is set once before the loop, and every relayout must keep showing 50.
    ship.fuel = 0.5f;
    fuel.update();
    // The scale is the smaller of width/2048 and height/1536. For example, 1920 x 1080 gives
    // 1080/1536 = 0.703125, and 768 x 1024 gives 768/2048 = 0.375.
    const struct {
        float w, h, s;
    } sizes[] = {{2048, 1536, 1.0f},
                 {1920, 1080, 0.703125f},
                 {1024, 768, 0.5f},
                 {1280, 720, 0.46875f},
                 {768, 1024, 0.375f}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        resize(size.w, size.h);
        ASSERT_FLOAT_EQ(gaUIScale::get(), size.s);
        for (gaHUDItem* item : std::initializer_list<gaHUDItem*>{&fuel, &shield, &target, &timer})
            item->layout();
        // r and b are the last pixel column and row; items sit 128 scaled units in from their
        // corner, and the stars step 64 scaled units left from the width r + 1.
        const float s = size.s, r = size.w - 1, b = size.h - 1;
        EXPECT_TRUE(near(fuel.icon->getPosition(), elVec2(128 * s, b - 128 * s)));
        EXPECT_TRUE(near(fuel.fill->getPosition(), elVec2(128 * s, b - 128 * s)));
        EXPECT_TRUE(near(shield.icon->getPosition(), elVec2(r - 128 * s, b - 128 * s)));
        EXPECT_EQ(shield.fillBase->scale, elVec2(-1, 1)) << "the shield's dial is mirrored";
        EXPECT_TRUE(holdsText(*fuel.valueSprite, gaUIScale::getFont(6), u"50"));
        // The percentage sits a third of 128 scaled units below the icon's centre.
        EXPECT_NEAR(fuel.valueSprite->position.y - fuel.icon->getPosition().y, 128 * s / 3, 1e-3f);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(
                near(mainPosition(*target.stars[i]), elVec2(r + 1 - 128 * s - 64 * s * i, 128 * s)))
                << "star " << i;
        }
        EXPECT_TRUE(near(timer.icon->getPosition(), elVec2(128 * s, 128 * s)));
        EXPECT_EQ(rowText(timer.mainRow), u"00:01.00") << "the time is shown again";
    }
}

}  // namespace
