#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/vectorfast.h"
#include "engine/scene/elVisualContext.h"

// The kinds of visual, held in every visual. Only 3D models and 2D sprites have visual classes of
// their own (and groups, which only hold other visuals); the other codes name render-context
// kinds that the graphics device's factory knows.
enum elVisualType : int32_t {
    kVisualNone = 0,
    kVisualModel = 1,
    kVisualSprite = 2,
    kVisualParticles = 3,
    kVisualDecal = 4,
    kVisualFlare = 5,
    kVisualCustom = 6,
    kVisualGroup = 7,
    kVisualLight = 8,
};

// The game-side description of one thing to draw. Game code makes a visual, sets its values and
// adds it to viewports; the graphics device gives it a render context of its kind the first time
// it walks it, and that context copies what it needs once a frame. The visual draws nothing and
// knows nothing of the renderer beyond its one context handle. Game thread only.
class elVisual : public elSSPBase {
public:
    elVisual() = default;
    ~elVisual() override;
    elVisual(const elVisual&) = delete;
    elVisual& operator=(const elVisual&) = delete;

    void setVisible(bool visible) { this->visible = visible ? 1 : 0; }
    // The graphics device's only way to attach a context: when it differs from the held one, the
    // old one is released, the new one held, and the changed bit set.
    void setContext(elVisualContext* newContext);

    int32_t type = kVisualNone;
    // The draw priority of 2D visuals; the low byte orders a 3D visual's transparent entries.
    int32_t drawOrder = 0;
    // The visual that contains this one; nothing here sets it.
    elVisual* parent = nullptr;
    elSSP<elVisualContext> context;
    uint8_t visible = 1;
    // Set whenever the context changes; contexts that rebuild on a change read and clear it.
    uint8_t changed = 0;
};

// A visual that only holds others: the device walks its children instead (recursively).
class elVisualGroup : public elVisual {
public:
    elVisualGroup() { type = kVisualGroup; }

    vectorfast<elSSP<elVisual>> children;
};
