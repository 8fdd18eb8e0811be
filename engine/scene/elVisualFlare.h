#pragma once

#include <cstdint>

#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual.h"

// A lens flare or light source (visual type 5): drawn by post-processing as a screen sprite
// faded by its measured visibility, as a god-ray source (kind 4) or as a scene-colour billboard
// (kinds 6 and 7). Game thread only.
class elVisualFlare : public elVisual {
public:
    elVisualFlare() { type = kVisualFlare; }

    elModelResource textureSet;
    elModelResource texture;
    // Kind 5 also draws a second texture.
    elModelResource secondTextureSet;
    elModelResource secondTexture;
    elVec3 position;
    elVec3 direction{0.0f, 0.0f, -1.0f};
    float spriteSize[2] = {1.0f, 1.0f};
    // Ghost offset of the sprite towards the screen centre.
    float spriteOffset[2] = {};
    // Texture-coordinate extents of the scene-colour kinds.
    float textureExtent[2] = {1.0f, 1.0f};
    int32_t kind = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Near distance, size factor, intensity; far distance, size factor, intensity.
    float distanceFade[6] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // Measure the flare's visibility with occlusion queries and fade it by them.
    uint8_t occlusionTest = 0;
    // Written by the flare's context: how visible it was when last drawn (0-1).
    float visibility = 0.0f;
    // Written by the flare's context at each update: the flare's place on the view as
    // fractions of its width and height. The renderer does not report where it drew a flare, so
    // the update leaves the view's centre here.
    float screenPosition[2] = {0.5f, 0.5f};
};
