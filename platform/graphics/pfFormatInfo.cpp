/*
 * Answers layout questions about pixel formats from one table of static descriptions.
 * pfGetFormatInfo maps each format to its bytes per block, block edge and depth and stencil flags.
 * The size helpers derive row pitch, row count and level size from that entry by rounding extents
 * up to whole blocks, and pfFullMipCount halves both extents until both reach 1.
 */
#include "platform/graphics/pfFormatInfo.h"

// Returns a reference to a function-local static, so callers may keep it. unknown, vertexData and
// any value the switch does not list get the all-default entry, with zero bytes per block and a
// block edge of 1.
const pfFormatInfo& pfGetFormatInfo(pfFormat format) {
    static const pfFormatInfo none{};
    static const pfFormatInfo b1{1}, b2{2}, b4{4}, b8{8}, b16{16};
    static const pfFormatInfo dxt1{8, 4}, dxt35{16, 4};
    static const pfFormatInfo d16{2, 1, true, false}, d32{4, 1, true, false};
    static const pfFormatInfo d15s1{2, 1, true, true}, d24s{4, 1, true, true};
    switch (format) {
        case pfFormat::l8:
        case pfFormat::a8:
        case pfFormat::a4l4: return b1;
        case pfFormat::r5g6b5:
        case pfFormat::x1r5g5b5:
        case pfFormat::a1r5g5b5:
        case pfFormat::a4r4g4b4:
        case pfFormat::a8l8:
        case pfFormat::l16:
        case pfFormat::r16f:
        case pfFormat::index16: return b2;
        case pfFormat::a8r8g8b8:
        case pfFormat::x8r8g8b8:
        case pfFormat::a8b8g8r8:
        case pfFormat::x8b8g8r8:
        case pfFormat::a2b10g10r10:
        case pfFormat::a2r10g10b10:
        case pfFormat::g16r16:
        case pfFormat::g16r16f:
        case pfFormat::r32f:
        case pfFormat::index32: return b4;
        case pfFormat::a16b16g16r16:
        case pfFormat::a16b16g16r16f:
        case pfFormat::g32r32f: return b8;
        case pfFormat::a32b32g32r32f: return b16;
        case pfFormat::dxt1: return dxt1;
        case pfFormat::dxt3:
        case pfFormat::dxt5: return dxt35;
        case pfFormat::d16: return d16;
        case pfFormat::d15s1: return d15s1;
        case pfFormat::d24s8:
        case pfFormat::d24x4s4: return d24s;
        case pfFormat::d24x8:
        case pfFormat::d32: return d32;
        case pfFormat::unknown:
        case pfFormat::vertexData: return none;
    }
    return none;
}

// Rounds the width up to whole blocks before multiplying: a DXT1 row of width 10 is (10+3)/4 = 3
// blocks, or 24 bytes, and an a8r8g8b8 row of 10 is 40 bytes. A format with no layout yields 0.
uint32_t pfRowPitch(pfFormat format, uint32_t width) {
    const pfFormatInfo& info = pfGetFormatInfo(format);
    return (width + info.blockSize - 1) / info.blockSize * info.bytesPerBlock;
}

uint32_t pfRowCount(pfFormat format, uint32_t height) {
    uint32_t block = pfGetFormatInfo(format).blockSize;
    return (height + block - 1) / block;
}

// The pitch is widened to size_t before multiplying, so large levels do not wrap in 32 bits. A
// 10x10 DXT1 level is 24 bytes times 3 block rows, 72 bytes.
size_t pfLevelSize(pfFormat format, uint32_t width, uint32_t height) {
    return size_t(pfRowPitch(format, width)) * pfRowCount(format, height);
}

// Counts the 1x1 level too. 256x64 passes through 128x32, 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and
// 1x1, giving 9 levels. An extent of 0 behaves as 1.
uint32_t pfFullMipCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}
