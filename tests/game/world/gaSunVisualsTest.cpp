#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/world/gaSunVisuals.h"
#include "tests/game/world/worldFixture.h"

namespace {

using SunVisualsTest = WorldTest;

const gaSunVisuals::SunModel& layers(const gaLevelWorld& world, size_t sun) {
    return world.visuals.sunVisuals().sunModels().at(sun);
}

}  // namespace

// The flare layer fades in by a fortieth of what is left each step, whatever the energy, and
// vanishes at once while the shown energy is below zero or not a number; the core glow is
// half opaque at twice the target and never passes a byte.
TEST(SunVisualsRules, OpacitiesFollowTheShownEnergy) {
    EXPECT_FLOAT_EQ(gaSunVisuals::nextFlareAlpha(0.0f, 100.0f), 6.375f);
    EXPECT_FLOAT_EQ(gaSunVisuals::nextFlareAlpha(0.0f, 0.0f), 6.375f);
    EXPECT_FLOAT_EQ(gaSunVisuals::nextFlareAlpha(255.0f, 150.0f), 255.0f);
    EXPECT_EQ(gaSunVisuals::nextFlareAlpha(200.0f, -1.0f), 0.0f);
    EXPECT_EQ(gaSunVisuals::nextFlareAlpha(200.0f, std::nanf("")), 0.0f);
    float alpha = 0.0f;
    for (int i = 0; i < 300; ++i) alpha = gaSunVisuals::nextFlareAlpha(alpha, 50.0f);
    EXPECT_NEAR(alpha, 255.0f, 0.5f) << "ten seconds bring the flares to full";

    const struct {
        float energy;
        float alpha;
    } glows[] = {{0.0f, 0.0f},         {100.0f, 63.5f},
                 {200.0f, 127.0f},     {-40.0f, 0.0f},
                 {1000.0f, 255.0f},    {std::numeric_limits<float>::infinity(), 0.0f},
                 {std::nanf(""), 0.0f}};
    for (const auto& g : glows)
        EXPECT_FLOAT_EQ(gaSunVisuals::coreGlowAlpha(g.energy), g.alpha) << g.energy;
}

// Each colour burns in its own layers; a colour out of range burns yellow.
TEST(SunVisualsRules, EachColourHasItsOwnLayers) {
    EXPECT_STREQ(gaSunVisuals::layerModel(2, 0), "be/suns/sun_states/sun1_4flarehor");
    EXPECT_STREQ(gaSunVisuals::layerModel(3, 1), "be/suns/sun_states/sunblue/sun3_bwhiteglow");
    EXPECT_STREQ(gaSunVisuals::layerModel(4, 2), "be/suns/sun_states/sungreen/sun4_greenback");
    EXPECT_STREQ(gaSunVisuals::layerModel(4, 3), "be/suns/sun_states/sunred/sun2_redback");
    EXPECT_STREQ(gaSunVisuals::layerModel(3, 9), gaSunVisuals::layerModel(3, 0));
    EXPECT_EQ(gaSunVisuals::layerModel(1, 0), nullptr);
}

// Every sun gets its three layers: the core glow follows the smoothed energy, the back glow
// spans twice the heat radius and fades with the background, and a sun switched off takes its
// layers with it.
TEST_F(SunVisualsTest, LayersFollowTheirSun) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 3, Energy = 60, HeatRadius = 8, ExpendRate = 0},
        {Type = 0, Radius = 2, Energy = 100, SunColour = 2, Pos = {20, 0, 0}}})"));
    world.createVisuals();
    ASSERT_EQ(world.visuals.sunVisuals().sunModels().size(), 2u);
    step(60);
    const gaSunVisuals::SunModel& hot = layers(world, 0);
    const gaObjectSun& first = sun(0);
    EXPECT_EQ(hot.coreGlow->alpha, std::lround(first.displayedEnergy / 200.0f * 127.0f));
    EXPECT_GT(hot.flare->alpha, 0);
    EXPECT_FLOAT_EQ(hot.backGlow->scale.x, 2.0f * first.heatRadius);
    EXPECT_GT(first.heatRadius, 8.0f) << "a burning sun heats beyond its base radius";
    EXPECT_EQ(hot.backGlow->alpha, 255);
    EXPECT_EQ(hot.flare->model, elModelResource("be/suns/sun_states/sun1_4flarehor"));
    EXPECT_EQ(layers(world, 1).backGlow->model,
              elModelResource("be/suns/sun_states/sungreen/sun4_greenback"));
    EXPECT_FLOAT_EQ(layers(world, 1).flare->scale.x, 2.0f);

    world.backgroundAlpha = 0.5f;
    world.visuals.update(world);
    EXPECT_EQ(hot.backGlow->alpha, 128);

    sun(0).setActive(false);
    step();
    EXPECT_EQ(hot.flare->visible, 0);
    EXPECT_EQ(hot.coreGlow->visible, 0);
    EXPECT_EQ(hot.backGlow->visible, 0);
    EXPECT_EQ(layers(world, 1).flare->visible, 1);

    world.releaseVisuals();
    EXPECT_TRUE(world.visuals.empty());
}
