#pragma once

#include <cstdint>

#include "engine/core/elPooled.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisualLight.h"
#include "engine/scene/wsVisualContext.h"

// The render context of a deferred light (visual type 8): one copy of the light per frame
// packet for post-processing's light volumes. Draws nothing itself.
class wsLightContext : public wsVisualContext, public elPooled<wsLightContext, 180> {
public:
    using elPooled<wsLightContext, 180>::operator new;
    using elPooled<wsLightContext, 180>::operator delete;

    struct Frame {
        int32_t kind = 0;
        elVec3 position;
        elVec3 direction;
        elVec3 spotExtents;
        float coneAngles[2][2] = {};
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float radius = 1.0f;
    };

    explicit wsLightContext(elVisualLight* visual) : visual(visual) {}

    // Copies the light into record fb; always true (the device lists the context as a light).
    bool update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) override;
    void draw(uint32_t /*fb*/, wsViewportRenderData& /*view*/,
              const wsDrawEntry& /*entry*/) override {}

    Frame frames[2];
    // Not counted: the visual owns the context.
    elVisualLight* visual;
};
