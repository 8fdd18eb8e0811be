/*
 * Checks three functions from wsFlareVisibility: flare intensity and size from a light kind, a
 * six-value table, a facing value and a distance; a per-call fade step; and which volume passes a
 * light kind joins.
 */
#include <gtest/gtest.h>

#include "engine/scene/wsFlareVisibility.h"

namespace {

TEST(FlareVisibility, DistanceAndFacingFades) {
    // With this table, kinds 2 and 3 fade from intensity 1 at distance 10 to 0 at 30 while size
    // grows from 1 to 3, so distance 20 gives 0.5 and 2; kind 2 also scales intensity by facing;
    // kinds 0 and 4 stay at 1 and 1.
    const float table[6] = {10.0f, 1.0f, 1.0f, 30.0f, 3.0f, 0.0f};
    const struct {
        int32_t kind;
        float facing, distance, intensity, size;
    } cases[] = {
        {2, 1.0f, 0.0f, 1.0f, 1.0f},    {2, 1.0f, 20.0f, 0.5f, 2.0f},
        {2, 1.0f, 50.0f, 0.0f, 3.0f},   {2, 0.5f, 10.0f, 0.5f, 1.0f},
        {2, -1.0f, 10.0f, -1.0f, 1.0f}, {3, -1.0f, 20.0f, 0.5f, 2.0f},
        {0, -1.0f, 20.0f, 1.0f, 1.0f},  {4, 0.0f, 99.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const wsFlareStrength s = wsFlareStrengthFor(c.kind, table, c.facing, c.distance);
        EXPECT_FLOAT_EQ(s.intensity, c.intensity) << c.kind << " " << c.distance;
        EXPECT_FLOAT_EQ(s.sizeFactor, c.size) << c.kind << " " << c.distance;
    }
    // A table without a span does not divide by zero.
    const float flat[6] = {5.0f, 1.0f, 1.0f, 5.0f, 2.0f, 0.0f};
    // Start and end are both 5 here, so distance 6 gives 0 and distance 4 gives 1.
    EXPECT_FLOAT_EQ(wsFlareStrengthFor(2, flat, 1.0f, 6.0f).intensity, 0.0f);
    EXPECT_FLOAT_EQ(wsFlareStrengthFor(2, flat, 1.0f, 4.0f).intensity, 1.0f);
}

TEST(FlareVisibility, AHiddenFlareFadesOutInFourSteps) {
    float fade = 1.0f;
    // Each hidden step takes 0.33 and stops at 0: 1, 0.67, 0.34, 0.01, 0; four visible steps climb
    // back and stop at 1.
    const float expected[] = {0.67f, 0.34f, 0.01f, 0.0f};
    for (float step : expected) {
        fade = wsStepFlareFade(fade, false);
        EXPECT_NEAR(fade, step, 1e-5f);
    }
    for (int i = 0; i < 4; ++i) fade = wsStepFlareFade(fade, true);
    EXPECT_FLOAT_EQ(fade, 1.0f);
}

TEST(FlareVisibility, LightKindsPickTheirVolumePass) {
    EXPECT_TRUE(wsLightInVolumePass(0, 0));
    EXPECT_FALSE(wsLightInVolumePass(0, 1));
    EXPECT_FALSE(wsLightInVolumePass(1, 0));
    EXPECT_TRUE(wsLightInVolumePass(1, 1));
    EXPECT_TRUE(wsLightInVolumePass(5, 0));
    EXPECT_TRUE(wsLightInVolumePass(5, 1));
}

}  // namespace
