#pragma once

// Header only: the menu tests share it.
#include <gtest/gtest.h>

#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLoadingScreen.h"
#include "game/core/gaState.h"
#include "tests/game/presentation/uiScreenFixture.h"

// A state manager that only switches.
class SwitchingManager : public gaStateManager {
public:
    explicit SwitchingManager(int32_t kind) : gaStateManager(kind) {}
    void loadResources() override { ++loads; }
    void releaseResources() override { ++releases; }
    void prepareViews() override {}
    int loads = 0;
    int releases = 0;
};

// A state that counts its enters.
class CountingState : public gaState {
public:
    void enter() override { ++enters; }
    void update() override {}
    int enters = 0;
};

// The game object with its views on the null device at the UI size of the device (2048 x 1536,
// UI scale 1), the layer fader, front- and back-end managers, and the game input manager's
// touches set by hand. Steps run the active manager, then the fader, as the game loop does.
struct MenuFixture : UIScreenFixture {
    // One game object for every menu test; another fixture may have made a different game
    // the engine's since (the save tests' titled game), so it is handed back each time.
    static void SetUpTestSuite() {
        static elGame* made = nullptr;
        if (made == nullptr) {
            elGame::setFactory(gaGame::create);
            made = elGame::getInstance();
        } else {
            elGame::setFactory([]() -> elGame* { return made; });
        }
    }
    void SetUp() override {
        UIScreenFixture::SetUp();
        game = gaGame::instance();
        game->timeScale = 1.0f;
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
        game->createViews(false, false);
        view = game->getView(0);
        ASSERT_TRUE(view);
        gaStateManager::resetSwitching();
        gaStateManager::setFrontEnd(&front);
        gaStateManager::setActive(&front);
        clearTouches();
        fader.reset();
    }
    void TearDown() override {
        gaStateManager::resetSwitching();
        clearTouches();
        view.release();
        game->releaseViews();
        UIScreenFixture::TearDown();
    }
    gaInputManager& touch() { return *gaInputManager::instance(); }
    // The pointer part of the game input manager back to no touch (its reset would make the
    // save manager, which the save tests make themselves).
    void clearTouches() {
        touch().touches.clear();
        touch().previousTouchCount = 0;
        touch().tapped = 0;
        touch().wheelDelta = 0;
        touch().padMode = 0;
    }
    // A tap released this step at (x, y).
    void tapAt(float x, float y) {
        touch().touches.clear();
        touch().previousTouchCount = 1;
        touch().tapped = 1;
        touch().touchPosition = elVec2(x, y);
    }
    // One finger on the screen this step; began tells a new touch from a held one.
    void holdAt(float x, float y, bool began) {
        touch().touches.assign(1, elVec2(x, y));
        touch().previousTouchCount = began ? 0 : 1;
        touch().tapped = 0;
    }
    void release() {
        touch().previousTouchCount = static_cast<int32_t>(touch().touches.size());
        touch().touches.clear();
        touch().tapped = 0;
    }
    FakeInputDevice& pad() { return input.devices[0]; }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            if (gaStateManager* manager = gaStateManager::active()) manager->update();
            fader.update(1, 1.0f / 30.0f);
            touch().tapped = 0;
            touch().wheelDelta = 0;
            pad().settle();
        }
    }

    gaGame* game = nullptr;
    elSSP<elViewport> view;
    elLayerFader fader;
    SwitchingManager front{gaState::kFrontEnd};
};
