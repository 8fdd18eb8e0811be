#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/scene/elVisual3d.h"

class gaObjectSun;

// A sun's shock wave: a sphere that grows from the sun's surface to a maximum distance over a
// duration. The band behind its front pushes and burns a ship exposed to the sun; a nova's
// front destroys the destructible objects it reaches, a super-nova's destroys everything and
// kills the ship. Owned by its sun.
class gaSunWave {
public:
    gaSunWave(gaObjectSun& sun, float duration, float maxDistance, float minForce, float maxForce,
              float bandWidth, int32_t kind);
    ~gaSunWave();
    gaSunWave(const gaSunWave&) = delete;
    gaSunWave& operator=(const gaSunWave&) = delete;

    void update();
    // The opacity factor of the front: 1, falling to 0 over the last 30 % of the wave.
    float fade() const;

    gaObjectSun* sun;
    float duration;
    float time = 0.0f;
    float maxDistance;
    float radius;
    float minForce;
    float maxForce;
    float bandWidth;
    bool alive = true;
    bool shipHit = false;
    int32_t kind;
    bool slowMotionReleased = false;
    // The front, the glow behind it and the ripple in space; made only where the level is
    // shown.
    elSSP<elVisual3d> waveVisual, glowVisual, warpVisual;
    float warpAnimLength = 0.0f, glowAnimLength = 0.0f, waveAnimLength = 0.0f;

private:
    void makeVisuals();
    void placeVisuals();
    void end();
    void actOnShip();
    void actOnWorld();
};
