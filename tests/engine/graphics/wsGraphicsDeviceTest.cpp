/*
 * Checks the device's screen queries against sizes the renderer takes from its command line, how
 * setClearColour packs a colour, and the file lookups behind the existence queries. A screen
 * counts as narrow when width over height is at most 14:9. By that rule 1.333, 1.5 and exactly
 * 14:9 are narrow, while 1.6 and 1.78 are not.
 */
#include <gtest/gtest.h>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "tests/support/memoryFileManager.h"

TEST(wsGraphicsDevice, ScreensComeFromTheRenderer) {
    wsRenderer renderer;
    wsGraphicsDevice device;
    struct Case {
        const char* line;
        int32_t screen;
        float width;
        float height;
        bool narrow;
    };
    const Case cases[] = {
        {"-1050", 0, 1680, 1050, false},  // 1.6
        {"", 0, 1024, 768, true},         // 1.333
        {"-iphone4", 0, 960, 640, true},  // 1.5
        {"-wiiu", 1, 854, 480, false},    // 1.78
        {"-720", 1, 0, 0, false},         // no second screen
        {"-720", -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        renderer.parseCommandLine(c.line);
        float size[2] = {-1, -1};
        // getScreenSize fills the given array and returns it. A screen index the command line does
        // not give, or -1, reads as 0 by 0.
        EXPECT_EQ(device.getScreenSize(size, c.screen), size);
        EXPECT_EQ(size[0], c.width) << c.line;
        EXPECT_EQ(size[1], c.height) << c.line;
        EXPECT_EQ(device.isNarrowScreen(c.screen), c.narrow) << c.line;
    }
    renderer.screens = {{1400, 900}};  // exactly 14:9
    EXPECT_TRUE(device.isNarrowScreen(0));
    EXPECT_EQ(device.getScreenCount(), 1);
    EXPECT_FLOAT_EQ(device.getDisplayPeriod(), 0.016667f);
}

TEST(wsGraphicsDevice, ClearColourIsPackedUnlessModeIsOne) {
    wsGraphicsDevice device;
    device.setClearColour(elVec4(1.0f, 0.5f, 0.0f, 1.0f), 0);
    // Mode 0 packs alpha, red, green and blue into bytes, with 0.5 becoming 0x7F; mode 1 leaves
    // the stored colour as it was.
    EXPECT_EQ(device.getClearColour(), 0xFFFF7F00u);
    device.setClearColour(elVec4(0.0f, 0.0f, 1.0f, 1.0f), 1);
    EXPECT_EQ(device.getClearColour(), 0xFFFF7F00u);
}

TEST(wsGraphicsDevice, ExistenceQueriesLookForTheirFiles) {
    MemoryFileManager files;
    wsGraphicsDevice device;
    files.add("graphics/ship.bdae", "x");
    files.add("graphics/station.p", "x");
    files.add("graphics/ship.anim.bdae", "x");
    files.add("raw:movies/intro.bik", "x");
    // Model names match without regard to case and may be a .bdae or a .p file. Animations need
    // .anim.bdae, and movies are found as raw .bik files under movies.
    EXPECT_TRUE(device.modelExists(elModelResource("Ship")));
    EXPECT_TRUE(device.modelExists(elModelResource("station")));
    EXPECT_FALSE(device.modelExists(elModelResource("planet")));
    EXPECT_TRUE(device.animationExists(elAnimationResource("ship")));
    EXPECT_FALSE(device.animationExists(elAnimationResource("station")));
    EXPECT_TRUE(device.movieExists(elTextureResource("intro")));
    EXPECT_FALSE(device.movieExists(elTextureResource("outro")));
}
