/*
 * Maps each engine pixel format to its OpenGL internal format, upload layout and sampler swizzle,
 * and reports from that mapping what the adapter offers. The mapping is a table indexed by the
 * format's numeric value, built once on first lookup. pfGetGlFormat is the only way into it, and
 * pfDescribeGlFormats walks every format through it, so an entry left at its defaults reads as not
 * offered. pfDescribeStandardCaps fills fixed capability values and does not use the table.
 */
#include "platform/graphics/pfGlFormats.h"

#include <GL/glcorearb.h>

#include "platform/graphics/pfGraphics.h"

namespace {

constexpr int32_t R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, I = GL_ONE, O = GL_ZERO;

// The swizzle defaults to identity, so only formats with missing or reordered channels pass their
// own four sources.
pfGlFormat colour(uint32_t internal, uint32_t format, uint32_t type, bool renderTarget,
                  int32_t r = R, int32_t g = G, int32_t b = B, int32_t a = A) {
    pfGlFormat f;
    f.internalFormat = internal;
    f.format = format;
    f.type = type;
    f.swizzle[0] = r;
    f.swizzle[1] = g;
    f.swizzle[2] = b;
    f.swizzle[3] = a;
    f.renderTarget = renderTarget;
    return f;
}

// Compressed entries keep format and type at 0 because there is no byte layout for uploads, and
// they are never render targets.
pfGlFormat compressed(uint32_t internal) {
    pfGlFormat f = colour(internal, 0, 0, false);
    f.compressed = true;
    return f;
}

// Depth entries leave format, type and swizzle at their defaults; only the depthStencil flag marks
// them, which later keeps them out of the texture offers.
pfGlFormat depth(uint32_t internal) {
    pfGlFormat f;
    f.internalFormat = internal;
    f.depthStencil = true;
    return f;
}

// Any format not set here keeps internalFormat 0 and so is not offered. For example, x8r8g8b8
// stores BGRA bytes in RGBA8 with alpha swizzled to I, so the unused byte samples as 1. a8 keeps
// its byte in red with swizzle O,O,O,R, so colour reads 0 and alpha comes from red.
struct Table {
    pfGlFormat entries[pfFormatCount];
    Table() {
        // Entries are indexed by the enum's numeric value, the same index pfGetGlFormat and
        // adapter.formats use.
        auto set = [this](pfFormat format, const pfGlFormat& f) { entries[uint32_t(format)] = f; };
        const uint32_t ub = GL_UNSIGNED_BYTE, us = GL_UNSIGNED_SHORT;
        set(pfFormat::a8r8g8b8, colour(GL_RGBA8, GL_BGRA, ub, true));
        set(pfFormat::x8r8g8b8, colour(GL_RGBA8, GL_BGRA, ub, true, R, G, B, I));
        set(pfFormat::a8b8g8r8, colour(GL_RGBA8, GL_RGBA, ub, true));
        set(pfFormat::x8b8g8r8, colour(GL_RGBA8, GL_RGBA, ub, true, R, G, B, I));
        set(pfFormat::r5g6b5, colour(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false));
        set(pfFormat::x1r5g5b5,
            colour(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, R, G, B, I));
        set(pfFormat::a1r5g5b5, colour(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false));
        set(pfFormat::a4r4g4b4, colour(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false));
        set(pfFormat::a2b10g10r10,
            colour(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, true));
        set(pfFormat::a2r10g10b10,
            colour(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, true));
        set(pfFormat::g16r16, colour(GL_RG16, GL_RG, us, true, R, G, I, I));
        set(pfFormat::a16b16g16r16, colour(GL_RGBA16, GL_RGBA, us, true));
        set(pfFormat::l8, colour(GL_R8, GL_RED, ub, true, R, R, R, I));
        set(pfFormat::a8, colour(GL_R8, GL_RED, ub, false, O, O, O, R));
        set(pfFormat::a8l8, colour(GL_RG8, GL_RG, ub, false, R, R, R, G));
        set(pfFormat::l16, colour(GL_R16, GL_RED, us, true, R, R, R, I));
        set(pfFormat::r16f, colour(GL_R16F, GL_RED, GL_HALF_FLOAT, true, R, I, I, I));
        set(pfFormat::g16r16f, colour(GL_RG16F, GL_RG, GL_HALF_FLOAT, true, R, G, I, I));
        set(pfFormat::a16b16g16r16f, colour(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, true));
        set(pfFormat::r32f, colour(GL_R32F, GL_RED, GL_FLOAT, true, R, I, I, I));
        set(pfFormat::g32r32f, colour(GL_RG32F, GL_RG, GL_FLOAT, true, R, G, I, I));
        set(pfFormat::a32b32g32r32f, colour(GL_RGBA32F, GL_RGBA, GL_FLOAT, true));
        set(pfFormat::dxt1, compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
        set(pfFormat::dxt3, compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT));
        set(pfFormat::dxt5, compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
        set(pfFormat::d16, depth(GL_DEPTH_COMPONENT16));
        set(pfFormat::d24x8, depth(GL_DEPTH_COMPONENT24));
        set(pfFormat::d24s8, depth(GL_DEPTH24_STENCIL8));
        set(pfFormat::d32, depth(GL_DEPTH_COMPONENT32F));
    }
};

}  // namespace

const pfGlFormat& pfGetGlFormat(pfFormat format) {
    // Built on the first call only; C++11 makes this static initialisation thread-safe.
    static const Table table;
    static const pfGlFormat none{};
    uint32_t index = uint32_t(format);
    // An out-of-range format gets the all-default entry, whose internalFormat 0 callers read as
    // not offered.
    return index < pfFormatCount ? table.entries[index] : none;
}

void pfDescribeGlFormats(pfAdapterInfo& adapter) {
    for (uint32_t i = 0; i < pfFormatCount; ++i) {
        const pfGlFormat& gl = pfGetGlFormat(pfFormat(i));
        pfFormatSupport& s = adapter.formats[i];
        // Reset first, so a format with no table entry reports no support at all.
        s = pfFormatSupport{};
        if (gl.internalFormat == 0) continue;
        // Every non-depth format is offered both as a plain texture and as a cube texture.
        s.texture = s.cubeTexture = !gl.depthStencil;
        s.renderTarget = gl.renderTarget;
        s.depthStencil = gl.depthStencil;
    }
    // Set after the loop, because the loop resets every entry; only these two formats are marked
    // for display.
    adapter.format(pfFormat::a8r8g8b8).display = true;
    adapter.format(pfFormat::x8r8g8b8).display = true;
}

void pfDescribeStandardCaps(pfCaps& caps) {
    // Cleared first, so any capability not set below keeps its default.
    caps = pfCaps{};
    caps.caps = pfCapsBits::readScanline;
    caps.devCaps = pfDevCaps::hwTransformAndLight | pfDevCaps::pureDevice;
    caps.textureCaps = pfTextureCaps::mipMap | pfTextureCaps::cubeMap;
    caps.textureFilterCaps = pfFilterCaps::minAnisotropic | pfFilterCaps::magAnisotropic;
    caps.maxTextureWidth = 8192;
    caps.maxTextureHeight = 8192;
    caps.maxAnisotropy = 16;
    caps.maxSimultaneousTextures = 16;
    caps.numSimultaneousRenderTargets = 4;
    caps.vertexProgramVersion = pfProgramVersion(3, 0);
    caps.pixelProgramVersion = pfProgramVersion(3, 0);
    caps.maxVertexProgramConstants = 256;
    caps.maxPrimitiveCount = 0xFFFFF;
    caps.maxVertexIndex = 0xFFFFFF;
}
