#pragma once

#include <cstdint>

#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/wsDebugText.h"

class wsVisualContext;
class wsVisualShadowContext;
struct wsViewportRenderData;

// One point of a tyre track as the game hands it in (a track of -1 resets every track).
struct wsTyreTrackInput {
    int32_t track = 0;
    uint8_t touching = 0;
    elVec3 position;
    elVec3 normal;
    elVec2 u;
    float halfWidth = 0.0f;
    float vScale = 0.0f;
    uint32_t colour = 0;  // A8R8G8B8
};

// A frame packet: what the game thread hands the renderer for one frame. Two alternate; each
// belongs to the game thread from its free event until it is submitted, and to the renderer
// from its ready event until the renderer sets its free event again. Lists keep their room.
struct wsRenderFrame {
    static constexpr uint32_t kViewportRoom = 16;
    static constexpr uint32_t kShadowCasterRoom = 2048;
    static constexpr uint32_t kDecalRoom = 256;
    static constexpr uint32_t kTyreTrackRoom = 1024;

    wsRenderFrame();
    // Empties every list; capacities stay.
    void clear();

    // One record per viewport built this frame, in build order (the device owns the records).
    vectorfast<wsViewportRenderData*> viewports;
    // Every shadow context queued this frame, each once.
    vectorfast<wsVisualShadowContext*> shadowCasters;
    vectorfast<wsVisualContext*> decals;
    // The game thread's debug texts and panels, and the queued texts of the game thread and of
    // the helper thread; the statistics overlay adds its own while the frame is drawn.
    vectorfast<wsDebugTextEntry> texts;
    vectorfast<wsDebugPanelEntry> panels;
    vectorfast<wsQueuedTextEntry> queuedTexts[2];
    vectorfast<wsTyreTrackInput> tyreTrackInputs;
    // The device's frame time of the previous game frame, in milliseconds.
    float frameTime = 0.0f;
    // A8R8G8B8.
    uint32_t clearColour = 0;
    // The draw primitives' buffer (0-2) that holds this frame's primitives.
    uint32_t drawPrimBuffer = 0;
    // Display periods the previous frame took: this frame's time step.
    uint32_t ticks = 0;
    uint32_t debugFlags = 0;
    uint32_t frameNumber = 0;
    // Built by the asynchronous loading render; such frames are never held to half rate.
    uint8_t asynchronous = 0;
    // Submitted only to cycle the slots: the renderer gives it back without drawing.
    uint8_t skipped = 0;
    wsDebugStringPool* stringPool = nullptr;
};
