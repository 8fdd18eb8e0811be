#pragma once

#include <cstdint>

#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/scene/wsTextureSet.h"

struct wsTextureRecord;

// Small pieces the effect contexts and managers share.

// a x b as a value.
inline elVec3 wsCross(const elVec3& a, const elVec3& b) {
    elVec3 out;
    elVec3::crossTo(a, b, out);
    return out;
}

// A 0..1 colour channel as a byte: clamped, truncated, NaN as 0.
inline uint32_t wsColourByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

// The texture of "graphics/<pack>/batchTextures.brres", loaded at once: the one named texture
// (the pack's first without a name), counting one lookup. The handle keeps the pack only when
// the texture exists; null without a pack name, pack or texture.
wsTextureRecord* wsLoadPackTexture(const elModelResource& pack, const elModelResource& texture,
                                   wsTextureSetHandle& handle);
