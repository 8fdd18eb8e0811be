/*
 * Tests of the back end state manager on top of GameTest, with fake ship, effects and state
 * classes that either write what happens to them into one shared event list or count their calls.
 * SetUp points g_events at the fixture's list and installs factories so the back end builds the
 * fakes. TearDown removes them and resets the level index and state switching, so each test starts
 * from the same setup. The tests compare recorded lists and counts to check three things: that
 * loading and releasing each happen once and in order, that shutting down the game leaves a
 * running level once, and that init starts the boot sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/elVisual3d.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLoadingScreen.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaCurrentLevel.h"
#include "tests/game/core/gameFixture.h"

namespace {

// Set by each SetUp to the running fixture's list; the fakes push into it from destructors and
// overrides, so they must only be freed while a test is running.
std::vector<std::string>* g_events = nullptr;

// The player the factory hands out: only releaseVisuals and the destructor record anything, so the
// event list shows when the back end lets go of the ship; every other override does nothing.
class Ship : public gaPlayerLocal {
public:
    ~Ship() override { g_events->push_back("ship freed"); }
    void createVisuals() override {}
    void releaseVisuals() override { g_events->push_back("ship visuals released"); }
    void update() override {}
    void postStep() override {}
    void resetForAttempt(bool) override {}
    void allowBoosting(bool) override {}
    void allowPlasmaDelivery(bool) override {}
    void setInfiniteFuel(bool) override {}
    void die(bool, bool, bool) override {}
    void setDelayedRespawn(bool, gaObject*, float) override {}
    void collectPlasma(gaObject*, bool) override {}
    void selectTarget(const elVec3&, bool, bool) override {}
    bool getTargetDirection(elVec3&) const override { return false; }
    float getRespawnTimer() const override { return 0.0f; }
    float getRadius() const override { return 0.5f; }
    const elMatrix34& getTransform() const override { return transform; }
    void setStatisticsBase(float) override {}
    void addLevelResults() override {}
    void stopLoopSounds() override {}
    elMatrix34 transform;
};

// Its destructor records when the back end frees the effect manager, so the test can compare that
// moment with the ship's.
class Effects : public gaVisualEffectManager {
public:
    ~Effects() override { g_events->push_back("effects freed"); }
    void update() override {}
    void stopAll() override {}
    elSSP<elVisual3d> spawn(const gaEffectSpawn&) override { return {}; }
    void stop(int32_t, bool) override {}
    bool isKindActive(int32_t) const override { return false; }
    void forget(const gaEffectAnchor*) override {}
};

// Only counts loadResources and releaseResources, so a second call of either shows up as a count
// of 2.
class Counted : public gaState {
public:
    void loadResources() override { ++loads; }
    void releaseResources() override { ++releases; }
    void update() override {}
    int loads = 0;
    int releases = 0;
};

// A screen over the level that says when it exits and releases.
class Recorded : public gaState {
public:
    void exit() override { g_events->push_back("pause exited"); }
    void releaseResources() override { g_events->push_back("pause released"); }
    void update() override {}
};

class BackEndTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_events = &events;
        addScript("defines", "");
        addScript("levels/cma/level", "");
        gaPlayerLocal::factory = []() -> gaPlayerLocal* { return new Ship(); };
        gaVisualEffectManager::setFactory([]() -> gaVisualEffectManager* { return new Effects(); });
        // The level index the back end loads under during these tests; TearDown puts it back to 0.
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
    }
    void TearDown() override {
        gaPlayerLocal::factory = nullptr;
        gaVisualEffectManager::setFactory(nullptr);
        gaCurrentLevel::instance()->levelIndex = 0;
        // Switching left pending by one test must not carry over into the next.
        gaStateManager::resetSwitching();
        GameTest::TearDown();
    }
    std::vector<std::string> events;
};

}  // namespace

// Loading twice or releasing twice does the work once; the ship goes before the visual effects
// it holds references into; the level track is asked for after a short delay.
TEST_F(BackEndTest, LoadAndReleaseOnceEachInASafeOrder) {
    gaBEManager* back = gaBEManager::ensure();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->findState("gaStateLevel"), gaStateLevel::get());
    EXPECT_EQ(gaStateLevel::get()->kind, gaState::kBackEnd);
    Counted menu;
    back->registerState(&menu, "gaPauseMenu");

    // A second call must not load again: menu.loads stays 1 and only one set of views is made.
    back->loadResources();
    back->loadResources();
    EXPECT_EQ(menu.loads, 1);
    EXPECT_EQ(gaGame::instance()->viewsCreated, 1);
    EXPECT_TRUE(gaGame::instance()->views[gaGame::kWarpView]);
    ASSERT_NE(gaPlayerList::get(), nullptr);
    EXPECT_NE(gaPlayerList::get()->firstPlayer(), nullptr);
    gaJukebox* jukebox = gaJukebox::instance();
    EXPECT_STREQ(jukebox->levelTrack.getString(), "music/ingame/1_helios");
    EXPECT_TRUE(jukebox->levelRequested);
    EXPECT_FLOAT_EQ(jukebox->delay, 0.25f);
    EXPECT_FALSE(audio.banks.empty());

    back->releaseResources();
    back->releaseResources();
    EXPECT_EQ(menu.releases, 1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"ship visuals released", "ship freed", "effects freed"}));
    EXPECT_EQ(gaPlayerList::get(), nullptr);
    EXPECT_EQ(gaGame::instance()->viewsCreated, 0);
    // The manager outlives the test while menu is a local, so the last registered state is dropped
    // before menu goes out of scope. The jukebox singleton's playlist and delay are reset for the
    // same reason.
    back->states.pop_back();
    jukebox->clearPlaylist();
    jukebox->delay = 0.0f;
}

// The game's end inside a level (here over its pause) exits the screen shown, then releases the
// level as leaving it does; ending again, or after the level was left, releases nothing twice.
TEST_F(BackEndTest, TheGamesEndLeavesALevelStillRunningOnce) {
    struct Case {
        const char* name;
        bool leftBefore;
        std::vector<std::string> atEnd;
    };
    const std::vector<std::string> leaving = {
        "pause exited", "pause released", "ship visuals released", "ship freed", "effects freed"};
    const Case cases[] = {{"quit inside the level", false, leaving},
                          {"quit after leaving it", true, {}}};
    gaBEManager* back = gaBEManager::ensure();
    ASSERT_NE(back, nullptr);
    Recorded pause;
    back->registerState(&pause, "gaPauseMenu");
    gaGame* game = gaGame::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The back end is made active and loaded, the pause screen set, and one update makes it
        // current, so the shutdown meets a level with a screen shown.
        gaStateManager::setActive(back);
        back->loadResources();
        back->setState(&pause);
        back->update();
        ASSERT_EQ(gaStateManager::currentState(), &pause);
        // Leaving by hand first, so the shutdown afterwards finds nothing left to release and its
        // event list stays empty.
        if (c.leftBefore) {
            pause.exit();
            back->releaseResources();
        }
        events.clear();
        game->shutdown();
        EXPECT_EQ(events, c.atEnd);
        EXPECT_EQ(back->resourcesLoaded, 0);
        EXPECT_EQ(gaPlayerList::get(), nullptr);
        EXPECT_EQ(game->viewsCreated, 0);
        events.clear();
        // A second shutdown must record nothing, since every release has already happened once.
        game->shutdown();
        EXPECT_TRUE(events.empty());
        gaStateManager::resetSwitching();
    }
    back->states.pop_back();
    gaJukebox::instance()->clearPlaylist();
    gaJukebox::instance()->delay = 0.0f;
}

// The game's init makes the run-long singletons and asks for the boot state, which goes to the
// front end's logos through the loading screen once the start-up fade is over.
TEST_F(BackEndTest, InitRequestsTheBootStateWhichGoesToTheLogos) {
    class Front : public gaStateManager {
    public:
        Front() : gaStateManager(gaState::kFrontEnd) { registerState(&logos, "gaLogos"); }
        void loadResources() override {}
        void releaseResources() override {}
        void prepareViews() override {}
        Counted logos;
    };
    // The factory is a lambda with no captures, so it reaches made only through this static
    // pointer.
    static Front* front = nullptr;
    Front made;
    front = &made;
    gaStateManager::frontEndFactory = []() -> gaStateManager* { return front; };
    gaGame* game = gaGame::instance();
    game->init();
    EXPECT_EQ(gaStateManager::active(), &made);
    EXPECT_STREQ(gaStateManager::pendingState()->getName(), "gaStateBoot");
    // One frame of 1/30 s: the boot state becomes current and already has the loading screen
    // pending, aimed at the front end's logos.
    game->update(1, 1.0f / 30.0f);
    EXPECT_EQ(gaStateManager::currentState(), gaStateBoot::get());
    EXPECT_EQ(gaStateManager::pendingState(), gaLoadingScreen::get());
    EXPECT_EQ(gaLoadingScreen::get()->target, &made.logos);
    gaStateManager::frontEndFactory = nullptr;
    // The views that init made are released so that later tests start without them.
    game->releaseViews();
}
