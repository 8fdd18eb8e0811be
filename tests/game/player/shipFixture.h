#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual3d.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaStateLevel.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/frontend/gaAchievements.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/player/gaAsteroidBelt.h"
#include "game/player/gaObjectPlasma.h"
#include "game/player/gaObjectStation.h"
#include "game/player/gaPlayer.h"
#include "game/player/gaShip.h"
#include "game/presentation/gaPresentation.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "tests/game/core/gameFixture.h"
#include "tests/game/core/inputFakes.h"
#include "tests/game/core/recordedEffects.h"

// A demo script as the data folder holds it, by its name below "scripts" ("levels/training").
inline std::string demoScript(const std::string& name) {
    std::ifstream in(std::string(KESTAVO_DATA_SOURCE) + "/scripts/" + name + ".luac");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script of a demo level as the data folder holds it.
inline std::string demoLevel(const char* name) {
    return demoScript(std::string("levels/") + name + "/level");
}

// What the level script's hooks wrote to its global list "events", in order.
inline std::vector<std::string> levelScriptEvents() {
    std::vector<std::string> out;
    elScriptValue list = gaLevelScriptHost::instance()->getContext()->getGlobal("events");
    for (int32_t i = 0; i < list.length(); ++i) out.push_back(list.getFieldAt(i).toString());
    return out;
}

// The graphics device with a window that always has the focus: a test screen never asks the
// game to pause.
class ScreenDevice : public wsGraphicsDevice {
public:
    bool isWindowForeground() override { return true; }
};

// A record that the game makes on first use and keeps for the run (the current level, the save
// game, the campaign, the achievements). One that did not exist when the fixture was made goes
// with the fixture: a later fixture that stands in a record of its own (CampaignRecords) would
// otherwise hide it for good, with nothing left to hold it.
template <class Record>
class FirstUseRecord {
public:
    FirstUseRecord() = default;
    FirstUseRecord(const FirstUseRecord&) = delete;
    FirstUseRecord& operator=(const FirstUseRecord&) = delete;
    ~FirstUseRecord() {
        if (!existed_) delete Record::getInstance();
    }

private:
    const bool existed_ = Record::getInstance() != nullptr;
};

// A level played through the real in-level state, level world, ship and input mapping: a real
// Lua host runs the level script, the pad and mouse are scripted, every step is 1/30 s. The
// back end is the game's own, with the in-level menus registered, and every step is its update:
// the ship's requests for the pause menu or the tutorial-failed screen switch states as in the
// game. The level's HUD and tutorial messages are left out (they have tests of their own), so
// that these tests see what the ship and the world do.
class ShipTest : public GameTest {
protected:
    // The level script's hooks write what happened into the global "events", in order.
    static constexpr const char* kRecorder =
        "events = {}\n"
        "local function note(what) events[#events + 1] = what end\n"
        "function playerLaunched() note('launched') end\n"
        "function plasmaCollected(e) note('collected ' .. e) end\n"
        "function firedPlasma() note('fired') end\n"
        "function plasmaAbsorbed() note('absorbed') end\n"
        "function sunStabilised() note('stabilised') return true end\n"
        "function playerRespawned() note('respawned') end\n";

    void SetUp() override {
        GameTest::SetUp();
        addScript("defines", "");
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
        gaRegisterPresentation();
        // The ship's tests play without the level's intro banner, which holds the ship until it
        // has gone (the banner has tests of its own).
        gaLevelIntro::destroy();
        gaLevelIntro::setFactory(nullptr);
        gaRegisterPlayer();
        gaWorld::ensure();
        input().reset();
        players = new gaPlayerList();
        back = gaBEManager::ensure();
        gaStateManager::resetSwitching();
        gaStateManager::setActive(back);
        // A pause left open when a test ended holds the time-scale blends.
        gaTimeScaleBlend::instance() = gaTimeScaleBlend();
        level = gaStateLevel::ensure();
    }
    void TearDown() override {
        // Whatever shows over the level lets go of what it built, as the game's end does.
        if (gaState* shown = gaStateManager::currentState(); shown != nullptr && shown != level)
            shown->exit();
        gaStateManager::resetSwitching();
        level->releaseResources();
        if (effects && gaVisualEffectManager::get() == effects.get()) {
            gaVisualEffectManager::set(nullptr);
        }
        effects.reset();
        if (screen) {
            gaGame::instance()->releaseViews();
            screen.reset();
        }
        gaPlayerList::destroy();
        gaWorld::destroy();
        gaWorld::setFactory(nullptr);
        gaGameCamera::setFactory(nullptr);
        gaPlayerLocal::factory = nullptr;
        for (int32_t type : {gaLevelObject::kPlasma, gaLevelObject::kStation, gaLevelObject::kBelt})
            gaLevelWorld::setMaker(type, nullptr);
        gaObjectPlasma::clearRespawnQueue();
        input().reset();
        GameTest::TearDown();
    }

    static gaInputManager& input() { return *gaInputManager::instance(); }

    // Effects the ship starts are recorded from here on.
    RecordedEffects& recordEffects() {
        effects = std::make_unique<RecordedEffects>();
        gaVisualEffectManager::set(effects.get());
        return *effects;
    }
    // A graphics device and the game's views, so that pointer points reach the level through
    // the main view's camera (which the level's camera moves). Call before play().
    void useScreen() {
        screen = std::make_unique<ScreenDevice>();
        createViewsOn1024x768();
    }
    // Where a level point shows on the main view's screen.
    elVec2 screenOf(const elVec3& point) {
        elViewport& view = *gaGame::instance()->getView(0);
        float x = 0.0f, y = 0.0f;
        screen->projectToScreen(*view.camera, point, x, y, view);
        return elVec2{x, y};
    }
    // The mouse's left button goes down over a level point (a touch there).
    void touchAt(const elVec3& point) {
        mouse().cursor = screenOf(point);
        mouse().down = {elInputCode::mouseLeft};
    }
    void releaseTouch() { mouse().down.clear(); }

    // Loads the level script as the free-play level and starts it as the game does.
    void play(const std::string& script) {
        addScript("levels/cma/level", std::string(kRecorder) + script);
        level->loadResources();
        ASSERT_EQ(level->loadFailed, 0);
        start();
    }
    // Hands the loaded level to the back end, as the loading screen does, and enters it as the
    // back end's next update does; that update's substep of the level is the first step().
    void start() {
        back->setState(level);
        gaStateManager::switchStates();
    }
    // One frame of one substep; a button press lasts one frame.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            input().updateTouches();
            back->update();
            pad().pressed = 0;
            pad().changed = false;
        }
    }
    // Leaves the pause menu by the pad's Start, as a player resumes, and steps back into the
    // level.
    void resume() {
        pressPad(gaInputManager::kPadStart);
        step(2);
    }
    // The state the back end shows.
    static const gaState* shownState() { return gaStateManager::currentState(); }
    // Steps until the condition holds; false when it never did within the limit.
    template <class Condition>
    bool stepUntil(Condition condition, int limit = 900) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            step();
        }
        return condition();
    }
    // Fires the held plasma with the right trigger (in pad mode at the selected sun).
    void fireWithPad() {
        pad().triggers[1] = 1.0f;
        step();
        pad().triggers[1] = 0.0f;
    }
    void pressPad(uint32_t mask) {
        pad().pressed |= mask;
        pad().changed = true;
    }
    // The ship waits out its aim lock, then launches with the pad's A.
    void launchWithPad() {
        step(31);
        pressPad(gaInputManager::kPadA);
        step();
    }

    std::vector<std::string> events() { return levelScriptEvents(); }

    FakePad& pad() { return inputs.device.pad; }
    FakePC& mouse() { return inputs.device.pc; }
    gaShip& ship() { return *gaShip::first(); }
    gaLevelWorld& world() { return *static_cast<gaLevelWorld*>(gaWorld::get()); }
    gaLevelObject& object(const char* name) {
        return *static_cast<gaLevelObject*>(world().findObjectByName(name));
    }
    gaObjectPlasma& plasma(const char* name) { return static_cast<gaObjectPlasma&>(object(name)); }
    gaObjectSun& sun(int32_t index) { return *world().suns[index]; }

    // First, so that they go last.
    FirstUseRecord<gaCurrentLevel> currentLevelRecord;
    FirstUseRecord<gaSaveGameManager> saveRecord;
    FirstUseRecord<gaProgression> campaignRecord;
    FirstUseRecord<gaAchievements> achievementsRecord;
    FakeInputManager inputs;
    std::unique_ptr<RecordedEffects> effects;
    std::unique_ptr<ScreenDevice> screen;
    gaPlayerList* players = nullptr;
    gaBEManager* back = nullptr;
    gaStateLevel* level = nullptr;
};

// The level of the headless win: one station, one sun 10 short of balance, one plasma of 10
// straight ahead of the station.
inline const char* kWinLevel =
    "FieldSize = {30, 20}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, OuterRadius = 3,\n"
    "   LaunchPosition = true, InitialRotation = 0},\n"
    "  {Type = 0, Name = 'Sun', Pos = {10, 5, 0}, Radius = 3, Energy = 90, ExpendRate = 0,\n"
    "   Nova = {MaxDistance = 5, Duration = 1, MinForce = 0, MaxForce = 0}},\n"
    "  {Type = 2, Name = 'P', Pos = {0, -4, 0}, Radius = 0.5, Energy = 10},\n"
    "}\n";
