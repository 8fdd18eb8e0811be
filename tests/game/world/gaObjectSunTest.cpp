// A sun's bookkeeping: what absorbing plasma does to it, to the save game's statistics and
// achievements and to the level; its danger warnings; its automatic flares. The world runs
// with a stand-in ship and plasma (the player's own tests fly the real ones) and a recording
// effects service; the save game, the achievements and the campaign (one level against the
// clock, current, so that its achievement events count) are the game's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/script/elScriptContext.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/game/core/recordedEffects.h"
#include "tests/game/world/worldFixture.h"

namespace {

constexpr int32_t kColdFlareEffect = 19;

class SunTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        addScript("progression",
                  "galaxyList = {'G'}\nG = {name = 'G', playlists = {'P'}}\n"
                  "P = {name = 'P', levels = {'L'}}\n"
                  "L = {ID = 1, name = 'L', script = 'levels/l/level', levelType = 0,\n"
                  "     Targets = {45, 60, 90}}\n");
        ASSERT_TRUE(gaProgression::instance()->load());
        gaCurrentLevel::instance()->levelIndex = 0;
        gaVisualEffectManager::set(&effects);
        gaSaveGameManager::instance()->getStats().reset();
        gaAchievements::instance()->eventBits = 0;
    }
    void TearDown() override {
        gaVisualEffectManager::set(nullptr);
        elSSP<elScriptContext> empty(new elScriptContext());
        gaProgression::instance()->readCampaign(*empty);
        WorldTest::TearDown();
    }
    gaSaveGameChunkStats& stats() { return gaSaveGameManager::instance()->getStats(); }
    int timesPlayed(const char* name) const {
        const std::vector<std::string> names = sounds();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    RecordedEffects effects;
};

}  // namespace

