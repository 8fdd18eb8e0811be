// The display-settings interface: what its operations keep and what reaches the renderer.
#include <gtest/gtest.h>

#include "engine/graphics/elGraphicsDevicePC.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/wsShadowManager.h"
#include "tests/engine/graphics/nullRenderer.h"

namespace {

// Each test gets a null renderer, a graphics device, a reference to the device's PC interface and
// a window thread driving the renderer; members are built in declaration order, so `pc` binds only
// after `device` exists and `window` starts last.
struct DisplaySettings : testing::Test {
    void SetUp() override { ASSERT_TRUE(null.created); }

    NullRenderer null;
    wsGraphicsDevice device;
    elGraphicsDevicePC& pc = *device.getPC();
    WindowThread window{null.renderer};
};

}  // namespace

TEST_F(DisplaySettings, ModesAndSettingsAreTheRenderers) {
    ASSERT_GT(pc.getDisplayModeCount(), 0u);
    // The device hands out a pointer to the renderer's own mode entry rather than a copy, which is
    // why addresses are compared.
    EXPECT_EQ(pc.getDisplayMode(0), &null.renderer.displayModes[0]);
    elDisplaySettings settings;
    // Both outputs start at 9, so the checks show that the call really overwrote them.
    uint8_t fullscreen = 9, fxaa = 9;
    EXPECT_EQ(pc.getDisplaySettings(settings, fullscreen, fxaa), 0);
    EXPECT_EQ(settings.width, 1024u);
    EXPECT_EQ(settings.height, 768u);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(pc.getMultisampleMask(), null.renderer.multiSampleMask);
    int32_t a = 0, b = 0;
    // reservedPC14 writes -1 into both arguments and returns the address of its first.
    EXPECT_EQ(pc.reservedPC14(a, b), &a);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

TEST_F(DisplaySettings, ApplyingWithFxaaAsksForNoMultisampling) {
    elDisplaySettings settings{800, 600, 60, 4};
    EXPECT_TRUE(pc.applyDisplaySettings(settings, 1, 0));
    elDisplaySettings now;
    uint8_t fullscreen = 0, fxaa = 0;
    EXPECT_EQ(pc.getDisplaySettings(now, fullscreen, fxaa), 1);
    EXPECT_EQ(now.width, 800u);
    // A multisample type of 4 was requested, but the stored settings come back with 0.
    EXPECT_EQ(now.multiSampleType, 0u);
}

// A setter whose last argument is 0 only stores its value and returns false; the first setter
// called with 1 pushes every stored value to the renderer together.
TEST_F(DisplaySettings, PostEffectSettingsWaitForAnApplyNow) {
    const uint32_t most = null.renderer.caps.maxAnisotropy;
    ASSERT_GT(most, 4u);
    EXPECT_EQ(pc.getPostFxFlags(), 0xFFFFFFFFu);
    EXPECT_EQ(pc.getHalfRate(), 1);
    EXPECT_FALSE(pc.setPostFxFlags(0, 0));
    EXPECT_FALSE(pc.setMaxAnisotropy(4, 0));
    EXPECT_EQ(pc.getMaxAnisotropy(), 4);
    EXPECT_EQ(null.renderer.postEffectFlags, 0xFFFFFFFFu);
    // This one applying call delivers the flags (0), the anisotropy (4) and the half rate (0) at
    // once.
    EXPECT_TRUE(pc.setHalfRate(0, 1));
    EXPECT_EQ(null.renderer.postEffectFlags, 0u);
    EXPECT_EQ(null.renderer.maxAnisotropy, 4);
    EXPECT_FALSE(null.renderer.halfRate);
    // -1 cast to uint32_t is 0xFFFFFFFF, above the renderer's capability, so both the device and
    // the renderer end up at `most`.
    EXPECT_TRUE(pc.setMaxAnisotropy(static_cast<uint32_t>(-1), 1));
    EXPECT_EQ(pc.getMaxAnisotropy(), static_cast<int32_t>(most));
    EXPECT_EQ(null.renderer.maxAnisotropy, static_cast<int32_t>(most));
}

TEST_F(DisplaySettings, ShadowQualityIsAlwaysPosted) {
    wsShadowManager& shadows = *wsShadowManager::get();
    const struct {
        int32_t quality;
        float scale;
    } cases[] = {{0, 0.25f}, {1, 0.5f}, {3, 2.0f}, {4, 4.0f}, {7, 1.0f}, {2, 1.0f}, {2, 1.0f}};
    for (const auto& c : cases) {
        // The scale is set to -1 first, so a scale found afterwards must come from this set.
        ASSERT_TRUE(shadows.setScale(-1.0f));
        EXPECT_TRUE(pc.setShadowQuality(c.quality));
        EXPECT_EQ(pc.getShadowQuality(), c.quality);
        EXPECT_FLOAT_EQ(shadows.scale(), c.scale) << c.quality;
    }
}

TEST_F(DisplaySettings, AStoppedRendererAnswersFalse) {
    window.join();
    null.renderer.stop();
    // With the renderer stopped, the setters report failure instead of posting.
    EXPECT_FALSE(pc.setShadowQuality(1));
    EXPECT_FALSE(pc.setPostFxFlags(1, 1));
}
