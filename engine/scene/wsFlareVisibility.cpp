/*
 * Computes a flare's size and intensity from its distance, steps its visibility fade, and decides
 * which volume pass a light kind joins.
 */
#include "engine/scene/wsFlareVisibility.h"

wsFlareStrength wsFlareStrengthFor(int32_t kind, const float distanceFade[6], float facing,
                                   float distance) {
    wsFlareStrength out;
    // Only kinds 2 and 3 get a strength, and others return a default wsFlareStrength; kind 3
    // ignores facing.
    if (kind != 2 && kind != 3) return out;
    if (kind == 3) facing = 1.0f;
    const float nearDistance = distanceFade[0], farDistance = distanceFade[3];
    float s = 0.0f;
    // Equal distances leave no span to fade over: nearer is near, farther is far.
    if (farDistance != nearDistance)
        s = (distance - nearDistance) / (farDistance - nearDistance);
    else
        s = distance > nearDistance ? 1.0f : 0.0f;
    // With near 10, far 30 and distance 25, s = 0.75, so the size lies 75% of the way from
    // distanceFade[1] to distanceFade[4].
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    out.sizeFactor = distanceFade[1] + s * (distanceFade[4] - distanceFade[1]);
    out.intensity = (distanceFade[2] + s * (distanceFade[5] - distanceFade[2])) * facing;
    return out;
}

float wsStepFlareFade(float fade, bool seen) {
    fade += seen ? kFlareFadeStep : -kFlareFadeStep;
    // The fade moves one step toward 1 or 0 and is clamped to 0..1.
    return fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
}

// Pass 0 takes every kind except 1, and other passes take every kind except 0.
bool wsLightInVolumePass(int32_t kind, uint32_t pass) { return pass == 0 ? kind != 1 : kind != 0; }
