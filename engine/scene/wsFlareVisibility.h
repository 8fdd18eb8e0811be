#pragma once

#include <cstdint>

// How strongly a flare shows, before its measured visibility: the intensity multiplies its
// colour and the size factor its sprite. Kinds 2 and 3 fade between a near and a far distance
// (near distance, size factor, intensity; far distance, size factor, intensity); kind 2 also by
// how squarely it faces the camera (facing = -(forward . direction); kind 3 counts as 1). Every
// other kind is 1 and 1.
struct wsFlareStrength {
    float intensity = 1.0f;
    float sizeFactor = 1.0f;
};
wsFlareStrength wsFlareStrengthFor(int32_t kind, const float distanceFade[6], float facing,
                                   float distance);

// The visibility fade moves a third of the way per frame towards seen (a query of the frame
// before counted pixels) or hidden, within 0..1.
constexpr float kFlareFadeStep = 0.33f;
float wsStepFlareFade(float fade, bool seen);

// Light volumes: pass 0 draws spheres (every light but spots), pass 1 half-spheres (every light
// but points).
bool wsLightInVolumePass(int32_t kind, uint32_t pass);
