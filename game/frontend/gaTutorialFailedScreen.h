#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "game/frontend/gaMenu.h"

class elVisual2d;

// Interrupts a scripted level when the player broke the rule of a tutorial step: dims the
// level, shows the reason the level script chose and, after a tap or a button, returns to the
// running level, where the ship respawns at the place the script named. The reason and the
// place come from the level state's tutorial-failed request.
class gaTutorialFailedScreen : public gaMenu {
public:
    static gaTutorialFailedScreen* instance();

    gaTutorialFailedScreen();
    ~gaTutorialFailedScreen() override;

    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;
    void onInputDeviceChanged(bool pad) override;

    bool leaving = false;
    // Seconds before the prompt may appear, and the prompt's alpha.
    float delay = 1.0f;
    float promptAlpha = 0.0f;

private:
    elSSP<elVisual2d> grid_;
    elSSP<elVisual2d> reason_;
    elSSP<elVisual2d> prompt_;
    elSSP<elVisual2d> promptGlyphs_;
};
