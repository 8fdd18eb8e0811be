#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "game/frontend/gaMenu.h"

class elVisual2d;
class gaUILayeredItem;

// The in-level pause overlay: freezes the level, dims it under a grid, shows the level's title
// with its goal icon and the best result with its stars, and offers Play, Restart, Options and
// Quit. Escape, Back, pad Start or a three-finger touch resume at once. Every way out lets the
// time-scale blend run again.
class gaPauseMenu : public gaMenu {
public:
    enum Button : int32_t { kRestart = 0, kOptions = 1, kQuit = 3, kPlay = 4 };
    static constexpr int32_t kButtonSlots = 5;

    static gaPauseMenu* instance();

    gaPauseMenu();
    ~gaPauseMenu() override;

    void loadResources() override;
    void releaseResources() override;
    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;

    float savedTimeScale = 1.0f;
    // -1 while a touch held at the pause is down, then 0.2 s counting to 0.
    float inputDelay = 0.0f;
    bool leaving = false;
    bool restart = false;

private:
    void buildBestPanel(int32_t level, int32_t kind);
    void finishLeaving();
    void resume();

    elSSP<gaUILayeredItem> buttons_[kButtonSlots];
    elSSP<gaUILayeredItem> goalIcon_;
    elSSP<gaUILayeredItem> stars_[3];
    elSSP<elVisual2d> title_;
    elSSP<elVisual2d> bestResult_;
    elSSP<elVisual2d> bestScore_;
    elSSP<elVisual2d> grid_;
};
