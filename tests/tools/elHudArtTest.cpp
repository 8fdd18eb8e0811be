#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/scene/wsTexturePack.h"
#include "tools/elHudArt.h"

namespace {

uint8_t alphaAt(const elPicture& picture, float x, float y) {
    return picture.pixel(static_cast<uint32_t>(x * picture.width),
                         static_cast<uint32_t>(y * picture.height))[3];
}

TEST(elHudArt, DrawingsPutTheirShapesWhereTheSpritesExpectThem) {
    elPicture picture;
    ASSERT_TRUE(elDrawHudPicture("indicatoricons", 144, 48, picture));
    for (float cell : {0.5f, 1.5f, 2.5f})
        EXPECT_EQ(alphaAt(picture, cell / 3.0f, 0.5f), 255) << "an icon in the middle of " << cell;
    EXPECT_EQ(alphaAt(picture, 0.0f, 0.0f), 0) << "clear corners";

    ASSERT_TRUE(elDrawHudPicture("indicatorarrow", 64, 64, picture));
    EXPECT_EQ(alphaAt(picture, 0.5f, 0.5f), 0) << "the icon shows through the middle";
    EXPECT_GT(alphaAt(picture, 0.5f, 0.06f), 0) << "the chevron points up";
    EXPECT_EQ(alphaAt(picture, 0.5f, 0.95f), 0);

    ASSERT_TRUE(elDrawHudPicture("arrowhead", 32, 32, picture));
    EXPECT_EQ(alphaAt(picture, 0.1f, 0.5f), 255);
    EXPECT_EQ(alphaAt(picture, 0.9f, 0.15f), 0) << "narrowing to the right";
    EXPECT_EQ(picture.pixel(16, 16)[0], 255) << "white, for the sprite's colour to tint";

    ASSERT_TRUE(elDrawHudPicture("arrowline", 8, 16, picture));
    EXPECT_EQ(alphaAt(picture, 0.5f, 0.5f), 255);
    EXPECT_EQ(alphaAt(picture, 0.5f, 0.0f), 0);

    for (const char* strip : {"timestrip", "fuelstrip", "heatstrip"}) {
        ASSERT_TRUE(elDrawHudPicture(strip, 256, 64, picture));
        for (int frame = 0; frame < 4; ++frame)
            EXPECT_EQ(picture.pixel(frame * 64 + 32, 32)[3] > 0, picture.pixel(32, 32)[3] > 0)
                << strip << " frames alike";
        EXPECT_EQ(alphaAt(picture, 0.0f, 0.0f), 0);
    }

    EXPECT_FALSE(elDrawHudPicture("nothing", 8, 8, picture));
    EXPECT_FALSE(elDrawHudPicture("arrowline", 0, 8, picture));
    EXPECT_FALSE(elDrawHudPicture("arrowline", 8, 100000, picture));
}

TEST(elHudArt, RecipesBecomeOneTexturePackPerSet) {
    std::map<std::string, std::string> files;
    std::string error;
    ASSERT_TRUE(
        elBuildHudArt("# art\n"
                      "BE/HUD/Indicators IndicatorIcons indicatoricons 144 48\n"
                      "BE/HUD/Indicators IndicatorArrow indicatorarrow 64 64  # arrow\n"
                      "\n"
                      "be/hud/tutorialArrow line arrowline 8 16\n",
                      files, error))
        << error;
    ASSERT_EQ(files.size(), 2u);
    ASSERT_TRUE(files.count("graphics/be/hud/indicators/batchtextures.brres"));
    wsTexturePack pack;
    const std::string& bytes = files["graphics/be/hud/indicators/batchtextures.brres"];
    ASSERT_TRUE(pack.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_EQ(pack.entryCount(), 2u);
    EXPECT_STREQ(pack.name(pack.entry(0)), "IndicatorIcons");
    EXPECT_EQ(pack.entry(1).width, 64u);

    const struct {
        const char* recipe;
        const char* error;
    } bad[] = {
        {"set texture circle 8 8\n", "line 1"},
        {"\nset texture arrowline 8\n", "line 2"},
        {"set texture arrowline -8 8\n", "line 1"},
    };
    for (const auto& b : bad) {
        files.clear();
        EXPECT_FALSE(elBuildHudArt(b.recipe, files, error)) << b.recipe;
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
}

}  // namespace
