#pragma once

#include "engine/core/elSSP.h"
#include "game/frontend/gaMenu.h"

// A title screen: background, title logo, the maker's and the engine's logos, a turning
// animation, a prompt to tap and a legal notice. A tap anywhere goes to the main menu.
class gaSplashScreen : public gaMenu {
public:
    ~gaSplashScreen() override;
    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;

    // Table order: background, title logo, maker logo, engine logo, prompt, notice, animation.
    elSSP<elVisual2d> sprites[7];
};
