#pragma once

#include <cstdint>

// Moves the game's time scale towards a target over a time. One instance for the whole run;
// the pause menu sets paused while it is shown, which holds a blend where it stands.
struct gaTimeScaleBlend {
    float from = 1.0f;
    float to = 1.0f;
    float duration = 1.0f;
    float t = 0.0f;
    uint8_t active = 0;
    uint8_t cleared = 0;  // cleared by every blend
    uint8_t paused = 0;

    static gaTimeScaleBlend& instance();

    // To target over seconds (at once for 0); nothing when target is the scale and no blend runs.
    void blendTo(float target, float seconds, bool clearPause);
    // One substep of unscaled time; writes the game's time scale while a blend runs.
    void step(float stepTime);
    // Stops a running blend where it stands.
    void stop() { active = 0; }
};

// A small timer: counts the scaled step down to 0, or up.
struct gaTimer {
    float value = 0.0f;
    uint8_t countDown = 0;

    void update();
};
