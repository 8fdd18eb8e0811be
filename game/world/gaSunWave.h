#pragma once

#include <cstdint>

class gaObjectSun;

// A sun's shock wave: a sphere that grows from the sun's surface to a maximum distance over a
// duration. The band behind its front pushes and burns a ship exposed to the sun; a nova's
// front destroys the destructible objects it reaches, a super-nova's destroys everything and
// kills the ship. Owned by its sun.
class gaSunWave {
public:
    gaSunWave(gaObjectSun& sun, float duration, float maxDistance, float minForce, float maxForce,
              float bandWidth, int32_t kind);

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

private:
    void end();
    void actOnShip();
    void actOnWorld();
};
