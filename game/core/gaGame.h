#pragma once

#include <cstdint>

#include "engine/core/elGame.h"

// The game object. For now it is the application the engine's threads need: its title, which
// names the window, the message boxes and the save folder, and a frame update that has nothing
// to do yet.
class gaGame : public elGame {
public:
    // The factory the program entry gives elGame::setFactory.
    static elGame* create();
    // The game object, made on first use (on the window thread, during start-up).
    static gaGame* instance() { return static_cast<gaGame*>(elGame::getInstance()); }

    bool init() override { return true; }
    void update(int32_t, float) override {}
    const char* getTitle() override { return "Kestavo"; }
};