// Every absorption of plasma, from the sun's energy before and what it takes to where the sun,
// the level, the save game and the achievements stand after it.
TEST_F(SunTest, AbsorbingPlasmaBalancesFlaresKillsOrExplodesTheSunAndCountsIt) {
    constexpr uint32_t kLoose = 1u << 3;  // plasma not fired as one whole chain
    constexpr uint32_t kBig = 1u << 6;    // an absorbed object of 90 or more
    struct Case {
        const char* what;
        float energy;
        int32_t state;
        float incoming;
        bool fired;
        float after;
        int32_t stateAfter;
        int32_t reason;  // what the sun raises itself; the win is the balance check's
        int32_t wave;    // the kind of shock wave started; -1 none
        bool coldFlare;
        uint32_t saved, lost, events;
    };
    const Case cases[] = {
        {"hot plasma drifting in warms a low sun", 60, gaObjectSun::kBelow, 10, false, 70,
         gaObjectSun::kBelow, 0, gaObjectSun::kFlare, false, 0, 0, kLoose},
        {"its ceiling balances it", 85.2f, gaObjectSun::kBelow, 14.8f, true, 100,
         gaObjectSun::kBalanced, 0, gaObjectSun::kNova, false, 1, 0, 0},
        {"a big packet balances it too", 10, gaObjectSun::kBelow, 95, true, 100,
         gaObjectSun::kBalanced, 0, gaObjectSun::kNova, false, 1, 0, kBig},
        {"cold plasma cools a hot sun", 150, gaObjectSun::kAbove, -30, true, 120,
         gaObjectSun::kAbove, 0, -1, true, 0, 0, 0},
        {"enough cold plasma balances it", 150, gaObjectSun::kAbove, -60, true, 100,
         gaObjectSun::kBalanced, 0, gaObjectSun::kNova, false, 1, 0, 0},
        {"cold plasma kills a low sun", 20, gaObjectSun::kBelow, -30, false, 0, gaObjectSun::kEnded,
         1, -1, false, 0, 1, kLoose},
        {"hot plasma explodes a hot sun", 190, gaObjectSun::kAbove, 15, true, 190,
         gaObjectSun::kEnded, 2, gaObjectSun::kSuperNova, false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load(R"(
            objects = {{Type = 0, Pos = {0, 0, 0}, Radius = 2, Energy = 60}}
            function sunStabilised() return true end)"));
        stats().reset();
        gaAchievements::instance()->eventBits = 0;
        effects.started.clear();
        audio.shots.clear();
        gaObjectSun& s = sun(0);
        s.energy = c.energy;
        s.energyState = c.state;
        TestPlasma plasma;
        plasma.energy = c.incoming;
        plasma.fired = c.fired;
        plasma.position = elVec3(0.0f, 3.0f, 0.0f);
        plasma.setActive(false);
        s.absorbPlasma(&plasma);

        EXPECT_NEAR(s.energy, c.after, 1e-4f);
        EXPECT_EQ(s.energyState, c.stateAfter);
        EXPECT_EQ(world.getFinishReason(), c.reason);
        EXPECT_EQ(world.endState, c.reason != 0 ? 1 : 0);
        EXPECT_EQ(s.lastEvent, c.wave);
        EXPECT_EQ(effects.last(kColdFlareEffect) != nullptr, c.coldFlare);
        EXPECT_EQ(timesPlayed("sfx/sun/coldflare"), c.coldFlare ? 1 : 0);
        // The packet is delivered, absorbed and offered back to the respawn queue.
        EXPECT_EQ(stats().plasmaDelivered, 1u);
        EXPECT_EQ(plasma.state, gaLevelObject::kPlasmaAbsorbed);
        EXPECT_EQ(plasma.queued, 1);
        EXPECT_EQ(stats().sunsSaved, c.saved);
        EXPECT_EQ(stats().sunsLost, c.lost);
        EXPECT_TRUE(stats().dirty);
        EXPECT_EQ(gaAchievements::instance()->eventBits, c.events);
        world.clear();
    }
}

// The cold flare turns toward what came in and follows the sun at its size.
TEST_F(SunTest, TheColdFlareFacesThePlasmaAndFollowsTheSun) {
    ASSERT_TRUE(load("objects = {{Type = 0, Pos = {4, 0, 0}, Radius = 2, Energy = 150}}"));
    TestPlasma plasma;
    plasma.energy = -10.0f;
    plasma.position = elVec3(4.0f, 5.0f, 0.0f);
    sun(0).absorbPlasma(&plasma);
    const gaEffectSpawn* flare = effects.last(kColdFlareEffect);
    ASSERT_NE(flare, nullptr);
    EXPECT_EQ(flare->follow, &sun(0));
    EXPECT_FLOAT_EQ(flare->scale.x, 2.0f);
    EXPECT_NEAR(flare->transform.rows[0].y, 1.0f, 1e-5f) << "its x axis points at the plasma";
    EXPECT_TRUE(elVec3::equals(flare->transform.translation(), elVec3(4.0f, 0.0f, 0.0f)));
}

// A drifting sun sounds its danger once a second from below 25 (dying) or above 175
// (overheating) until its energy is back at 27 or 173; between the two it keeps sounding.
TEST_F(SunTest, ADriftingSunInDangerSoundsItsWarningOnceASecond) {
    struct Case {
        const char* sound;
        float danger, between, safe;
    };
    // The safe values lie a hair beyond the thresholds: the drift moves the energy before the
    // warning looks at it.
    const Case cases[] = {{"sfx/sun/dyingwarning", 24.0f, 26.0f, 27.01f},
                          {"sfx/sun/overheatingwarning", 176.0f, 174.0f, 173.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        // So slow a drift that the energy stays where the test puts it.
        ASSERT_TRUE(load("objects = {{Type = 0, Radius = 2, Energy = " + std::to_string(c.danger) +
                         ", ExpendRate = 0.001}}"));
        audio.shots.clear();
        gaObjectSun& s = sun(0);
        step(31);
        EXPECT_TRUE(s.warningOn);
        EXPECT_EQ(timesPlayed(c.sound), 1);
        s.energy = c.between;
        step(31);
        EXPECT_EQ(timesPlayed(c.sound), 2);
        s.energy = c.safe;
        step();
        EXPECT_FALSE(s.warningOn);
        EXPECT_FLOAT_EQ(s.warningTime, 0.0f);
        step(60);
        EXPECT_EQ(timesPlayed(c.sound), 2);
        world.clear();
    }
}

namespace {

// The level's intro banner, running or gone.
class Banner : public gaLevelIntro {
public:
    int32_t getState() const override { return state; }
    void show() override {}
    void update() override {}
    void clear() override {}
    void preloadIcon(int32_t) override {}
    void releaseIcons() override {}
    void setVisible(bool) override {}
    int32_t state = 0;
};

}  // namespace

// Automatic flares wait until the intro banner has gone.
TEST_F(SunTest, AutomaticFlaresWaitForTheIntroBanner) {
    Banner banner;
    gaLevelIntro::set(&banner);
    ASSERT_TRUE(load(R"(objects = {{Type = 0, Radius = 2, Energy = 60,
        Flare = {MaxDistance = 5, Duration = 1, AutoFlareDelay = 2, InitialDelay = 0.5}}})"));
    step(60);
    EXPECT_EQ(sun(0).eventCounts[gaObjectSun::kFlare], 0);
    banner.state = gaLevelIntro::kIdle;
    step(14);
    EXPECT_EQ(sun(0).eventCounts[gaObjectSun::kFlare], 0);
    step(2);
    EXPECT_EQ(sun(0).eventCounts[gaObjectSun::kFlare], 1);
    gaLevelIntro::set(nullptr);
}
