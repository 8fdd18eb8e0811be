#pragma once

#include <cstdint>

#include "engine/scene/elVisualContext.h"
#include "engine/scene/wsDrawEntry.h"

class elViewport;
class wsShader;
struct wsViewportRenderData;

// The render context as the graphics device and the renderer use it. Two frame packets alternate
// between the threads, so every per-frame field of a context exists twice and every per-frame
// operation takes the packet index fb (0 or 1): the game thread fills index fb in update while
// the render thread draws the other index's copy. No lock is needed.
class wsVisualContext : public elVisualContext {
public:
    // Game thread, while a frame is built: copies the visual's state into the per-frame data of
    // fb and appends the context's entries to the draw list of the viewport's frame data. False:
    // nothing to draw this frame (the packet then keeps no reference to the context).
    virtual bool update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) = 0;
    // Render thread, colour pass of one entry the context appended.
    virtual void draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) = 0;
    // Render thread, depth (and normal) pass of one entry, with the shader the pass chose.
    virtual void drawDepth(uint32_t /*fb*/, wsViewportRenderData& /*view*/,
                           const wsDrawEntry& /*entry*/, wsShader* /*shader*/) {}
};
