#pragma once

#include <cstdint>

// Render and sampler states of the graphics device stand-in, with the values they take. Every
// render state number lies below pfRenderStateLimit, so a cache can be a flat array indexed by
// state number. States without a meaning under programmable shading (lighting, fog, specular,
// dithering, shade mode, last pixel, texture factor, clipping) are kept and read back but draw
// nothing different.

enum class pfRenderState : uint32_t {
    zEnable = 1,
    fillMode,
    shadeMode,
    zWriteEnable,
    alphaTestEnable,
    lastPixel,
    srcBlend,
    destBlend,
    cullMode,
    zFunc,
    alphaRef,
    alphaFunc,
    ditherEnable,
    alphaBlendEnable,
    fogEnable,
    specularEnable,
    fogColor,
    stencilEnable,
    stencilFail,
    stencilZFail,
    stencilPass,
    stencilFunc,
    stencilRef,
    stencilMask,
    stencilWriteMask,
    textureFactor,
    clipping,
    lighting,
    ambient,
    multiSampleAntialias,
    multiSampleMask,
    colorWriteEnable,
    blendOp,
    scissorTestEnable,
    slopeScaleDepthBias,  // float bits
    twoSidedStencilMode,
    ccwStencilFail,
    ccwStencilZFail,
    ccwStencilPass,
    ccwStencilFunc,
    colorWriteEnable1,
    colorWriteEnable2,
    colorWriteEnable3,
    blendFactor,  // 0xAARRGGBB
    depthBias,    // float bits, in units of the whole depth range
    separateAlphaBlendEnable,
    srcBlendAlpha,
    destBlendAlpha,
    blendOpAlpha,
    count
};

constexpr uint32_t pfRenderStateLimit = 210;
static_assert(static_cast<uint32_t>(pfRenderState::count) <= pfRenderStateLimit);

namespace pfFill {
constexpr uint32_t point = 1, wireframe = 2, solid = 3;
}
namespace pfShade {
constexpr uint32_t flat = 1, gouraud = 2;
}
namespace pfBlend {
constexpr uint32_t zero = 1, one = 2, srcColor = 3, invSrcColor = 4, srcAlpha = 5, invSrcAlpha = 6,
                   destAlpha = 7, invDestAlpha = 8, destColor = 9, invDestColor = 10,
                   srcAlphaSat = 11, blendFactor = 12, invBlendFactor = 13;
}
namespace pfBlendOp {
constexpr uint32_t add = 1, subtract = 2, revSubtract = 3, min = 4, max = 5;
}
namespace pfCull {
// cw culls triangles that appear clockwise on the screen, ccw those that appear
// counter-clockwise.
constexpr uint32_t none = 1, cw = 2, ccw = 3;
}  // namespace pfCull
namespace pfCmp {
constexpr uint32_t never = 1, less = 2, equal = 3, lessEqual = 4, greater = 5, notEqual = 6,
                   greaterEqual = 7, always = 8;
}
namespace pfStencilOp {
constexpr uint32_t keep = 1, zero = 2, replace = 3, incrSat = 4, decrSat = 5, invert = 6, incr = 7,
                   decr = 8;
}
namespace pfColorWrite {
constexpr uint32_t red = 0x1, green = 0x2, blue = 0x4, alpha = 0x8, all = 0xF;
}

// The value a state has on a new device and after every reset.
uint32_t pfDefaultRenderState(pfRenderState state);

constexpr uint32_t pfSamplerCount = 16;

enum class pfSamplerState : uint32_t {
    addressU = 1,
    addressV,
    addressW,
    borderColor,  // 0xAARRGGBB
    magFilter,
    minFilter,
    mipFilter,
    mipMapLodBias,  // float bits
    maxMipLevel,    // index of the most detailed level used
    maxAnisotropy,
    count
};

namespace pfAddress {
constexpr uint32_t wrap = 1, mirror = 2, clamp = 3, border = 4, mirrorOnce = 5;
}

uint32_t pfDefaultSamplerState(pfSamplerState state);
