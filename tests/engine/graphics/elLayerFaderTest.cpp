#include <gtest/gtest.h>

#include "engine/graphics/elLayerFader.h"

TEST(LayerFaderTest, AFadeRunsAtItsRateAndSettlesForFourUpdates) {
    elLayerFader fader;
    fader.fadeOut(0.5f);
    EXPECT_TRUE(fader.isFading());
    for (int update = 1; update <= 12; ++update) {
        fader.update(1, 0.0625f);
        const float expected = update >= 8 ? -1.0f : -0.125f * static_cast<float>(update);
        EXPECT_FLOAT_EQ(fader.getValue(0, 0), expected) << update;
        EXPECT_FLOAT_EQ(fader.getValue(0, 1), expected) << update;
        EXPECT_EQ(fader.isFading(), update < 12) << update;
    }
    // Other layers keep their defaults.
    EXPECT_EQ(fader.getValue(1, 0), 0.0f);
}

TEST(LayerFaderTest, LongFramesCountAsFourAndTheCurrentTargetStartsNothing) {
    elLayerFader fader;
    // A new mode on an amount at its target runs one update, then settles.
    fader.fadeIn(1.0f);
    EXPECT_TRUE(fader.isFading());
    for (int i = 0; i < 5; ++i) fader.update(1, 0.1f);
    EXPECT_FALSE(fader.isFading());
    fader.fadeIn(1.0f);
    EXPECT_FALSE(fader.isFading());
    fader.reset();
    EXPECT_FLOAT_EQ(fader.getValue(0, 0), -1.0f);
    EXPECT_FALSE(fader.isFading());
    fader.fadeIn(1.0f);
    fader.update(10, 0.1f);
    EXPECT_FLOAT_EQ(fader.getValue(0, 0), -0.6f);
    fader.update(10, 0.1f);
    EXPECT_FLOAT_EQ(fader.getValue(0, 0), -0.2f);
    fader.update(10, 0.1f);
    EXPECT_FLOAT_EQ(fader.getValue(0, 0), 0.0f);
    // A new fade replaces a running one from where the amount stands.
    fader.fadeOut(1.0f);
    fader.update(1, 0.25f);
    fader.startFade(1, 0.0f, 0.5f);
    fader.update(1, 0.25f);
    EXPECT_FLOAT_EQ(fader.getValue(0, 0), 0.0f);
}
