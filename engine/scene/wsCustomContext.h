#pragma once

#include <cstdint>

#include "engine/core/elPooled.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/scene/elVisualCustom.h"
#include "engine/scene/wsCustomContextBase.h"

// The render context of custom geometry (visual type 6): each frame packet gets a copy of the
// visual's vertices and triangles, drawn blended through the renderer's dynamic geometry ring in
// one draw.
class wsCustomContext : public wsCustomContextBase, public elPooled<wsCustomContext, 300> {
public:
    using elPooled<wsCustomContext, 300>::operator new;
    using elPooled<wsCustomContext, 300>::operator delete;

    struct Frame {
        vectorfast<elCustomVertex> vertices;
        vectorfast<elCustomTriangle> triangles;
        elVec3 position;
        uint8_t additive = 0;
    };

    explicit wsCustomContext(elVisualCustom* visual);

    // False without triangles or in a viewport that does not draw custom geometry.
    bool update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) override;
    void draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) override;

    elVisualCustom* customVisual;
    Frame frames[2];
};
