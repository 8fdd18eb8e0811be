/*
 * Checks how the UI scale, the font choice and the text and button offsets follow the screen size
 * set by the fixture. In the table, the vec2 scale is twice the plain scale wherever
 * isHighRes(true) is false.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/elUIManager.h"
#include "game/presentation/gaUIScale.h"
#include "tests/game/presentation/uiScreenFixture.h"

namespace {

using UIScaleTest = UIScreenFixture;

TEST_F(UIScaleTest, ScalesFontsAndOffsetsFollowTheScreenSize) {
    struct Case {
        float w, h;
        float scale, larger, vec;
        bool highRes, highResIgnoringWidth;
        int32_t class1Font, class3Font;
        float class3OffsetY;
    };
    // Landscape screens here mostly take the smaller of w / 2048 and h / 1536; for 1920 x 1080
    // that is min(0.9375, 0.703125). getLarger takes the larger of the two.
    const Case cases[] = {
        {2048, 1536, 1.0f, 1.0f, 1.0f, true, true, 8, 8, 17},
        {1920, 1080, 0.703125f, 0.9375f, 0.703125f, true, true, 8, 8, 17},
        {1024, 768, 0.5f, 0.5f, 1.0f, false, false, 4, 4, -1},
        // Wide and low: the low-resolution font with the high-resolution font's offset.
        {1280, 720, 0.46875f, 0.625f, 0.9375f, true, false, 4, 4, 17},
        // Square and portrait screens scale by the width.
        {1024, 1024, 0.5f, 2.0f / 3.0f, 0.5f, true, true, 8, 8, 17},
        {768, 1024, 0.375f, 2.0f / 3.0f, 0.375f, true, true, 8, 8, 17},
        {1280, 1024, 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, true, true, 8, 8, 17},
        {1366, 768, 0.5f, 0.6669922f, 1.0f, true, false, 4, 4, 17},
        {800, 600, 0.390625f, 0.390625f, 0.78125f, false, false, 4, 4, -1},
    };
    for (const Case& c : cases) {
        setScreen(c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_FLOAT_EQ(gaUIScale::get(), c.scale);
        EXPECT_FLOAT_EQ(gaUIScale::getLarger(), c.larger);
        EXPECT_FLOAT_EQ(gaUIScale::getVec2().x, c.vec);
        EXPECT_FLOAT_EQ(gaUIScale::getVec2().y, c.vec);
        EXPECT_EQ(gaUIScale::isHighRes(false), c.highRes);
        EXPECT_EQ(gaUIScale::isHighRes(true), c.highResIgnoringWidth);
        EXPECT_EQ(gaUIScale::getFontIndex(1), c.class1Font);
        EXPECT_EQ(gaUIScale::getFontIndex(3), c.class3Font);
        EXPECT_EQ(gaUIScale::getTextOffset(3).y, c.class3OffsetY);
        EXPECT_EQ(gaUIScale::getFont(3), elUIManager::get()->getFont(c.class3Font).get());
    }
}

TEST_F(UIScaleTest, SizeClassTableAndButtonOffsets) {
    // Size classes 0 to 10, font indices for each set. A height of 769 is the lowest that switches
    // the font set to high.
    const int32_t low[11] = {0, 4, 6, 4, 5, 4, 3, 4, 6, 5, 6};
    const int32_t high[11] = {2, 8, 10, 8, 9, 8, 7, 8, 10, 9, 10};
    for (int32_t k = 0; k < 11; ++k) {
        setScreen(1024, 768);
        EXPECT_EQ(gaUIScale::getFontIndex(k), low[k]) << k;
        setScreen(1024, 769);
        EXPECT_EQ(gaUIScale::getFontIndex(k), high[k]) << k;
    }
    EXPECT_EQ(gaUIScale::getButtonOffset(10).x, -3.0f);
    EXPECT_EQ(gaUIScale::getButtonOffset(10).y, 31.0f);
    EXPECT_EQ(gaUIScale::getButtonOffset(11).x, 21.0f);
    EXPECT_EQ(gaUIScale::getButtonOffset(12).y, 33.0f);
    // Index 13 gets no offset.
    EXPECT_EQ(gaUIScale::getButtonOffset(13).y, 0.0f) << "outside the fonts: no offset";
}

}  // namespace
