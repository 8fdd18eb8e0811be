/*
 * Checks the layered UI item and the scroll bar built on it, on a 1024 x 768 screen where the UI
 * scale is 0.5. Each test builds its items directly, drives them through setters and repeated
 * update() calls, and reads back the sprites' draw order, UVs, scale, position, colour and
 * vertices. SetUp fixes the step time, so a count of updates maps to an exact elapsed time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "game/core/gaGame.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScrollBar.h"
#include "tests/game/presentation/uiScreenFixture.h"

namespace {

// One update per step; 30 steps make a second, so with 15 per second the highlight blend is full
// after 2 steps.
constexpr float kStep = 1.0f / 30.0f;

// A 1024 x 768 UI screen: UI scale 0.5.
struct LayeredItemTest : UIScreenFixture {
    void SetUp() override {
        UIScreenFixture::SetUp();
        // At this size the UI scale is 0.5, which the scale and position expectations below build
        // on.
        setScreen(1024, 768);
        gaGame::stepTime = kStep;
    }
    // Calls update() n times, one fixed step each.
    static void steps(gaUILayeredItem& item, int n) {
        for (int i = 0; i < n; ++i) item.update();
    }
};

TEST_F(LayeredItemTest, OneSpriteItemShowsThreeFramesOfTheStripAroundItsDepth) {
    gaUILayeredItem item("Common/YesIcon", "YesIcon", true, 10);
    struct Expect {
        elVisual2d* sprite;
        int32_t depth;
        float u0;
    };
    // With true, the one texture gives three sprites, each showing its own quarter of a four-frame
    // strip: the base at the given depth, jitter one below, flicker one above.
    const Expect expected[] = {
        {item.base.get(), 10, 0.0f}, {item.jitter.get(), 9, 0.25f}, {item.flicker.get(), 11, 0.5f}};
    for (const Expect& e : expected) {
        ASSERT_NE(e.sprite, nullptr);
        EXPECT_EQ(e.sprite->drawOrder, e.depth);
        EXPECT_EQ(e.sprite->anchor, 4);
        EXPECT_FLOAT_EQ(e.sprite->uvMin.x, e.u0);
        EXPECT_FLOAT_EQ(e.sprite->uvMax.x, e.u0 + 0.25f);
        // A quarter-wide frame at UI scale 0.5 gives an x scale of 0.25 * 0.5 = 0.125; the
        // full-height y scale is 0.5.
        EXPECT_FLOAT_EQ(e.sprite->scale.x, 0.125f);
        EXPECT_FLOAT_EQ(e.sprite->scale.y, 0.5f);
        EXPECT_STREQ(e.sprite->texture.getString(), "yesicon");
    }
    EXPECT_EQ(item.frameCount, 4);
    EXPECT_FLOAT_EQ(item.halfSize.x, 64.0f);
    EXPECT_EQ(item.getMainVisual().get(), item.base.get());

    // Layers sit at their offset times the scale; the first one is the main sprite.
    gaUILayeredItem layered(false);
    layered.addLayer("Common/RingButton", "InnerRing", 14, 100.0f, -40.0f);
    layered.setPosition(300.0f, 200.0f);
    EXPECT_EQ(layered.getMainVisual().get(), layered.layers[0].get());
    // The offset (100, -40) times 0.5 is (50, -20), added to (300, 200).
    EXPECT_FLOAT_EQ(layered.getPosition().x, 350.0f);
    EXPECT_FLOAT_EQ(layered.getPosition().y, 180.0f);
    layered.setScale(2.0f, 3.0f);
    // setScale multiplies by the UI scale, so 2 and 3 become 1.0 and 1.5.
    EXPECT_FLOAT_EQ(layered.layers[0]->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(layered.layers[0]->scale.y, 1.5f);
}

TEST_F(LayeredItemTest, PressSquashesToItsMinimumHalfwayAndRestartsOnASecondPress) {
    gaUILayeredItem item("Common/YesIcon", "YesIcon", false, 10);
    // The squash as a fraction of the unpressed y scale of 0.5.
    auto factor = [&] { return item.base->scale.y / 0.5f; };
    gaGame::stepTime = 0.05f;
    // A press of 0.3 s reaching 0.85 at its midpoint; at 0.05 s a step, the midpoint is step 3 and
    // the end is step 6.
    item.press(0.3f, 0.85f);
    steps(item, 2);
    EXPECT_GT(factor(), 0.85f);
    steps(item, 1);  // 0.15 s
    EXPECT_NEAR(factor(), 0.85f, 1e-5f);
    steps(item, 3);  // 0.3 s
    EXPECT_NEAR(factor(), 1.0f, 1e-5f);
    // One step past the end clears the timer.
    steps(item, 1);
    EXPECT_EQ(item.pressTimer, 0.0f);

    item.press(0.3f, 0.85f);
    steps(item, 3);
    const float midway = factor();
    item.press(0.3f, 0.85f);
    steps(item, 1);
    EXPECT_GT(factor(), midway) << "a new press starts again near full size";
    // Without a press and without breathing the scale stays as it is.
    item.base->setScale(7.0f, 7.0f);
    steps(item, 20);
    item.base->setScale(7.0f, 7.0f);
    steps(item, 1);
    EXPECT_EQ(item.base->scale.x, 7.0f);
}

TEST_F(LayeredItemTest, BreathingSwingsBetweenTheHoverScaleAndHalfwayWhileHighlighted) {
    gaUILayeredItem item(false);
    item.addLayer("FE/MainMenu", "Play", 10, 0.0f, 0.0f);
    item.breathing = true;
    item.hoverScale = 1.1f;
    item.setHighlighted(true);
    auto factor = [&] { return item.layers[0]->scale.x / 0.5f; };
    float low = 2.0f, high = 0.0f;
    // The blend is full after 2 steps (15 per second); a whole period is 2 pi / 5 s.
    steps(item, 2);
    for (int i = 0; i < 40; ++i) {
        steps(item, 1);
        low = std::min(low, factor());
        high = std::max(high, factor());
    }
    // The swing peaks at the hover scale, 1.1, and bottoms out halfway back to 1.0, at 1.05; 40
    // steps of 1/30 s cover more than one 2 pi / 5 s period, about 37.7 steps.
    EXPECT_NEAR(high, 1.1f, 2e-3f);
    EXPECT_NEAR(low, 1.05f, 2e-3f);
    item.setHighlighted(false);
    steps(item, 3);
    EXPECT_FLOAT_EQ(factor(), 1.0f);

    // Turning the highlight on again restarts the breathing phase.
    item.breathingPhase = 2.0f;
    item.setHighlighted(true);
    EXPECT_EQ(item.breathingPhase, 0.0f);
    // While already highlighted, setting the highlight again leaves the phase alone; only the
    // off-to-on change resets it.
    item.breathingPhase = 2.0f;
    item.setHighlighted(true);
    EXPECT_EQ(item.breathingPhase, 2.0f);
}

TEST_F(LayeredItemTest, GlitchBurstsRunOnceAndNeedAJitterSprite) {
    gaUILayeredItem item("Common/YesIcon", "YesIcon", true, 10);
    item.setPosition(800.0f, 400.0f);
    item.startGlitch(0.2f);
    // The second start comes while the first burst is running, so it is ignored.
    item.startGlitch(5.0f);
    EXPECT_EQ(item.burstDuration, 0.2f) << "a second start during a burst is ignored";
    // Three steps are 0.1 s into the 0.2 s burst: the jitter sprite moves sideways and never
    // upward, and the flicker alpha stays within 0.5 to 1.
    steps(item, 3);
    EXPECT_NE(item.jitter->position.x, 800.0f) << "the jitter sprite shakes";
    EXPECT_GE(item.jitter->position.y, 400.0f);
    EXPECT_GE(item.flicker->colour.w, 0.5f);
    EXPECT_LE(item.flicker->colour.w, 1.0f);
    // Three more steps reach 0.2 s, so the burst ends and a new one can start.
    steps(item, 3);
    EXPECT_EQ(item.burstDuration, 0.0f) << "the burst is over";
    item.startGlitch(0.5f);
    EXPECT_EQ(item.burstDuration, 0.5f);

    item.resetJitter();
    EXPECT_EQ(item.jitter->position.x, 800.0f);

    // Built with false, so no burst ever starts.
    gaUILayeredItem calm("Common/YesIcon", "YesIcon", false, 10);
    calm.startGlitch(0.5f);
    EXPECT_EQ(calm.burstDuration, 0.0f);

    // Built with true but given only a layer: it has a flicker sprite and no jitter sprite, so the
    // burst timer never runs down.
    gaUILayeredItem noJitter(true);
    noJitter.addLayer("FE/MainMenu", "Play", 10, 0.0f, 0.0f);
    noJitter.setFlickerLayer();
    noJitter.startGlitch(0.1f);
    noJitter.layers[0]->colour.w = 1.0f;
    steps(noJitter, 10);
    EXPECT_EQ(noJitter.burstDuration, 0.1f) << "without a jitter sprite a burst never ends";
    EXPECT_EQ(noJitter.layers[0]->colour.w, 1.0f) << "and nothing flickers";
}

TEST_F(LayeredItemTest, HitTestIsStrictAndScrollBarsAcceptTwentyPixelsMore) {
    gaUILayeredItem item("Common/YesIcon", "YesIcon", false, 10);
    item.setPosition(500.0f, 300.0f);
    // With the centre at (500, 300) and half size (50, 20), a hit needs |dx| < 50 and |dy| < 20,
    // strictly.
    item.halfSize = elVec2(50.0f, 20.0f);
    EXPECT_FALSE(item.hitTest(500.0f, 300.0f)) << "no id, never hit";
    item.id = 3;
    struct Case {
        float x, y;
        bool hit;
    };
    const Case cases[] = {{500, 300, true},       {450, 300, false}, {450.5f, 300, true},
                          {549.9f, 319.9f, true}, {550, 300, false}, {500, 280, false},
                          {500, 320, false}};
    for (const Case& c : cases) EXPECT_EQ(item.hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    // The offset moves the hit centre to (600, 300).
    item.hitOffset = elVec2(100.0f, 0.0f);
    EXPECT_FALSE(item.hitTest(500.0f, 300.0f));
    EXPECT_TRUE(item.hitTest(600.0f, 300.0f));
    item.setShown(false);
    EXPECT_FALSE(item.hitTest(600.0f, 300.0f));
    EXPECT_EQ(item.base->visible, 0);

    // A horizontal slider of half travel (200, 0) at scale 0.5: hit half size (240, 65).
    gaUIScrollBar slider(true, 200.0f, 0.0f);
    EXPECT_FLOAT_EQ(slider.halfSize.x, 240.0f);
    EXPECT_FLOAT_EQ(slider.halfSize.y, 65.0f);
    slider.id = 7;
    slider.setPosition(500.0f, 300.0f);
    // The 20 extra pixels on each side put the limits at 500 + 240 + 20 = 760 and 300 + 65 + 20 =
    // 385, both excluded.
    EXPECT_TRUE(slider.hitTest(759.0f, 384.0f));
    EXPECT_FALSE(slider.hitTest(760.0f, 300.0f));
    EXPECT_FALSE(slider.hitTest(500.0f, 385.0f));
}

TEST_F(LayeredItemTest, GaugeFillFansFromTheBottomRightCorner) {
    gaUILayeredItem dial("BE/HUD/Fuel", "Fuel", false, 10);
    const float r = 64.0f;
    struct Point {
        float x, y, u, v;
    };
    // Compares the jitter sprite's triangle-fan vertices, in order, with the wanted positions and
    // UVs.
    auto check = [&](const std::vector<Point>& want) {
        const auto& got = dial.jitter->vertices;
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got[i].x, want[i].x, 1e-3f);
            EXPECT_NEAR(got[i].y, want[i].y, 1e-3f);
            EXPECT_NEAR(got[i].u, want[i].u, 1e-5f);
            EXPECT_NEAR(got[i].v, want[i].v, 1e-5f);
        }
        EXPECT_EQ(dial.jitter->primitiveMode, elVisual2d::kFan);
    };
    const float q = 0.25f;  // the jitter sprite's frame
    const float d = std::numbers::pi_v<float> / 180.0f;
    dial.setGaugeFill(0.0f);
    // An empty gauge fans from the centre to the bottom-right corner (r, r), then to the right
    // edge at the angle given here. tan(-115 deg) = tan(65 deg), about 2.145, so y is about 29.8.
    const float t0 = std::tan(-115.0f * d);
    check({{0, 0, q + 0.125f, 0.5f},
           {r, r, q + 0.25f, 1.0f},
           {r, r / t0, q + 0.25f, 0.5f + 0.5f / t0}});
    dial.setGaugeFill(1.0f);
    // At full, the fan runs up the whole right edge and along the top to x = -64 * tan(21 deg),
    // about -24.6, with u = 0.375 - 0.048, about 0.327.
    const float t1 = std::tan(21.0f * d);
    check({{0, 0, q + 0.125f, 0.5f},
           {r, r, q + 0.25f, 1.0f},
           {r, 0, q + 0.25f, 0.5f},
           {r, -r, q + 0.25f, 0.0f},
           {0, -r, q + 0.125f, 0.0f},
           {-r * t1, -r, q + 0.125f - 0.125f * t1, 0.0f}});
    // Mirrored: x turns over, the texture does not.
    dial.scale.x = -1.0f;
    dial.setGaugeFill(1.0f);
    check({{0, 0, q + 0.125f, 0.5f},
           {-r, r, q + 0.25f, 1.0f},
           {-r, 0, q + 0.25f, 0.5f},
           {-r, -r, q + 0.25f, 0.0f},
           {0, -r, q + 0.125f, 0.0f},
           {r * t1, -r, q + 0.125f - 0.125f * t1, 0.0f}});
}

TEST_F(LayeredItemTest, RotationTurnsSpritesAndTheLayersOwnVertices) {
    gaUILayeredItem item(false);
    item.setRotation(1.0f);  // no sprite: nothing
    item.addLayer("BE/HUD/Fuel", "Fuel", 10, 0.0f, 0.0f);
    item.layers[0]->vertices.push_back({10.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f});
    // A quarter turn takes the layer's vertex (10, 0) to (0, 10).
    item.setRotation(std::numbers::pi_v<float> / 2.0f);
    EXPECT_FLOAT_EQ(item.layers[0]->angle, std::numbers::pi_v<float> / 2.0f);
    EXPECT_NEAR(item.layers[0]->vertices[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(item.layers[0]->vertices[0].y, 10.0f, 1e-5f);
    // The same angle again leaves the vertices alone; a second turn would have taken the vertex to
    // (-10, 0).
    item.setRotation(std::numbers::pi_v<float> / 2.0f);
    EXPECT_NEAR(item.layers[0]->vertices[0].y, 10.0f, 1e-5f) << "no change, no turn";
}

TEST_F(LayeredItemTest, ScrollBarValueFollowsTheThumbWithinItsTravel) {
    // A vertical bar: at y = 400 the thumb travels from 100 to 700, so a value of 0.25 puts it at
    // 100 + 0.25 * 600 = 250.
    gaUIScrollBar bar(false, 0.0f, 300.0f);
    bar.setPosition(900.0f, 400.0f);
    EXPECT_FLOAT_EQ(bar.getValue(), 0.0f);
    struct Case {
        float set, get;
    };
    // Values are clamped to 0..1.
    for (const Case& c : {Case{-0.5f, 0.0f}, Case{2.0f, 1.0f}, Case{0.25f, 0.25f}}) {
        bar.setValue(c.set);
        EXPECT_FLOAT_EQ(bar.getValue(), c.get) << c.set;
    }
    EXPECT_FLOAT_EQ(bar.thumb->getPosition().y, 250.0f);
    bar.setPosition(900.0f, 500.0f);
    EXPECT_FLOAT_EQ(bar.getValue(), 0.0f) << "moving the bar resets its value";
    // The thumb is held on the bar's axis (x = 900) and within its travel; at y = 500, 10 clamps
    // to the top, 200.
    bar.setThumbPosition(2000.0f, 10.0f);
    EXPECT_FLOAT_EQ(bar.thumb->getPosition().x, 900.0f);
    EXPECT_FLOAT_EQ(bar.thumb->getPosition().y, 200.0f);
    bar.setThumbPosition(0.0f, 2000.0f);
    EXPECT_FLOAT_EQ(bar.getValue(), 1.0f);

    // The track and the thumb go to and leave a viewport together.
    elViewport view(elInstance("ui"), 0, 16, 0, 0);
    bar.addToViewport(&view);
    // The track and the thumb add four visuals between them.
    EXPECT_EQ(view.visuals.size(), 4u);
    bar.setShown(false);
    // Hiding and highlighting the bar pass to its thumb, and the bar itself stays unhighlighted.
    EXPECT_EQ(bar.thumb->layers[0]->visible, 0);
    bar.setHighlighted(true);
    EXPECT_TRUE(bar.thumb->highlighted);
    EXPECT_FALSE(bar.highlighted);
    bar.removeFromViewport(&view);
    EXPECT_TRUE(view.visuals.empty());
    EXPECT_EQ(bar.jitter.get(), bar.layers[1].get());
    EXPECT_STREQ(bar.thumb->layers[0]->texture.getString(), "scroll_bar");
}

}  // namespace
