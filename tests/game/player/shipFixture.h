#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual3d.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaPlayerList.h"
#include "game/core/gaStateLevel.h"
#include "game/frontend/gaCurrentLevel.h"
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

// An effects service that shows nothing and remembers every effect started, and how many of
// each kind still play.
class RecordedEffects : public gaVisualEffectManager {
public:
    void update() override {}
    void stopAll() override { active.clear(); }
    elSSP<elVisual3d> spawn(const gaEffectSpawn& request) override {
        started.push_back(request);
        ++active[request.kind];
        return elSSP<elVisual3d>(new elVisual3d());
    }
    void stop(int32_t kind, bool all) override {
        if (active[kind] > 0) active[kind] = all ? 0 : active[kind] - 1;
    }
    bool isKindActive(int32_t kind) const override {
        auto found = active.find(kind);
        return found != active.end() && found->second > 0;
    }
    void forget(const gaEffectAnchor*) override {}

    // The last effect of the kind started; null when none was.
    const gaEffectSpawn* last(int32_t kind) const {
        for (auto it = started.rbegin(); it != started.rend(); ++it) {
            if (it->kind == kind) return &*it;
        }
        return nullptr;
    }

    std::vector<gaEffectSpawn> started;
    std::map<int32_t, int32_t> active;
};

// The graphics device with a window that always has the focus: a test screen never asks the
// game to pause.
class ScreenDevice : public wsGraphicsDevice {
public:
    bool isWindowForeground() override { return true; }
};

// A level played through the real in-level state, level world, ship and input mapping: a real
// Lua host runs the level script, the pad and mouse are scripted, every step is 1/30 s.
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
        level = gaStateLevel::ensure();
    }
    void TearDown() override {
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
        level->enter();
    }
    // One frame of one substep; a button press lasts one frame. With a state manager, the
    // manager's update (its switches, then the current state's update).
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            input().updateTouches();
            if (manager != nullptr) {
                manager->update();
            } else {
                level->update();
            }
            pad().pressed = 0;
            pad().changed = false;
        }
    }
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

    std::vector<std::string> events() {
        std::vector<std::string> out;
        elScriptValue list = gaLevelScriptHost::instance()->getContext()->getGlobal("events");
        for (int32_t i = 0; i < list.length(); ++i) out.push_back(list.getFieldAt(i).toString());
        return out;
    }

    FakePad& pad() { return inputs.device.pad; }
    FakePC& mouse() { return inputs.device.pc; }
    gaShip& ship() { return *gaShip::first(); }
    gaLevelWorld& world() { return *static_cast<gaLevelWorld*>(gaWorld::get()); }
    gaLevelObject& object(const char* name) {
        return *static_cast<gaLevelObject*>(world().findObjectByName(name));
    }
    gaObjectPlasma& plasma(const char* name) { return static_cast<gaObjectPlasma&>(object(name)); }
    gaObjectSun& sun(int32_t index) { return *world().suns[index]; }

    FakeInputManager inputs;
    std::unique_ptr<RecordedEffects> effects;
    std::unique_ptr<ScreenDevice> screen;
    gaPlayerList* players = nullptr;
    gaStateLevel* level = nullptr;
    gaStateManager* manager = nullptr;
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
