#pragma once

#include <string>

#include "game/core/gaBEManager.h"
#include "tests/game/player/shipFixture.h"

// A level played as the game plays it: the back end's state manager loads its resources (the
// views, the physics world, the HUD, the visual effects and every in-level state, the level
// among them) and switches to the in-level state; every step is the manager's update, so the
// level hands itself on to the next screen as it would in the game.
class BackEndShipTest : public ShipTest {
protected:
    void TearDown() override {
        back->releaseResources();
        ShipTest::TearDown();
        // The next test's back end starts from nothing this one loaded.
        delete back;
    }
    // Loads the level script as the free-play level through the back end and enters it.
    void playThroughBackEnd(const std::string& script) {
        addScript("levels/cma/level", std::string(kRecorder) + script);
        back->loadResources();
        ASSERT_EQ(level->loadFailed, 0);
        gaStateManager::setActive(back);
        back->setState(level);
        step();
        ASSERT_EQ(gaStateManager::currentState(), level);
    }
    static const char* currentStateName() {
        const gaState* state = gaStateManager::currentState();
        return state != nullptr ? state->getName() : "";
    }
};
