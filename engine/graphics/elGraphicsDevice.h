#pragma once

#include <cstdint>

#include "engine/core/elSingleton.h"
#include "engine/core/elVec3.h"

class elViewport;

// The graphics device as the game thread and its helper thread see it. These are its debug-text
// operations: each producing thread collects its own lines, panels and world texts, which the
// device hands to the frame being built.
class elGraphicsDevice : public elSingleton<elGraphicsDevice> {
public:
    // Animates what the asynchronous loading render draws (the loading screen): its render runs
    // on that thread before each frame it builds, with the display periods the previous frame
    // took and the seconds of one period.
    class asyncRenderCallback {
    public:
        virtual ~asyncRenderCallback() = default;
        virtual void render(uint32_t frames, float period) = 0;
    };

    // Text attached to a world position, drawn where that point lands on screen in the viewport
    // (null for none).
    virtual void drawText3d(elViewport* viewport, const elVec3& position, int32_t colour,
                            const char* format, ...) __attribute__((format(printf, 5, 6))) = 0;
    // A line at column 1 of the thread's next row, white on black.
    virtual void printLine(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // Text at a character cell.
    virtual void printAt(int32_t column, int32_t row, int32_t colour, const char* format, ...)
        __attribute__((format(printf, 5, 6))) = 0;
    // A coloured panel in character cells.
    virtual void addDebugPrimitive(int32_t column, int32_t row, int32_t width, int32_t height,
                                   float r, float g, float b, float a) = 0;
    // On the game thread: moves the helper thread's output into the game thread's lists.
    virtual void flushDebugTexts(uint8_t skip) = 0;
    // Empties the calling thread's text and panel lists.
    virtual void clearDebugText() = 0;
};
