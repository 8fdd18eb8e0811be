/*
 * Checks the shipped demo data against the game code. The fixture registers three compiled scripts
 * read from the data source and installs a fake world as the current world, removing it again in
 * TearDown. One test loads the free-play level and inspects its globals and objects. The other
 * loads the jukebox playlist from that data. Any level function that reports to the world lands in
 * the fake world's reasons list, so the tests can see whether the data ended a level.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaJukebox.h"
#include "tests/game/core/gameFixture.h"
#include "tests/support/dataSource.h"

namespace {

class DemoDataTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Each name maps to scripts/<name>.luac, so "config/jukebox" reads
        // scripts/config/jukebox.luac.
        for (const char* script : {"defines", "config/jukebox", "levels/cma/level"}) {
            addScript(script, readDataSource(std::string("scripts/") + script + ".luac"));
        }
        gaWorld::set(&world);
    }
    void TearDown() override {
        gaWorld::set(nullptr);
        GameTest::TearDown();
    }
    FakeWorld world;
};

}  // namespace

// The free-play level loads without an error and gives the world a field, a launch station
// and a sun to balance.
TEST_F(DemoDataTest, TheFreePlayLevelLoads) {
    gaLevelScriptHost* host = gaLevelScriptHost::instance();
    ASSERT_TRUE(loadLevelScript(*host, "levels/cma/level"));
    elScriptContext& context = *host->getContext();
    EXPECT_GT(context.getGlobal("FieldSize").getNumberAt(0), 0.0f);
    const elScriptValue objects = context.getGlobal("objects");
    bool sun = false, station = false;
    for (int32_t i = 0; i < objects.length(); ++i) {
        const elScriptValue object = objects.getFieldAt(i);
        // An object with Type 0 counts as the sun. Both flags only ever latch on, so the order of
        // the objects does not matter.
        sun = sun || (object.hasField("Type") && object.getNumber("Type") == 0.0f);
        station = station || object.hasField("LaunchPosition");
    }
    EXPECT_TRUE(sun);
    EXPECT_TRUE(station);
    EXPECT_TRUE(callScriptFunction(*host, "sunStabilised", nullptr, nullptr));
    // An empty reasons list means neither the level load nor the stabilised hook ended the level
    // or failed.
    EXPECT_TRUE(world.reasons.empty());
}

TEST_F(DemoDataTest, TheJukeboxHasItsPlaylist) {
    gaPlaylist playlist;
    ASSERT_TRUE(playlist.load());
    EXPECT_STREQ(playlist.introTrack.getString(), "music/frontend/intro");
    ASSERT_EQ(playlist.tracks.size(), 3u);
    EXPECT_STREQ(playlist.nextTrack().getString(), "music/frontend/drift");
}
