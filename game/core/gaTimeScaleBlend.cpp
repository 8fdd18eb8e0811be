/*
 * Drives the game's time scale through one shared blend: blendTo records a start and a target,
 * step advances the blend by unscaled substep time and writes the interpolated scale, and gaTimer
 * counts scaled step time up, or down to zero.
 */
#include "game/core/gaTimeScaleBlend.h"

#include "game/core/gaGame.h"

gaTimeScaleBlend& gaTimeScaleBlend::instance() {
    static gaTimeScaleBlend blend;
    return blend;
}

void gaTimeScaleBlend::blendTo(float target, float seconds, bool clearPause) {
    float& scale = gaGame::instance()->timeScale;
    if (target == scale && active == 0) return;
    cleared = 0;
    // Zero, negative or NaN durations all set the scale at once, since none of them compares
    // greater than 0.
    if (!(seconds > 0.0f)) {
        scale = target;
        active = 0;
    } else {
        from = scale;
        to = target;
        duration = seconds;
        t = 0.0f;
        active = 1;
    }
    if (clearPause) paused = 0;
}

void gaTimeScaleBlend::step(float stepTime) {
    if (active == 0 || paused != 0) return;
    t += stepTime;
    if (duration <= t) {
        t = duration;
        active = 0;
    }
    gaGame::instance()->timeScale = from + (to - from) * (t / duration);
}

void gaTimer::update() {
    if (countDown != 0) {
        value -= gaGame::scaledStepTime;
        if (value < 0.0f) value = 0.0f;
    } else {
        value += gaGame::scaledStepTime;
    }
}
