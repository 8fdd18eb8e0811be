#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/elToken.h"

class pfBaseTexture;

// One texture of a texture set: its name, its place in the renderer's texture table, the device
// texture (a plain or a cube texture) and the size and kind its pack gave it. The set owns the
// record on the game thread; the render thread writes the texture when it creates or releases
// it, so that field is atomic. The low byte of the table slot goes into draw keys.
struct wsTextureRecord {
    elTextureResource name;
    // 1-based place in the texture table; -1 once removed from it.
    int32_t tableSlot = -1;
    // Null until the render thread has created the texture, and when that failed.
    std::atomic<pfBaseTexture*> texture{nullptr};
    float width = 0.0f;
    float height = 0.0f;
    // The pack entry's kind was 2 (blended) or 1 (alpha-tested).
    uint8_t kindTwo = 0;
    uint8_t kindOne = 0;
};
