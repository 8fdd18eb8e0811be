#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"

// Screen fades to black, to white or to a partial darkening, timed on the game thread: a fade
// amount for each of the 12 render layers on each of two screens, moved towards its target at
// a fixed rate per second and pushed into the graphics device's per-layer fade values (0 no
// fade, -1 black, +1 white). The game thread makes the one instance at start-up and updates it
// once per frame; game states start fades and wait for them. Game thread only.
class elLayerFader : public elSingleton<elLayerFader> {
public:
    static constexpr int32_t kLayers = 12;
    static constexpr int32_t kScreens = 2;

    // The fader, made on the first call.
    static elLayerFader* ensure();

    elLayerFader();

    // Advances every running fade by frames display refreshes of seconds each (at most 4).
    void update(uint32_t frames, float seconds);
    // A fade of layer 0 on both screens towards target over duration seconds, from wherever
    // the amount stands; the current target and mode start nothing. Mode 0 shows the amount
    // right after the layer, mode 2 not at all, any other mode over the whole frame.
    void startFade(int32_t mode, float target, float duration);
    void fadeIn(float duration) { startFade(1, 0.0f, duration); }
    void fadeOut(float duration) { startFade(1, -1.0f, duration); }
    // Layer 0 at once fully black, nothing running.
    void reset();
    // Layer 0's fade runs or has ended less than five updates ago.
    bool isFading() const;
    float getValue(int32_t layer, int32_t screen) const { return value_[entry(layer, screen)]; }

private:
    static int32_t entry(int32_t layer, int32_t screen) { return layer * kScreens + screen; }
    void push(int32_t layer, int32_t screen) const;

    float rate_[kLayers * kScreens];
    float value_[kLayers * kScreens] = {};
    float target_[kLayers * kScreens] = {};
    int32_t mode_[kLayers * kScreens];
    uint8_t running_[kLayers][kScreens] = {};
    uint8_t layerRunning_[kLayers] = {};
    int32_t settle_[kLayers][kScreens] = {};
};
