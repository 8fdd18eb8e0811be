#include <gtest/gtest.h>

#include <functional>

#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/wsGraphicsDevice.h"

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

// What the fader hands the graphics device, whose fades every frame takes: the amount on the
// channel the mode names and 0.0 on the other. The device starts each case with stale fades that
// a push must overwrite.
TEST(LayerFaderTest, TheDeviceShowsTheAmountOnTheChannelOfTheMode) {
    struct Case {
        const char* what;
        std::function<void(elLayerFader&)> start;
        float channel0;
        float channel1;
    } cases[] = {
        {"mode 0: after the layer", [](elLayerFader& f) { f.startFade(0, -1.0f, 1.0f); }, -0.25f,
         0.0f},
        {"mode 1: over the whole frame", [](elLayerFader& f) { f.fadeOut(1.0f); }, 0.0f, -0.25f},
        {"towards white", [](elLayerFader& f) { f.startFade(1, 1.0f, 1.0f); }, 0.0f, 0.25f},
        {"mode 2: nowhere", [](elLayerFader& f) { f.startFade(2, -1.0f, 1.0f); }, 0.0f, 0.0f},
        {"reset: black at once", [](elLayerFader& f) { f.reset(); }, 0.0f, -1.0f},
        {"a new mode at the amount moves it to its channel",
         [](elLayerFader& f) {
             f.reset();
             f.startFade(0, -1.0f, 0.3f);
         },
         -1.0f, 0.0f},
        {"the current target and mode push nothing",
         [](elLayerFader& f) { f.startFade(2, 0.0f, 0.3f); }, 0.5f, 0.5f},
    };
    wsGraphicsDevice device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t layer = 0; layer < 2; ++layer)
            for (int32_t channel = 0; channel < 2; ++channel)
                device.setLayerFade(0.5f, channel, layer, 0);
        elLayerFader fader;
        c.start(fader);
        fader.update(1, 0.25f);
        EXPECT_FLOAT_EQ(device.layerFade(0, 0), c.channel0);
        EXPECT_FLOAT_EQ(device.layerFade(1, 0), c.channel1);
        EXPECT_FLOAT_EQ(device.layerFade(0, 1), 0.5f) << "no other layer is pushed";
        EXPECT_FLOAT_EQ(device.layerFade(1, 1), 0.5f);
    }
}
