#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/physics/elCollisionPrimitive3d.h"
#include "engine/scene/elVisual.h"

// A texture projected onto collision geometry around a point (visual type 4). Game code sets the
// projection and marks a change through the visual's changed bit, which makes the decal gather
// its triangles again. Game thread only.
class elVisualDecal : public elVisual {
public:
    elVisualDecal() { type = kVisualDecal; }

    // "graphics/<textureSet>/batchTextures.brres"; an invalid texture means the pack's first.
    elModelResource textureSet;
    elModelResource texture;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // 0 also premultiplies the colour by its alpha.
    int32_t mode = 0;
    elMatrix34 transform;
    // Rotation of the projection about its direction, radians.
    float angle = 0.0f;
    // Half the size of the projected square.
    float radius = 1.0f;
    elVec3 direction{0.0f, -1.0f, 0.0f};
    elVec3 position;
    // The triangle mesh the decal lies on.
    elSSP<elCollisionPrimitive3d> source;
};
