#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "game/core/gaState.h"

class elViewport;
class elVisual2d;

// The way between the front end and the back end: releases the side being left, prepares the
// views of the side being entered and loads its resources while the asynchronous render thread
// spins a loading icon, since the game thread is blocked for the whole load. Fades on layer 0
// hide the switch. Belongs to no manager.
class gaLoadingScreen : public gaState {
public:
    // Spins the icon on the asynchronous render thread.
    class loadingAnimation : public elGraphicsDevice::asyncRenderCallback {
    public:
        void render(uint32_t frames, float period) override;
        std::atomic<gaLoadingScreen*> screen{nullptr};
    };

    static gaLoadingScreen* ensure();
    static gaLoadingScreen* get() { return s_instance; }
    ~gaLoadingScreen() override;

    // Switches to target through this screen, loading the target's side.
    void gotoState(gaState* target);
    void enter() override;
    void exit() override;
    void update() override;

    int32_t toKind = 0;
    gaState* target = nullptr;
    uint8_t releaseOld = 1;
    elSSP<elViewport> view;
    loadingAnimation animation;
    elSSP<elVisual2d> icon;
    elSSP<elVisual2d> background;
    int32_t phase = 0;

private:
    static inline gaLoadingScreen* s_instance = nullptr;
};
