#include <gtest/gtest.h>

#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/wsGraphicsDevice.h"

namespace {

// A fader pushing into a graphics device (which needs no renderer for its fades).
struct Fader : testing::Test {
    float channel(int c, int layer = 0) { return device.layerFade(c, layer); }

    wsGraphicsDevice device;
    elLayerFader fader;
};

}  // namespace

TEST_F(Fader, FadeOutFallsAtItsRateAndSettlesForFourUpdates) {
    fader.fadeOut(0.5f);
    const float period = 0.0625f;
    for (int update = 1; update <= 12; ++update) {
        fader.update(1, period);
        const float expected = update >= 8 ? -1.0f : -0.125f * update;
        EXPECT_FLOAT_EQ(fader.value(0, 0), expected) << update;
        EXPECT_FLOAT_EQ(channel(1), expected) << update;
        EXPECT_FLOAT_EQ(channel(0), 0.0f);
        EXPECT_EQ(fader.isFading(), update < 12) << update;
    }
}

TEST_F(Fader, ALongFrameCountsAsFourAndADurationOfZeroEndsAtOnce) {
    fader.fadeOut(1.0f);
    fader.update(10, 0.01f);
    EXPECT_FLOAT_EQ(fader.value(0, 0), -0.04f);
    fader.startFade(1, 1.0f, 0.0f);
    fader.update(1, 0.01f);
    EXPECT_FLOAT_EQ(fader.value(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(channel(1), 1.0f);
}

TEST_F(Fader, TheModePicksTheChannelAndTheSameTargetAndModeStartNothing) {
    fader.startFade(0, -0.5f, 0.1f);
    fader.update(4, 0.1f);
    EXPECT_FLOAT_EQ(channel(0), -0.5f);
    EXPECT_FLOAT_EQ(channel(1), 0.0f);
    // At its amount, a change of mode alone moves the amount to the other channel.
    fader.startFade(1, -0.5f, 0.1f);
    fader.update(1, 0.1f);
    EXPECT_FLOAT_EQ(channel(0), 0.0f);
    EXPECT_FLOAT_EQ(channel(1), -0.5f);
    for (int i = 0; i < 5; ++i) fader.update(1, 0.1f);
    EXPECT_FALSE(fader.isFading());
    device.setLayerFade(0.25f, 1, 0, 0);
    fader.startFade(1, -0.5f, 0.3f);
    fader.update(1, 0.1f);
    EXPECT_FALSE(fader.isFading());
    EXPECT_FLOAT_EQ(channel(1), 0.25f);  // nothing was pushed
    fader.startFade(2, 0.0f, 0.1f);
    fader.update(4, 0.1f);
    EXPECT_FLOAT_EQ(channel(0), 0.0f);
    EXPECT_FLOAT_EQ(channel(1), 0.0f);
}

TEST_F(Fader, ResetIsBlackAtOnceAndFadeInClearsIt) {
    fader.reset();
    EXPECT_FLOAT_EQ(channel(1), -1.0f);
    EXPECT_FLOAT_EQ(channel(0), 0.0f);
    EXPECT_FALSE(fader.isFading());
    fader.fadeIn(0.25f);
    fader.update(1, 0.125f);
    EXPECT_FLOAT_EQ(channel(1), -0.5f);
    fader.update(1, 0.125f);
    EXPECT_FLOAT_EQ(channel(1), 0.0f);
    // Screen 1 runs beside screen 0 but shows nowhere; the other layers never move.
    EXPECT_FLOAT_EQ(fader.value(0, 1), 0.0f);
    for (int layer = 1; layer < elLayerFader::kLayers; ++layer) {
        EXPECT_EQ(fader.mode(layer, 0), 2);
        EXPECT_FLOAT_EQ(fader.value(layer, 1), 0.0f);
        EXPECT_FLOAT_EQ(channel(0, layer), 0.0f);
        EXPECT_FLOAT_EQ(channel(1, layer), 0.0f);
    }
}
