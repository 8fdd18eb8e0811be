/*
 * Tests for the fuel and shield bars of the level HUD, run on the HudLevelFixture. Each test sets
 * the fixture's ship value, then calls reset() and update() on a bar. It then checks the bar's
 * percentage text, the fan of vertices its dial draws, and the flash and shake timers that a drop
 * or a low-shield warning starts. Fifteen updates are taken as half a second, so each update
 * stands for 1/30 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/elUIFont.h"
#include "game/presentation/gaHUDBar.h"
#include "game/presentation/gaUIScale.h"
#include "tests/game/presentation/hudLevelFixture.h"

namespace {

using HUDBarTest = HudLevelFixture;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The fan a dial filled to the fraction draws.
std::vector<float> dialOf(float fraction, float mirror) {
    // A separate dial built from the same texture and draw order, mirrored by its x scale and then
    // filled, gives the expected fan; each vertex adds x, y and u, so position and texture
    // coordinate are compared together.
    gaUILayeredItem dial("BE/HUD/FillBar", "FillBar", true, 10);
    dial.setScale(mirror, 1.0f);
    dial.setGaugeFill(fraction);
    std::vector<float> out;
    for (const elVisual2dVertex& v : dial.base->vertices) out.insert(out.end(), {v.x, v.y, v.u});
    return out;
}
// The same x, y, u triples read from a real bar's fill, for comparison with the reference dial
// above.
std::vector<float> dialOf(const gaHUDBar& bar) {
    std::vector<float> out;
    for (const elVisual2dVertex& v : bar.fill->base->vertices)
        out.insert(out.end(), {v.x, v.y, v.u});
    return out;
}

TEST_F(HUDBarTest, ValuesBecomeDialAndTruncatedPercentage) {
    current.levelIndex = 2;
    const elUIFont* font = gaUIScale::getFont(6);
    // Fuel runs 0 to 1 and shield 0 to 100, so 99.5 shield fills 0.995 of the dial; the text
    // truncates (0.999 shows 99), and negatives and NaN show 0 while overflow shows 100.
    const struct {
        bool shield;
        float value;
        float fraction;
        const char16_t* text;
    } cases[] = {
        {false, 0.5f, 0.5f, u"50"},   {false, 0.999f, 0.999f, u"99"}, {false, -0.2f, 0.0f, u"0"},
        {false, kNaN, 0.0f, u"0"},    {false, 1e30f, 1.0f, u"100"},   {true, 200.0f, 1.0f, u"100"},
        {true, 99.5f, 0.995f, u"99"}, {true, -10.0f, 0.0f, u"0"},     {true, kNaN, 0.0f, u"0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shield ? "shield " : "fuel ") << c.value);
        gaHUDItemFuel fuel(kWidth);
        gaHUDItemShieldBar shieldBar(kWidth);
        // Both bars are built in every case, but only the chosen one is reset and updated; the
        // shield's dial is compared with a reference mirrored by an x scale of -1.
        gaHUDBar& bar = c.shield ? static_cast<gaHUDBar&>(shieldBar) : fuel;
        (c.shield ? ship.shield : ship.fuel) = c.value;
        bar.reset();
        bar.update();
        EXPECT_TRUE(holdsText(*bar.valueSprite, font, c.text));
        EXPECT_EQ(dialOf(bar), dialOf(c.fraction, c.shield ? -1.0f : 1.0f));
        EXPECT_EQ(bar.valueSprite->drawOrder, 11);
        EXPECT_FALSE(bar.hitTest(bar.icon->getPosition()));
        // NaN cases take two more updates and the others one, so a repeated NaN read must still
        // count as no drop.
        const int32_t steps = std::isnan(c.value) ? 2 : 1;
        for (int32_t i = 0; i < steps; ++i) bar.update();
        EXPECT_FLOAT_EQ(bar.flashTimer, 0.0f) << "no drop, no flash";
    }
}

TEST_F(HUDBarTest, ADropFlashesRedForOneSecondAndARiseDoesNot) {
    current.levelIndex = 2;
    gaHUDItemFuel bar(kWidth);
    bar.reset();
    ship.fuel = 0.8f;
    bar.update();
    ship.fuel = 0.9f;
    bar.update();
    EXPECT_EQ(bar.flashTimer, 0.0f) << "a rise";
    ship.fuel = 0.7f;
    bar.update();
    EXPECT_GT(bar.flashTimer, 0.9f);
    // Fourteen more steps make half a second, and the fill's first vertex is still red, the
    // 0xFF0000FF that packColour gives for (1, 0, 0, 1).
    for (int i = 0; i < 14; ++i) bar.update();
    EXPECT_EQ(bar.fill->base->vertices.front().colour, 0xFF0000FFu) << "red at half a second";
    ship.fuel = 0.6f;
    const float before = bar.flashTimer;
    bar.update();
    EXPECT_LT(bar.flashTimer, before) << "a drop during a flash does not restart it";
    // The flash has now run 1 + 14 + 1 + 20 = 36 steps, 1.2 s, past its one second.
    for (int i = 0; i < 20; ++i) bar.update();
    EXPECT_EQ(bar.flashTimer, 0.0f);
    EXPECT_EQ(bar.fill->base->vertices.front().colour, 0xFFFFFFFFu) << "white again";
}

TEST_F(HUDBarTest, WarningKeepsFlashingAndShakesUntilItEnds) {
    current.levelIndex = 2;
    gaHUDItemShieldBar bar(kWidth);
    bar.reset();
    ship.shieldLow = true;
    for (int i = 0; i < 15; ++i) bar.update();
    EXPECT_FLOAT_EQ(bar.steadyGlitch, 1.0f) << "full shake after half a second";
    EXPECT_FLOAT_EQ(bar.icon->steadyGlitch, 1.0f);
    // A flash ends on a step and the next one starts on the step after.
    float previous = 1.0f;
    // While the warning holds, no two steps in a row may both read a zero timer.
    for (int i = 0; i < 60; ++i) {
        bar.update();
        ASSERT_TRUE(bar.flashTimer > 0.0f || previous > 0.0f) << "a pause at step " << i;
        previous = bar.flashTimer;
    }
    ship.shieldLow = false;
    // The shake falls to zero within 15 steps, and the flash already running is allowed to finish
    // within 30 more.
    for (int i = 0; i < 15; ++i) bar.update();
    EXPECT_NEAR(bar.steadyGlitch, 0.0f, 1e-6f);
    for (int i = 0; i < 30; ++i) bar.update();
    EXPECT_EQ(bar.flashTimer, 0.0f) << "the running flash finishes";
}

TEST_F(HUDBarTest, TutorialMissionShowsInfinityBelowEachIcon) {
    current.levelIndex = 0;
    gaHUDItemFuel fuel(kWidth);
    gaHUDItemShieldBar shield(kWidth);
    const float s = gaUIScale::get();
    for (gaHUDBar* bar : {static_cast<gaHUDBar*>(&fuel), static_cast<gaHUDBar*>(&shield)}) {
        bar->reset();
        bar->update();
        ASSERT_TRUE(bar->tutorialMission);
        EXPECT_STREQ(bar->valueSprite->texture.getString(), "infinityicon");
        EXPECT_FALSE(bar->valueSprite->children) << "no percentage";
        // The infinity sprite sits 5 scaled units left of the fuel icon or right of the shield
        // icon, and 64 scaled units below it.
        const float side = bar == &fuel ? -5.0f : 5.0f;
        const elVec2 p = bar->icon->getPosition();
        EXPECT_FLOAT_EQ(bar->valueSprite->position.x, p.x + side * s);
        EXPECT_FLOAT_EQ(bar->valueSprite->position.y, p.y + 64.0f * s);
    }
}

TEST_F(HUDBarTest, ChannelsPackWithNoNumberOrOverflowMadeSafe) {
    // Channels pack one byte each from the high byte down; 0.5 becomes 0x7F because 127.5 is
    // truncated. NaN and negatives give 0, and anything above 1, even 1e30, gives 0xFF.
    EXPECT_EQ(packColour(1, 0.5f, 0.5f, 1), 0xFF7F7FFFu);
    EXPECT_EQ(packColour(1, 0, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(packColour(kNaN, 2.0f, -1.0f, 1e30f), 0x00FF00FFu);
}

}  // namespace
