#pragma once

#include <cstdint>

#include "engine/core/vectorfast.h"

class wsVisualContext;

// One entry of a view's 3D or 2D draw list: a 64-bit key (its high word holds the state flags the
// passes read, bits 16-23 of its low word the shader id, the rest orders entries), a sort depth,
// the context that draws it, and four values of that context's own. 3D model entries carry the
// instance, mesh and primitive ordinal; 2D entries carry their order value, batching value and
// class flags.
struct wsDrawEntry {
    uint64_t key = 0;
    // Squared camera distance of 3D entries (blended ones are drawn far to near); 0 in 2D.
    float depth = 0.0f;
    wsVisualContext* context = nullptr;
    uint32_t data[4] = {};

    uint32_t keyLow() const { return static_cast<uint32_t>(key); }
    uint32_t keyHigh() const { return static_cast<uint32_t>(key >> 32); }
    uint32_t shaderId() const { return keyLow() >> 16 & 0xFF; }
};

using wsDrawList = vectorfast<wsDrawEntry>;

// The state flags of a draw key's high word.
namespace wsDrawKey {
constexpr uint32_t depthPriming = 0x00400000;  // colour off, alpha test at 223
constexpr uint32_t opaque = 0x00800000;
constexpr uint32_t alphaTested = 0x01000000;
constexpr uint32_t stencilWrite = 0x02000000;
constexpr uint32_t stencilTest = 0x04000000;
constexpr uint32_t depthOnly = 0x08000000;
constexpr uint32_t blended = 0x10000000;
constexpr uint32_t screenSpace = 0x20000000;
}  // namespace wsDrawKey

// The class flags of a 2D entry (its third context value).
namespace wsDraw2dClass {
constexpr uint32_t before3d = 0x1;
constexpr uint32_t inViewRectangle = 0x2;
constexpr uint32_t after3d = 0x4;
}  // namespace wsDraw2dClass
