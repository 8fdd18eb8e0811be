#pragma once

#include <cstdint>

#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual.h"

// What the visuals of built geometry (custom triangle lists and particle systems) share: the
// texture pack and texture they are drawn with, a second pack and texture for shaders that want
// one, and an optional shadow model whose shadow is rendered straight down for them (the shadow
// proxy) with its position, radius and map key. Game thread only.
class elVisualGeometry : public elVisual {
public:
    // "graphics/<texturePack>/batchTextures.brres"; an invalid texture means the pack's first.
    elModelResource texturePack;
    elModelResource texture;
    elModelResource secondTexturePack;
    elModelResource secondTexture;
    // Invalid: no shadow proxy.
    elModelResource shadowModel;
    // The proxy's shadow key: proxies with the same key (not -1) share one map.
    int32_t shadowKey = -1;
    elVec3 shadowPosition;
    float shadowRadius = 1.0f;
    // Where the geometry is: added to every vertex or particle position.
    elVec3 position;
    // Drawn with source and destination blend one (colours premultiplied for particles).
    uint8_t additive = 0;
};
