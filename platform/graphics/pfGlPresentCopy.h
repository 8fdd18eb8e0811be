#pragma once

#include <cstdint>

#include "platform/graphics/pfGlFunctions.h"

// Present's copy of the back buffer onto the window: one triangle that covers the window and
// samples the back buffer, turned over on the way (the window shows its bottom row first). It
// is drawn rather than blitted because Mesa's shader cache serves the code for a program's
// draws from the second run on, while the code behind its blit was compiled afresh in every
// process: on the software rasteriser that held up the first frame by 35-40 ms.
class pfGlPresentCopy {
public:
    explicit pfGlPresentCopy(const pfGlFunctions& gl) : gl_(gl) {}
    pfGlPresentCopy(const pfGlPresentCopy&) = delete;
    pfGlPresentCopy& operator=(const pfGlPresentCopy&) = delete;

    // Draws the 2D texture over the whole of the bound draw framebuffer, which is
    // windowWidth x windowHeight: pixel for pixel when the sizes match, filtered otherwise.
    // Leaves the program, texture unit 0's texture and sampler, the viewport and the fixed
    // states it needs changed. False, drawing nothing, when its program cannot be made.
    bool draw(uint32_t texture, bool sameSize, int windowWidth, int windowHeight);
    // Deletes the program and the sampler; the context must be current.
    void release();

private:
    bool make();

    const pfGlFunctions& gl_;
    uint32_t program_ = 0;
    uint32_t sampler_ = 0;
    bool failed_ = false;
};
