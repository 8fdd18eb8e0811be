/*
 * Tests the level state against logging fakes for the world, ship, intro, HUD, tutorials, effects
 * and camera, each writing its calls into one log through a file-level pointer. SetUp installs the
 * fakes as the game's singletons and factories, chooses free play, and supplies an empty defines
 * script and a level script. That script's levelTick appends its two arguments to a global ticks
 * table, and its level_load asks for infinite fuel. SetUp then loads the level and clears the log,
 * so each test sees only its own calls. Order checks compare whole logs, so any extra, missing or
 * reordered call fails them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/elVisual3d.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaCurrentLevel.h"
#include "tests/game/core/gameFixture.h"

namespace {

// note() dereferences this without a check, so fakes may log only after a fixture's SetUp has
// pointed it at that test's log.
std::vector<std::string>* g_log = nullptr;
void note(const std::string& what) { g_log->push_back(what); }

class LoggedWorld : public FakeWorld {
public:
    bool loadLevel(const char* path) override {
        note(std::string("world load ") + path);
        // Loading succeeds only if the base fake loads and playable is set; clearing playable is
        // how a test makes the level's loadFailed become 1.
        return FakeWorld::loadLevel(path) && playable;
    }
    void update() override { note("world"); }
    void reset(bool full) override { note(full ? "world reset full" : "world reset partial"); }
    bool playable = true;
};

class LoggedShip : public gaPlayerLocal {
public:
    void createVisuals() override { note("ship visuals"); }
    void releaseVisuals() override {}
    void update() override { note("ship"); }
    void postStep() override { note("ship post"); }
    void resetForAttempt(bool) override { note("ship reset"); }
    void allowBoosting(bool) override {}
    void allowPlasmaDelivery(bool) override {}
    void setInfiniteFuel(bool) override { note("infinite fuel"); }
    void die(bool, bool, bool) override {}
    void setDelayedRespawn(bool, gaObject*, float) override {}
    void collectPlasma(gaObject*, bool) override {}
    void selectTarget(const elVec3&, bool, bool) override {}
    bool getTargetDirection(elVec3&) const override { return false; }
    // A positive value here stands for a pending respawn, which is what makes showTutorialFailed
    // drop its request.
    float getRespawnTimer() const override { return respawn; }
    float getRadius() const override { return 0.5f; }
    const elMatrix34& getTransform() const override { return transform; }
    void setStatisticsBase(float) override {}
    void addLevelResults() override {}
    void stopLoopSounds() override {}
    float respawn = 0.0f;
    elMatrix34 transform;
};

class LoggedIntro : public gaLevelIntro {
public:
    int32_t getState() const override { return state; }
    void show() override { state = 0; }
    void update() override { note("intro"); }
    void clear() override {}
    void preloadIcon(int32_t type) override { note("icon " + std::to_string(type)); }
    void releaseIcons() override {}
    void setVisible(bool) override {}
    int32_t state = kIdle;
};

class LoggedHUD : public gaHUDManager {
public:
    void buildSunIndicators() override {}
    void reset() override {}
    void update() override { note("hud"); }
    void setVisible(bool) override {}
    void setObjectDisplay(bool) override {}
    void releaseHeldItem() override {}
};

class LoggedTutorials : public gaTutorialManager {
public:
    void update() override { note("tutorials"); }
    void addFromScript(const elScriptValue&) override {}
    void remove(const char*) override {}
    void clear() override {}
    void refreshTexts(bool, bool) override {}
};

class LoggedEffects : public gaVisualEffectManager {
public:
    void update() override { note("effects"); }
    void stopAll() override {}
    elSSP<elVisual3d> spawn(const gaEffectSpawn&) override { return {}; }
    void stop(int32_t, bool) override {}
    bool isKindActive(int32_t) const override { return false; }
    void forget(const gaEffectAnchor*) override {}
};

class LoggedCamera : public gaGameCamera {
public:
    void reset() override {}
    void update() override { note("camera"); }
};

class LevelStateTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_log = &log;
        gaWorld::set(&world);
        gaLevelIntro::set(&intro);
        gaHUDManager::set(&hud);
        gaTutorialManager::set(&tutorials);
        gaVisualEffectManager::set(&effects);
        // The state makes its camera and ship through these factories, so the logging kinds are
        // the ones whose calls reach the log.
        gaGameCamera::setFactory([]() -> gaGameCamera* { return new LoggedCamera(); });
        gaPlayerLocal::factory = []() -> gaPlayerLocal* { return new LoggedShip(); };
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
        addScript("defines", "");
        // The path matches the "world load levels/cma/level" entry, since free play loads this
        // script.
        addScript("levels/cma/level",
                  "ticks = {}\nfunction levelTick(s, u) ticks[#ticks + 1] = s .. ' ' .. u end\n"
                  "function level_load() setInfiniteFuel(true) end\n");
        // A player list must exist before loadResources, which puts the ship into it; TearDown
        // removes it with gaPlayerList::destroy.
        players = new gaPlayerList();
        level = gaStateLevel::ensure();
        level->loadResources();
        // Cleared so the loading done here is not counted in any test's expected log.
        log.clear();
    }
    void TearDown() override {
        level->releaseResources();
        gaPlayerList::destroy();
        gaWorld::set(nullptr);
        gaLevelIntro::set(nullptr);
        gaHUDManager::set(nullptr);
        gaTutorialManager::set(nullptr);
        gaVisualEffectManager::set(nullptr);
        gaGameCamera::setFactory(nullptr);
        gaPlayerLocal::factory = nullptr;
        gaCurrentLevel::instance()->levelIndex = 0;
        GameTest::TearDown();
    }
    // Reads the ticks table from the level script's context; its length counts how often levelTick
    // ran.
    elScriptValue ticks() {
        return gaLevelScriptHost::instance()->getContext()->getGlobal("ticks");
    }

    std::vector<std::string> log;
    LoggedWorld world;
    LoggedIntro intro;
    LoggedHUD hud;
    LoggedTutorials tutorials;
    LoggedEffects effects;
    gaPlayerList* players = nullptr;
    gaStateLevel* level = nullptr;
};

}  // namespace

TEST_F(LevelStateTest, LoadBuildsTheFreePlayLevelAndTheShipAfterTheScript) {
    // As the back end does: the level's release, then the players go.
    level->releaseResources();
    gaPlayerList::destroy();
    players = new gaPlayerList();
    log.clear();
    level->loadResources();
    // The ship is made after the script's level_load: its player calls there are dropped.
    EXPECT_EQ(log, (std::vector<std::string>{"world load levels/cma/level", "ship reset",
                                             "ship visuals", "icon 5"}));
    EXPECT_NE(gaLevelSounds::get(), nullptr);
    EXPECT_EQ(level->loadFailed, 0);
}

TEST_F(LevelStateTest, ASubstepRunsInItsFixedOrderEndingWithLevelTick) {
    level->enter();
    EXPECT_EQ(log, (std::vector<std::string>{"world reset full"}));
    log.clear();
    level->update();
    EXPECT_EQ(log, (std::vector<std::string>{"intro", "ship", "world", "ship post", "tutorials",
                                             "effects", "camera", "hud"}));
    // One update runs levelTick exactly once.
    ASSERT_EQ(ticks().length(), 1);
    // Time scale 0 freezes the state's delays, yet levelTick still comes.
    gaGame::scaledStepTime = 0.0f;
    const float before = level->startSoundDelay;
    level->update();
    EXPECT_FLOAT_EQ(level->startSoundDelay, before);
    ASSERT_EQ(ticks().length(), 2);
    // Entry 1 is the second tick: a scaled step of 0 and an unscaled step of 1/30 s, as the float
    // prints.
    EXPECT_STREQ(ticks().getStringAt(1), "0 0.033333335071802");
}

TEST_F(LevelStateTest, TheLevelStartSoundAndTheTutorialFailedDelay) {
    level->enter();
    audio.shots.clear();
    // Sixteen updates of 1/30 s, about 0.53 s, outlast the start-sound delay, and the sound is
    // still played only once.
    for (int i = 0; i < 16; ++i) level->update();
    ASSERT_EQ(audio.shots.size(), 1u);
    EXPECT_EQ(audio.shots[0].name, "sfx/level/level_start");
    EXPECT_EQ(audio.shots[0].mask, 256u);

    // 0.05 s in scaled steps of 1/30: the second update ends the delay and skips the rest.
    level->showTutorialFailed(0.05f);
    level->showTutorialFailed(3.0f);  // one pending request at a time
    EXPECT_FLOAT_EQ(level->tutorialFailedDelay, 0.05f);
    log.clear();
    level->update();
    EXPECT_FALSE(log.empty());
    log.clear();
    level->update();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(level->tutorialFailedDelay, 0.0f);
    // Nothing while the ship's respawn is pending.
    static_cast<LoggedShip*>(players->firstPlayer())->respawn = 1.0f;
    // With a respawn pending even this request is dropped, so the delay stays 0.
    level->showTutorialFailed(-1.0f);
    EXPECT_EQ(level->tutorialFailedDelay, 0.0f);
}

// A level script that makes no playable level ends as failed once play starts, never as won.
TEST_F(LevelStateTest, AnUnplayableLevelEndsAsFailed) {
    level->releaseResources();
    world.playable = false;
    level->loadResources();
    EXPECT_EQ(level->loadFailed, 1);
    level->enter();
    level->update();
    EXPECT_EQ(world.reasons, std::vector<int32_t>{gaStateLevel::kFinishFailed});
    // A second update reports no second finish: reasons still holds only the first.
    level->update();
    EXPECT_EQ(world.reasons.size(), 1u);
}
