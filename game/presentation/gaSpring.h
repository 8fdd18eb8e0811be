#pragma once

#include "engine/core/elVec3.h"

// A damped spring that pulls a point toward a target; the game camera follows the ship with one
// and the input mapping smooths its zoom with the same damping rule.
struct gaSpring {
    float stiffness = 0.0f;
    float damping = 0.0f;
    elVec3 velocity;
    elVec3 position;
};

// The damping that suits a spring of that stiffness: piecewise linear through thirty measured
// points, the end segments extended.
float springDamping(float stiffness);
// One step of dt seconds (semi-implicit: the new velocity moves the point). Returns the new
// position.
elVec3 springStep(gaSpring& spring, const elVec3& target, float dt);
