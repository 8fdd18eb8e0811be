#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"

// Timed fades of the render layers to black or white on the game thread. Each of the 12 layers
// has an amount per screen (0 none, -1 black, +1 white) that moves towards its target at a rate
// per second; every update pushes the running amounts into the graphics device's layer fades,
// on the channel the fade's mode picks (0: drawn right after the layer, 1: over the whole frame
// at its end, 2: neither). Game states fade layer 0 and wait for the fade to settle. The main
// loop makes the one fader and updates it once a frame, just before the frame is presented.
class elLayerFader : public elSingleton<elLayerFader> {
public:
    static constexpr int32_t kLayers = 12;
    static constexpr int32_t kScreens = 2;
    // Updates after a fade ends in which isFading still answers true, so that the frames in
    // flight show the final amount before the game moves on.
    static constexpr int32_t kSettleUpdates = 4;

    // Makes the one fader unless it exists.
    static void create();

    elLayerFader();

    // frames: display refreshes the last presented frame took (counted up to 4); period:
    // seconds of one refresh.
    void update(uint32_t frames, float period);
    // Layer 0 on both screens from wherever its amount stands towards target in duration
    // seconds; the same target and mode again starts nothing.
    void startFade(int32_t mode, float target, float duration);
    void fadeIn(float duration) { startFade(1, 0.0f, duration); }
    void fadeOut(float duration) { startFade(1, -1.0f, duration); }
    // Layer 0 black at once, nothing running.
    void reset();
    // Layer 0 runs, or ended less than five updates ago.
    bool isFading() const;

    float value(int32_t layer, int32_t screen) const { return value_[entry(layer, screen)]; }
    float target(int32_t layer, int32_t screen) const { return target_[entry(layer, screen)]; }
    int32_t mode(int32_t layer, int32_t screen) const { return mode_[entry(layer, screen)]; }

private:
    static int32_t entry(int32_t layer, int32_t screen) { return layer * kScreens + screen; }
    // The device's fade channels of a layer for one entry's amount and mode.
    static void push(int32_t layer, int32_t screen, int32_t mode, float value);

    float rate_[kLayers * kScreens];
    float value_[kLayers * kScreens] = {};
    float target_[kLayers * kScreens] = {};
    int32_t mode_[kLayers * kScreens];
    uint8_t running_[kLayers][kScreens] = {};
    uint8_t layerRunning_[kLayers] = {};
    int32_t settle_[kLayers][kScreens] = {};
};
