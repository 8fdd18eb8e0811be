#pragma once

#include <cstdint>

// The animation file ".anim.bdae", little-endian, read whole and used in place: a 28-byte header,
// the node records, the channel records and the key area of floats, each placed by its offset
// from the start of the file.

struct wsAnimationHeader {
    static constexpr uint32_t kMagic = 0x41444145;  // "EADA"
    static constexpr uint32_t kVersion = 19;

    uint32_t magic;
    uint32_t version;
    uint32_t channelCount;
    uint32_t nodeCount;
    uint32_t nodeOffset;
    uint32_t channelOffset;
    uint32_t keyOffset;
};
static_assert(sizeof(wsAnimationHeader) == 28);

// A node: its name, rest pose, pre- and post-rotations and the order its rotations apply in.
struct wsAnimationNode {
    // Flags: pre-rotation about x, y, z present; rotation; post-rotation; scale.
    static constexpr uint32_t kPreX = 0x1, kPreY = 0x2, kPreZ = 0x4;
    static constexpr uint32_t kRotX = 0x8, kRotY = 0x10, kRotZ = 0x20;
    static constexpr uint32_t kPostX = 0x40, kPostY = 0x80, kPostZ = 0x100;
    static constexpr uint32_t kScale = 0x200;

    char name[68];
    float translation[3];
    float preRotation[3];   // degrees
    float rotation[3];      // degrees: the rest rotation
    float postRotation[3];  // degrees
    float scale[3];
    uint32_t flags;
    // Entry codes in the order they apply: 1-3 pre-rotation x, y, z; 4-6 rotation x, y, z;
    // 7-9 post-rotation x, y, z.
    uint8_t order[9];
    uint8_t unused[7];
};
static_assert(sizeof(wsAnimationNode) == 148);

// Components a channel may animate; kComponentStride gives the floats per key.
namespace wsAnimationComponent {
constexpr int uvOffsetU = 0, uvOffsetV = 1, uvRotation = 2, materialFactor = 3;
constexpr int scaleX = 4, scaleY = 5, scaleZ = 6, scaleXYZ = 7;
constexpr int rotationX = 8, rotationY = 9, rotationZ = 10, rotationXYZ = 11;
constexpr int translationX = 12, translationY = 13, translationZ = 14, translationXYZ = 15;
constexpr int count = 16;
}  // namespace wsAnimationComponent

inline constexpr int componentStride(int component) {
    return component == 7 || component == 11 || component == 15 ? 3 : 1;
}

// Interpolation codes of a component.
namespace wsAnimationCurve {
constexpr uint8_t linear = 1, bezier = 2, stepped = 6;
}

// A channel: keyed curves for up to sixteen components of the node of the same name. Keys of a
// component with n keys of s values, from its offset (in floats) in the key area: n times
// (ascending), n x s values, and for Bezier curves an incoming block and an outgoing block of
// n x s (time, value) control points, value k of key j at pair j x s + k of each block.
struct wsAnimationChannel {
    char name[64];
    uint32_t mask;  // bit c: component c is animated
    uint32_t keyOffsets[16];
    uint32_t keyCounts[16];
    uint8_t interpolation[16];
};
static_assert(sizeof(wsAnimationChannel) == 212);
