#pragma once

#include <cstdint>

#include "platform/graphics/pfGraphicsTypes.h"

struct pfAdapterInfo;

// How a format lives in OpenGL: the internal format, the layout of its bytes for uploads and
// read-backs, and the swizzle that makes a sampler read it as the engine expects (luminance
// in red, green and blue; missing channels as 1, or 0 for the colour of alpha-only formats).
struct pfGlFormat {
    uint32_t internalFormat = 0;  // 0: not offered
    uint32_t format = 0;          // upload format, 0 for compressed formats
    uint32_t type = 0;
    int32_t swizzle[4] = {};
    bool compressed = false;
    bool renderTarget = false;
    bool depthStencil = false;
};

const pfGlFormat& pfGetGlFormat(pfFormat format);

// What the GL backend offers each format, into the adapter description.
void pfDescribeGlFormats(pfAdapterInfo& adapter);
// Capabilities that OpenGL 3.3 with anisotropic filtering gives the engine.
void pfDescribeStandardCaps(pfCaps& caps);
