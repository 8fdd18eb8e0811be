/*
 * Checks gaMenuItem and gaMenuSelector using the menu fixture. It covers how an anchor kind places
 * an item's hit rectangle, and the timing of the press squash that update drives at
 * gaGame::stepTime. It also covers the selector's spinning rings, its fade-in, its two scanlines
 * and how it adds itself to a viewport and removes itself again.
 */
#include <gtest/gtest.h>

#include "engine/scene/elVisual2d.h"
#include "game/frontend/gaMenuItem.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/presentation/gaUILayeredItem.h"
#include "tests/game/frontend/menuFixture.h"

namespace {

using MenuItemTest = MenuFixture;

TEST_F(MenuItemTest, AnchorKindsPlaceTheStrictHitRectangle) {
    struct Case {
        int32_t anchor;
        float left, top;
    };
    // A 100 x 40 item at (500, 300).
    const Case cases[] = {{0, 500, 300}, {1, 450, 300}, {2, 400, 300}, {3, 500, 280},
                          {4, 450, 280}, {5, 400, 280}, {6, 500, 260}, {8, 400, 260}};
    // Each case builds a fresh item so no earlier anchor carries over. From the table, kind 1
    // moves left by half the width (500 - 50 = 450) and kind 2 by the whole width (400). Kind 3
    // moves top by half the height (280) and kind 6 by the whole height (260).
    for (const Case& c : cases) {
        gaMenuItem item(nullptr, 500.0f, 300.0f, 100.0f, 40.0f, 0.0f, 0.0f);
        item.anchorKind = c.anchor;
        item.computeBounds();
        SCOPED_TRACE(c.anchor);
        EXPECT_FLOAT_EQ(item.left, c.left);
        EXPECT_FLOAT_EQ(item.right, c.left + 100.0f);
        EXPECT_FLOAT_EQ(item.top, c.top);
        EXPECT_FLOAT_EQ(item.bottom, c.top + 40.0f);
        // The three probes show the hit test is strict: a point one unit inside passes, while one
        // on the left edge or on the bottom edge (top + 40) fails.
        EXPECT_TRUE(item.hitTest(c.left + 1.0f, c.top + 1.0f));
        EXPECT_FALSE(item.hitTest(c.left, c.top + 1.0f)) << "the edge is outside";
        EXPECT_FALSE(item.hitTest(c.left + 1.0f, c.top + 40.0f));
    }
    gaMenuItem odd(nullptr, 500.0f, 300.0f, 100.0f, 40.0f, 0.0f, 0.0f);
    odd.anchorKind = 9;
    // Moving x to 0 first proves computeBounds did nothing for kind 9, since any recompute from x
    // 0 would have moved left away from the constructor's 450.
    odd.x = 0.0f;
    odd.computeBounds();
    EXPECT_FLOAT_EQ(odd.left, 450.0f) << "an unknown kind keeps the rectangle";
}

TEST_F(MenuItemTest, PressSquashesQuicklyReturnsSlowlyAndRestarts) {
    auto* sprite = new elVisual2d();
    sprite->setScale(2.0f, 2.0f);
    gaMenuItem item(sprite, 100.0f, 100.0f, 10.0f, 10.0f, 5.0f, -5.0f);
    // The sprite sits at the item position plus the two trailing offsets: 100 + 5 and 100 - 5.
    EXPECT_FLOAT_EQ(sprite->position.x, 105.0f);
    EXPECT_FLOAT_EQ(sprite->position.y, 95.0f);
    // The pressed scale is 0.8 of the sprite's scale of 2.
    EXPECT_FLOAT_EQ(item.pressedScale.x, 1.6f);
    // At 0.025 s a step the squash reaches 1.6 in two updates but comes only halfway back in the
    // next two, so the return is slower than the squash.
    gaGame::stepTime = 0.025f;
    item.startPress();
    item.update();
    EXPECT_FLOAT_EQ(sprite->scale.x, 1.8f);  // halfway down
    item.update();
    EXPECT_FLOAT_EQ(sprite->scale.x, 1.6f);
    EXPECT_EQ(item.pressState, 2);
    item.update();
    item.update();
    EXPECT_FLOAT_EQ(sprite->scale.x, 1.8f);  // halfway back
    item.startPress();
    EXPECT_EQ(item.pressState, 1);
    item.update();
    // Had the restart squashed from the current 1.8, one step would have landed below 1.8; reading
    // 1.8 shows the squash began again from 2.
    EXPECT_FLOAT_EQ(sprite->scale.x, 1.8f) << "a restart squashes again from the normal size";
    for (int i = 0; i < 8; ++i) item.update();
    EXPECT_EQ(item.pressState, 0);
    EXPECT_FLOAT_EQ(sprite->scale.x, 2.0f);

    // With a null sprite only pressState advances. Seven updates cover the two squash steps and
    // the return phase traced above.
    gaMenuItem bare(nullptr, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f);
    bare.startPress();
    for (int i = 0; i < 7; ++i) bare.update();
    EXPECT_EQ(bare.pressState, 0) << "without a sprite the press still runs";
}

TEST_F(MenuItemTest, SelectorSpinsBothWaysAndFadesInWithinAnEighthOfASecond) {
    gaMenuSelector selector;
    EXPECT_FLOAT_EQ(selector.getInnerRing()->position.x, 1023.5f);
    selector.getInnerRing()->addLayer("Common/RingButton", "InnerRing", 14, 0.0f, 0.0f);
    selector.getOuterRing()->addLayer("Common/RingButton", "OuterRing", 10, 0.0f, 0.0f);
    selector.createScanlines(0.0f, 0.0f);
    ASSERT_TRUE(selector.scanlineB);
    // Scanline B is the mirrored one: anchor 7 and a negative y scale, against A's positive y
    // scale.
    EXPECT_EQ(selector.scanlineB->anchor, 7);
    EXPECT_LT(selector.scanlineB->scale.y, 0.0f);
    EXPECT_GT(selector.scanlineA->scale.y, 0.0f);
    selector.getInnerRing()->setAlpha(0.0f);
    // Starting from alpha 0 at 1/30 s a step, the inner ring is still below 1 after three updates
    // and reaches 1 on the fourth; scanline B fades in with it.
    gaGame::stepTime = 1.0f / 30.0f;
    selector.update();
    selector.update();
    selector.update();
    EXPECT_LT(selector.getInnerRing()->getMainVisual()->colour.w, 1.0f);
    selector.update();
    EXPECT_FLOAT_EQ(selector.getInnerRing()->getMainVisual()->colour.w, 1.0f);
    EXPECT_FLOAT_EQ(selector.scanlineB->colour.w, 1.0f);
    // After four steps each ring has turned 4/30 s × π/4 rad/s, the inner one forward and the
    // outer one backward.
    EXPECT_NEAR(selector.getInnerRing()->layers[0]->angle, 4.0f / 30.0f * 0.7853982f, 1e-6f);
    EXPECT_NEAR(selector.getOuterRing()->layers[0]->angle, -4.0f / 30.0f * 0.7853982f, 1e-6f);

    // The viewport gains four visuals, and removal leaves it empty again.
    selector.addToViewport(view.get());
    EXPECT_EQ(view->visuals.size(), 4u);
    selector.removeFromViewport(view.get());
    EXPECT_TRUE(view->visuals.empty());
}

}  // namespace
