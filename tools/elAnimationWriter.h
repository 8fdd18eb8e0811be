#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes animation files (".anim.bdae", version 19): nodes with their rest poses and rotation
// orders, channels of keyed components, and the key area. Key times must rise strictly.
struct elAnimationKeys {
    int component = 0;          // 0-15; 7, 11 and 15 take three values per key
    uint8_t interpolation = 1;  // 1 linear, 2 Bezier, 6 stepped
    std::vector<float> times;   // n
    std::vector<float> values;  // n x values per key
    // Bezier only: n x values per key (time, value) pairs each, in key order.
    std::vector<float> incoming;
    std::vector<float> outgoing;
};

struct elAnimationNodeDesc {
    std::string name;  // at most 67 characters
    float translation[3] = {};
    float preRotation[3] = {};
    float rotation[3] = {};
    float postRotation[3] = {};
    float scale[3] = {1, 1, 1};
    uint32_t flags = 0;
    // Rotation x, y and z, then nothing: the plain order.
    uint8_t order[9] = {4, 5, 6, 0, 0, 0, 0, 0, 0};
};

struct elAnimationChannelDesc {
    std::string name;  // at most 63 characters; names a node (and a mesh or a material)
    std::vector<elAnimationKeys> components;
};

struct elAnimationDesc {
    std::vector<elAnimationNodeDesc> nodes;
    std::vector<elAnimationChannelDesc> channels;
};

// The file; empty, with the reason, for names that do not fit, components out of range or given
// twice, key counts that do not match, or times that do not rise.
std::string elWriteAnimation(const elAnimationDesc& animation, std::string& error);
