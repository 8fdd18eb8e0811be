#pragma once

#include "engine/core/elSSP.h"
#include "engine/core/elVec2.h"

// An on-screen pair of sticks that can fly the fly camera by touch or pointer: a look stick and a
// move stick whose values (each axis in [-1, 1], up positive) the camera reads after it has
// updated them. The camera drives whatever overlay its owner attaches; the game attaches none.
class elFlyCamSticks : public elSSPBase {
public:
    ~elFlyCamSticks() override = default;

    // Reads the pointer or touches and moves the knobs, when enabled.
    virtual void update(float timeStep) = 0;
    virtual void setVisible(bool visible) = 0;
    // Takes the sprites down.
    virtual void shutdown() = 0;

    elVec2 look;
    elVec2 move;
    bool enabled = true;
};
