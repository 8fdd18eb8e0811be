#pragma once
// The least game the engine's services ask for: its title, which names the save folder and
// captions the message boxes.
#include "engine/core/elGame.h"

class TitledGame : public elGame {
public:
    bool init() override { return true; }
    void update(int32_t, float) override {}
    const char* getTitle() override { return "Kestavo"; }
};

// Makes a TitledGame the game the engine creates on first use.
inline void useTitledGame() {
    static TitledGame game;
    elGame::setFactory([]() -> elGame* { return &game; });
}
