#pragma once

#include <cstdint>

// Render and sampler states of the graphics device stand-in, with the values they take (this
// layer's own numbering; the engine names them). Every render state number lies below
// pfRenderStateLimit, so a cache can be a flat array indexed by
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
constexpr uint32_t solid = 0, wireframe = 1, point = 2;
}
namespace pfShade {
constexpr uint32_t gouraud = 0, flat = 1;
}
namespace pfBlend {
constexpr uint32_t zero = 0, one = 1, srcColor = 2, invSrcColor = 3, srcAlpha = 4, invSrcAlpha = 5,
                   destColor = 6, invDestColor = 7, destAlpha = 8, invDestAlpha = 9,
                   srcAlphaSat = 10, blendFactor = 11, invBlendFactor = 12;
}
namespace pfBlendOp {
constexpr uint32_t add = 0, subtract = 1, revSubtract = 2, min = 3, max = 4;
}
namespace pfCull {
// cw culls triangles that appear clockwise on the screen, ccw those that appear
// counter-clockwise.
constexpr uint32_t none = 0, cw = 1, ccw = 2;
}  // namespace pfCull
namespace pfCmp {
// A comparison is the set of outcomes it passes: less 1, equal 2, greater 4.
constexpr uint32_t never = 0, less = 1, equal = 2, lessEqual = 3, greater = 4, notEqual = 5,
                   greaterEqual = 6, always = 7;
}  // namespace pfCmp
namespace pfStencilOp {
// incr and decr wrap around; incrSat and decrSat stop at the ends.
constexpr uint32_t keep = 0, zero = 1, replace = 2, incr = 3, decr = 4, incrSat = 5, decrSat = 6,
                   invert = 7;
}  // namespace pfStencilOp
namespace pfColorWrite {
constexpr uint32_t red = 0x1, green = 0x2, blue = 0x4, alpha = 0x8, all = 0xF;
}

// The value a state has on a new device and after every reset.
uint32_t pfDefaultRenderState(pfRenderState state);

constexpr uint32_t pfSamplerCount = 16;

enum class pfSamplerState : uint32_t {
    minFilter = 1,
    magFilter,
    mipFilter,
    mipMapLodBias,  // float bits
    maxMipLevel,    // index of the most detailed level used
    maxAnisotropy,
    addressU,
    addressV,
    addressW,
    borderColor,  // 0xAARRGGBB
    count
};

namespace pfAddress {
constexpr uint32_t wrap = 0, mirror = 1, clamp = 2, border = 3, mirrorOnce = 4;
}

uint32_t pfDefaultSamplerState(pfSamplerState state);
