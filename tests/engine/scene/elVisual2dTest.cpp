/*
 * Checks how a 2d visual turns a frame index on a columns-by-rows grid into its uv rectangle, over
 * the whole texture or over a rectangle set first, and how it releases a chain of glyph children.
 * setFrameGrid comes before setFrame, and setFrame only recomputes the rectangle when the frame
 * changes or the call forces it.
 */
#include <gtest/gtest.h>

#include "engine/scene/elVisual2d.h"

namespace {

void expectRect(const elVisual2d& v, float u0, float v0, float u1, float v1) {
    EXPECT_FLOAT_EQ(v.uvMin.x, u0);
    EXPECT_FLOAT_EQ(v.uvMin.y, v0);
    EXPECT_FLOAT_EQ(v.uvMax.x, u1);
    EXPECT_FLOAT_EQ(v.uvMax.y, v1);
}

}  // namespace

TEST(elVisual2d, FramesOfTheGridOnTheWholeTextureOrItsRectangle) {
    struct Case {
        const char* what;
        bool rectangle;
        int32_t frame;
        float u0, v0, u1, v1;
    };
    // Frame 5 on a 4 x 2 grid is column 5 % 4 = 1 and row 5 / 4 = 1, with cells 0.25 by 0.5,
    // giving (0.25, 0.5)-(0.5, 1). Inside (0.5, 0)-(1, 0.5) the same cell is halved and offset to
    // (0.625, 0.25)-(0.75, 0.5).
    const Case cases[] = {
        {"4 x 2 grid, frame 5", false, 5, 0.25f, 0.5f, 0.5f, 1.0f},
        {"the same in (0.5, 0)-(1, 0.5)", true, 5, 0.625f, 0.25f, 0.75f, 0.5f},
        {"frame -1 whatever the rectangle", true, -1, 0.0f, 0.0f, 1.0f, 1.0f},
        {"frame 0", false, 0, 0.0f, 0.0f, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        elSSP<elVisual2d> visual(new elVisual2d());
        if (c.rectangle) visual->setTextureRect(elVec2(0.5f, 0.0f), elVec2(1.0f, 0.5f));
        visual->setFrameGrid(4, 2);
        visual->setFrame(c.frame, true);
        SCOPED_TRACE(c.what);
        expectRect(*visual, c.u0, c.v0, c.u1, c.v1);
        EXPECT_EQ(visual->frameSize.x, visual->cellWidth);
    }
}

TEST(elVisual2d, TheSameFrameChangesNothingUnlessForced) {
    elSSP<elVisual2d> visual(new elVisual2d());
    visual->setFrameGrid(2, 2);
    visual->setFrame(3, false);
    expectRect(*visual, 0.5f, 0.5f, 1.0f, 1.0f);
    visual->setUVMin(0.1f, 0.1f);
    // Frame 3 is already current, so this unforced call keeps the uvMin set by hand, and the
    // forced call below rewrites it.
    visual->setFrame(3, false);
    EXPECT_FLOAT_EQ(visual->uvMin.x, 0.1f);
    visual->setFrame(3, true);
    EXPECT_FLOAT_EQ(visual->uvMin.x, 0.5f);
}

TEST(elVisual2d, AGridWithoutColumnsOrRowsCountsAsOne) {
    elSSP<elVisual2d> visual(new elVisual2d());
    visual->setFrameGrid(0, 0);
    EXPECT_EQ(visual->columns, 1u);
    EXPECT_EQ(visual->rows, 1u);
    visual->setFrame(2, false);  // no division by zero
    // With one column, frame 2 is row 2, so v runs from 2 to 3, past the texture, instead of
    // wrapping.
    expectRect(*visual, 0.0f, 2.0f, 1.0f, 3.0f);
    elVec2 lo, hi;
    const float whole[4] = {-1, -1, -1, -1};
    // The static frameRect also accepts 0 in its second argument and still returns a finite
    // corner.
    elVisual2d::frameRect(3, 0, 0.5f, 0.5f, whole, lo, hi);
    EXPECT_EQ(lo.x, 0.0f);
}

TEST(elVisual2d, FrameAnimationShowsItsFirstFrameAtOnce) {
    elSSP<elVisual2d> visual(new elVisual2d());
    visual->setFrameGrid(4, 4);
    visual->setFrameAnimation(2, 5, 0.1f);
    // Frame 2 of the 4 x 4 grid is column 2, row 0: u from 0.5 to 0.75 and v from 0 to 0.25.
    EXPECT_EQ(visual->currentFrame, 2);
    EXPECT_EQ(visual->animFirstFrame, 2);
    EXPECT_EQ(visual->animLastFrame, 5);
    EXPECT_FLOAT_EQ(visual->animFrameTime, 0.1f);
    expectRect(*visual, 0.5f, 0.0f, 0.75f, 0.25f);
}

TEST(elVisual2d, ALongTextIsTakenDownOneGlyphAtATime) {
    // Enough glyphs that destructors chained through the list would run off the stack.
    constexpr int kGlyphs = 200000;
    elSSP<elVisual2d> visual(
        new elVisual2d(elTextureResource("fonts/main"), elTextureResource("glyphs")));
    elSSP<elVisual2d::child> head(new elVisual2d::child());
    elVisual2d::child* tail = head.get();
    for (int i = 1; i < kGlyphs; ++i) {
        tail->next = new elVisual2d::child();
        tail = tail->next.get();
    }
    visual->setChildren(head.get());
    // The two references are the test's head pointer and the visual's children.
    EXPECT_EQ(head->refCount, 2);
    head.release();
    // After head.release the visual holds the last reference, so clearing its children here is
    // what frees all 200000 glyphs.
    visual->setChildren(nullptr);
    EXPECT_FALSE(visual->children);
    visual.release();
}
