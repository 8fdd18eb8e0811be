#include <gtest/gtest.h>

#include "engine/scene/elVisualShader.h"
#include "game/world/gaSunLighting.h"
#include "tests/game/world/worldFixture.h"

namespace {

using SunLightingTest = WorldTest;

void expectColour(const elVec4& got, const elVec4& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
    EXPECT_NEAR(got.w, want.w, 1e-5f) << what;
}

}  // namespace

// A sun's colours are read as 0-255 and scaled by the multipliers; the back light takes the
// light's colours unless given; a colour outside 0-255 fails the level's load.
TEST_F(SunLightingTest, SunsReadTheirLightColours) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 2, Energy = 100},
        {Type = 0, Radius = 2, Energy = 100, Pos = {20, 0, 0}, DiffuseMultiplier = 2,
         SpecularMultiplier = 1, LightColourDiffuse = {255, 0, 51},
         BacklightColourSpecular = {0, 255, 0}}})"));
    expectColour(sun(0).lightDiffuse, elVec4(5.0f, 120.0f / 51.0f, 0.0f, 5.0f), "default diffuse");
    expectColour(sun(0).lightSpecular, elVec4(0.1f, 0.1f, 0.1f, 0.1f), "default specular");
    expectColour(sun(1).lightDiffuse, elVec4(2.0f, 0.0f, 0.4f, 2.0f), "diffuse");
    expectColour(sun(1).backlightDiffuse, elVec4(2.0f, 0.0f, 0.4f, 2.0f), "back diffuse");
    expectColour(sun(1).backlightSpecular, elVec4(0.0f, 1.0f, 0.0f, 1.0f), "back specular");

    for (const char* bad : {"{300, 0, 0}", "{-1, 0, 0}", "{1, 2}", "'red'"}) {
        world.clear();
        EXPECT_FALSE(load(std::string("objects = {{Type = 0, Radius = 2, Energy = 100, "
                                      "LightColourDiffuse = ") +
                          bad + "}}"))
            << bad;
        EXPECT_NE(world.getLoadError().find("LightColourDiffuse"), std::string::npos) << bad;
    }
}

// A body takes the light of each near sun that reaches it (range, colours times its own
// strengths, the sun raised 7 units); the slots no sun reaches take the first suns' fill light
// from 10 units beyond the body, 5 below the sun for a plain body; no sun in reach leaves it
// unlit.
TEST_F(SunLightingTest, NearSunsLightABodyAndFillItsFarSide) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 2, Energy = 100, HeatRadius = 10, BacklightRadius = 4},
        {Type = 0, Radius = 2, Energy = 100, HeatRadius = 5, Pos = {30, 0, 2}},
        {Type = 1, Name = "Lit", Radius = 1, Pos = {8, 0, 0}, DiffuseStrength = 2,
         SpecularStrength = 3},
        {Type = 1, Name = "Far", Radius = 1, Pos = {-40, 0, 0}}})"));
    const gaObjectSun& near = sun(0);
    elVisualShader block;
    gaSunLighting::apply(world, object("Lit"), block);
    EXPECT_EQ(block.litFlag, 1.0f);
    EXPECT_EQ(block.lightSlotRange[0], near.lightRadius);
    expectColour(block.lightSlotDiffuse[0], elVec4(10.0f, 240.0f / 51.0f, 0.0f, 10.0f), "light");
    expectColour(block.lightSlotSpecular[0], elVec4(0.3f, 0.3f, 0.3f, 0.3f), "specular");
    EXPECT_EQ(block.lightSlotPosition[0], elVec3(0.0f, 0.0f, 7.0f));
    // The far sun does not reach: its slot takes the near sun's fill light.
    EXPECT_EQ(block.lightSlotRange[1], near.backlightRadius);
    expectColour(block.lightSlotDiffuse[1], elVec4(10.0f, 240.0f / 51.0f, 0.0f, 10.0f), "fill");
    EXPECT_EQ(block.lightSlotPosition[1], elVec3(18.0f, 0.0f, -5.0f));
    for (int slot : {2, 3}) {
        EXPECT_EQ(block.lightSlotRange[slot], 0.0f) << slot;
        expectColour(block.lightSlotDiffuse[slot], elVec4(), "dark");
    }

    gaSunLighting::apply(world, object("Far"), block);
    EXPECT_EQ(block.litFlag, 0.0f);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(block.lightSlotRange[slot], 0.0f) << slot;
}
