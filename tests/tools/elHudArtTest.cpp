/*
 * Samples alpha at fractions of each drawn picture's width and height, so the checks hold at any
 * size, to see that every HUD drawing puts ink and clear space where its sprite expects them; then
 * checks that elBuildHudArt gathers recipe lines into one wsTexturePack-readable pack per set
 * folder and refuses bad lines by number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/scene/wsTexturePack.h"
#include "tools/elHudArt.h"

namespace {

// Turns fractions of the picture into pixel coordinates by truncation: 0.5 of 144 is column 72.
// Every caller keeps fractions below 1, whose pixel would lie past the edge.
uint8_t alphaAt(const elPicture& picture, float x, float y) {
    return picture.pixel(static_cast<uint32_t>(x * picture.width),
                         static_cast<uint32_t>(y * picture.height))[3];
}

TEST(elHudArt, DrawingsPutTheirShapesWhereTheSpritesExpectThem) {
    elPicture picture;
    ASSERT_TRUE(elDrawHudPicture("indicatoricons", 144, 48, picture));
    // The picture is three icon cells side by side; cell / 3 is the centre of each across.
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

    // The launch guide: three chevrons pointing right, each farther one fainter.
    ASSERT_TRUE(elDrawHudPicture("launchguide", 240, 64, picture));
    uint8_t tips[3] = {};
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        // Maps a point within cell 0, 1 or 2 to a fraction of the whole: cell 1 at x 0.65 is 1.65
        // / 3 = 0.55 across.
        auto at = [&](float x, float y) { return alphaAt(picture, (cell + x) / 3.0f, y); };
        tips[cell] = at(0.65f, 0.5f);
        EXPECT_GT(tips[cell], 0) << "the tip, in the middle";
        EXPECT_GT(at(0.3f, 0.2f), 0) << "an arm reaching back";
        EXPECT_GT(at(0.3f, 0.8f), 0) << "the other arm";
        EXPECT_EQ(at(0.65f, 0.15f), 0) << "narrowing to the right";
        EXPECT_EQ(at(0.95f, 0.5f), 0) << "clear ahead of the tip";
        EXPECT_EQ(at(0.1f, 0.5f), 0) << "clear behind it";
    }
    EXPECT_GT(tips[0], tips[1]);
    EXPECT_GT(tips[1], tips[2]);

    for (const char* strip : {"timestrip", "fuelstrip", "heatstrip"}) {
        ASSERT_TRUE(elDrawHudPicture(strip, 256, 64, picture));
        // Each strip is four 64-pixel frames; the same spot in each frame must be ink in all of
        // them or in none.
        for (int frame = 0; frame < 4; ++frame)
            EXPECT_EQ(picture.pixel(frame * 64 + 32, 32)[3] > 0, picture.pixel(32, 32)[3] > 0)
                << strip << " frames alike";
        EXPECT_EQ(alphaAt(picture, 0.0f, 0.0f), 0);
    }

    // The readout's arrows: the left half's tip at the top, the right half's at the bottom.
    ASSERT_TRUE(elDrawHudPicture("updownarrows", 32, 32, picture));
    EXPECT_EQ(alphaAt(picture, 0.25f, 0.3f), 255) << "the up arrow's head";
    EXPECT_EQ(alphaAt(picture, 0.25f, 0.85f), 255) << "its stem";
    EXPECT_EQ(alphaAt(picture, 0.1f, 0.85f), 0) << "narrower than the head";
    EXPECT_EQ(alphaAt(picture, 0.75f, 0.7f), 255) << "the down arrow's head";
    EXPECT_EQ(alphaAt(picture, 0.6f, 0.15f), 0);
    EXPECT_EQ(alphaAt(picture, 0.25f, 0.02f), 0) << "clear above the tip";

    // The infinity sign: one stroke whose two loops cross in the middle, not two rings apart.
    ASSERT_TRUE(elDrawHudPicture("infinity", 64, 32, picture));
    EXPECT_EQ(alphaAt(picture, 0.5f, 0.5f), 255) << "the loops cross in the middle";
    EXPECT_EQ(alphaAt(picture, 0.5f, 0.15f), 0) << "nothing above the crossing";
    EXPECT_EQ(alphaAt(picture, 0.5f, 0.85f), 0) << "nor below it";
    for (float x : {0.21f, 0.79f}) EXPECT_EQ(alphaAt(picture, x, 0.5f), 0) << "an open loop";
    EXPECT_EQ(alphaAt(picture, 0.09f, 0.5f), 255) << "the left end";
    EXPECT_EQ(alphaAt(picture, 0.91f, 0.5f), 255) << "the right end";

    // An unknown name, a zero width and a height of 100000 are all refused.
    EXPECT_FALSE(elDrawHudPicture("nothing", 8, 8, picture));
    EXPECT_FALSE(elDrawHudPicture("arrowline", 0, 8, picture));
    EXPECT_FALSE(elDrawHudPicture("arrowline", 8, 100000, picture));
}

// The dial's band where a gauge fill uncovers it: a fill of 0 still draws the wedge from 45 to
// 25 degrees below the right-hand horizontal, which must stay clear; the band runs from there
// anticlockwise to 21 degrees past the top.
TEST(elHudArt, DialBandLiesWhereTheGaugeFillSweeps) {
    elPicture picture;
    ASSERT_TRUE(elDrawHudPicture("dialfill", 1024, 256, picture));
    const float radius = 0.415f;
    // Angles run anticlockwise from the right-hand horizontal, and picture y grows downward, so
    // the sine is subtracted. The four frames sit side by side, so frame f's centre is (f + 0.5) /
    // 4 across: frame 0 at 0 degrees samples x = (0.5 + 0.415) / 4 ≈ 0.229.
    auto alphaAtAngle = [&](int frame, float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        const float x = (frame + 0.5f + radius * std::cos(a)) / 4.0f;
        return alphaAt(picture, x, 0.5f - radius * std::sin(a));
    };
    // The band spans -25 to 111 degrees (21 past the top at 90): -20 and 108 fall just inside, -40
    // and -30 in the clear wedge from -45 to -25, and 118, 180 and 270 beyond the band. Only
    // frames 0 to 2 are sampled.
    for (int frame = 0; frame < 3; ++frame) {
        for (float degrees : {-20.0f, 0.0f, 45.0f, 90.0f, 108.0f})
            EXPECT_GT(alphaAtAngle(frame, degrees), 0) << frame << " at " << degrees;
        for (float degrees : {-40.0f, -30.0f, 118.0f, 180.0f, 270.0f})
            EXPECT_EQ(alphaAtAngle(frame, degrees), 0) << frame << " at " << degrees;
    }
    // 0.125 across is the centre of frame 0.
    EXPECT_EQ(alphaAt(picture, 0.125f, 0.5f), 0) << "clear in the middle, for the icon";
    // The other drawings need only succeed at 128 by 64.
    for (const char* drawing : {"dialbase", "shieldicon", "fuelicon", "infinity", "sunring"})
        EXPECT_TRUE(elDrawHudPicture(drawing, 128, 64, picture)) << drawing;
}

TEST(elHudArt, RecipesBecomeOneTexturePackPerSet) {
    std::map<std::string, std::string> files;
    std::string error;
    // The first two lines share the set BE/HUD/Indicators, packed under its lower-cased path; the
    // blank line and the comments are skipped, and the tutorial arrow's set makes the second pack.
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
    // Entries follow the recipe's order and keep each texture name's case; entry 1 is the 64-wide
    // arrow.
    EXPECT_STREQ(pack.name(pack.entry(0)), "IndicatorIcons");
    EXPECT_EQ(pack.entry(1).width, 64u);

    // An unknown drawing, a line with no height, numbered 2 because the blank first line still
    // counts, and a negative width.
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
