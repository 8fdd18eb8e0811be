/*
 * Gives the starting value of each render and sampler state. Any state not listed returns 0, so
 * alpha test, blending, stencil, fog, scissor and two-sided stencil start off, and alphaRef,
 * stencilRef, ambient and fogColor start at 0.
 */
#include "platform/graphics/pfRenderState.h"

#include "platform/graphics/pfGraphicsTypes.h"

uint32_t pfDefaultRenderState(pfRenderState state) {
    using S = pfRenderState;
    switch (state) {
        case S::zEnable: return 1;
        case S::fillMode: return pfFill::solid;
        case S::shadeMode: return pfShade::gouraud;
        case S::zWriteEnable: return 1;
        case S::lastPixel: return 1;
        case S::srcBlend: return pfBlend::one;
        case S::destBlend: return pfBlend::zero;
        case S::cullMode: return pfCull::ccw;
        // 3 is the less and equal bits together, so equal depths still pass.
        case S::zFunc: return pfCmp::lessEqual;
        case S::alphaFunc: return pfCmp::always;
        case S::stencilFail:
        case S::stencilZFail:
        case S::stencilPass:
        case S::ccwStencilFail:
        case S::ccwStencilZFail:
        case S::ccwStencilPass: return pfStencilOp::keep;
        case S::stencilFunc:
        case S::ccwStencilFunc: return pfCmp::always;
        case S::stencilMask:
        case S::stencilWriteMask:
        case S::textureFactor:
        case S::multiSampleMask:
        // All bits set: masks keep every bit, and the 0xAARRGGBB factors start as opaque white.
        case S::blendFactor: return 0xFFFFFFFFu;
        case S::clipping:
        case S::lighting:
        case S::multiSampleAntialias: return 1;
        case S::colorWriteEnable:
        case S::colorWriteEnable1:
        case S::colorWriteEnable2:
        case S::colorWriteEnable3: return pfColorWrite::all;
        case S::blendOp:
        case S::blendOpAlpha: return pfBlendOp::add;
        case S::srcBlendAlpha: return pfBlend::one;
        case S::destBlendAlpha: return pfBlend::zero;
        default: return 0;
    }
}

// Samplers start wrapping, with point filtering and no mip filtering; lod bias, maxMipLevel and
// borderColor fall to 0, which for maxMipLevel is the most detailed level.
uint32_t pfDefaultSamplerState(pfSamplerState state) {
    using S = pfSamplerState;
    switch (state) {
        case S::addressU:
        case S::addressV:
        case S::addressW: return pfAddress::wrap;
        case S::magFilter:
        case S::minFilter: return static_cast<uint32_t>(pfTextureFilter::point);
        case S::mipFilter: return static_cast<uint32_t>(pfTextureFilter::none);
        case S::maxAnisotropy: return 1;
        default: return 0;
    }
}
