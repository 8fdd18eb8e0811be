#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/scene/elVisualGeometry.h"

// A vertex of custom geometry: position (relative to the visual's position), colour A8R8G8B8,
// texture coordinate.
struct elCustomVertex {
    elVec3 position;
    uint32_t colour = 0xFFFFFFFF;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(elCustomVertex) == 24);

struct elCustomTriangle {
    uint32_t indices[3] = {};
};

// Coloured, textured triangles that game code builds itself (visual type 6); drawn blended, in
// viewports that draw custom geometry, by one draw a frame. Game thread only.
class elVisualCustom : public elVisualGeometry {
public:
    elVisualCustom() { type = kVisualCustom; }

    vectorfast<elCustomVertex> vertices;
    vectorfast<elCustomTriangle> triangles;
};
