#pragma once

#include <cstdint>

// A frame packet: what the game thread hands the renderer for one frame. Two alternate; each
// belongs to the game thread from its free event until it is submitted, and to the renderer
// from its ready event until the renderer sets its free event again.
struct wsRenderFrame {
    // The device's frame time of the previous game frame, in milliseconds.
    float frameTime = 0.0f;
    // A8R8G8B8.
    uint32_t clearColour = 0;
    // Display periods the previous frame took: this frame's time step.
    uint32_t ticks = 0;
    uint32_t debugFlags = 0;
    uint32_t frameNumber = 0;
    // Built by the asynchronous loading render; such frames are never held to half rate.
    uint8_t asynchronous = 0;
    // Submitted only to cycle the slots: the renderer gives it back without drawing.
    uint8_t skipped = 0;
};
