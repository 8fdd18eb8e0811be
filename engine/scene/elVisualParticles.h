#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/scene/elParticleSystem.h"
#include "engine/scene/elVisualGeometry.h"

// A particle system drawn as camera-facing or direction-aligned quads (visual type 3), all in
// one draw, in viewports that draw particles. The draw order's low byte orders it among the
// blended entries. Game thread only.
class elVisualParticles : public elVisualGeometry {
public:
    elVisualParticles() { type = kVisualParticles; }

    elSSP<elParticleSystem> system;
    // The soft-particle shader's two values.
    float softParameters[2] = {};
    // Screen-size limit: projected half sizes above sizeFadeStart fade out, above sizeLimit
    // the particle is not drawn (normalised device units).
    float sizeFadeStart = 0.0f;
    float sizeLimit = 0.0f;
    uint8_t triangles = 0;
    uint8_t secondUv = 0;
    // Fade where the particle meets the scene (needs the scene depth).
    uint8_t softParticles = 0;
    uint8_t limitScreenSize = 0;
};
