/*
 * Reads DDS and uncompressed TGA images from memory into a pfImage, choosing the reader by the
 * four-byte DDS tag. DDS levels point straight into the caller's buffer, so that buffer must
 * outlive the image. The exception is 24-bit colour, which is widened into the image's own
 * converted buffer. TGA pixels are always copied into converted with rows reordered top first.
 * Both readers check every stored size against the buffer before reading pixels, and reject a bad
 * header before touching the image.
 */
#include "platform/graphics/pfImageFile.h"

#include <cstring>

#include "platform/graphics/pfFormatInfo.h"

namespace {

// Reads little-endian byte by byte, so host byte order and alignment do not matter.
uint32_t u32At(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t u16At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// The first character goes in the lowest byte, matching what u32At reads from the four stored
// bytes.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// DDS layout: "DDS ", then a 124-byte header; the pixel format record starts at byte 76.
constexpr size_t ddsHeaderEnd = 128;
// Bits of the pixel format record's flags word at offset 4, and of the header's caps2 word.
constexpr uint32_t ddsPixelAlphaPixels = 0x1;
constexpr uint32_t ddsPixelAlpha = 0x2;
constexpr uint32_t ddsPixelFourCC = 0x4;
constexpr uint32_t ddsPixelRgb = 0x40;
constexpr uint32_t ddsPixelLuminance = 0x20000;
constexpr uint32_t ddsCubeMap = 0x200;
constexpr uint32_t ddsAllFaces = 0xFC00;
constexpr uint32_t ddsVolume = 0x200000;

struct Masks {
    uint32_t bits, r, g, b, a;
    bool is(uint32_t bits_, uint32_t r_, uint32_t g_, uint32_t b_, uint32_t a_) const {
        return bits == bits_ && r == r_ && g == g_ && b == b_ && a == a_;
    }
};

// The format of a DDS pixel format record; rgb24 for 24-bit colour, which is converted.
pfFormat ddsFormat(const uint8_t* pf, bool& rgb24) {
    rgb24 = false;
    uint32_t flags = u32At(pf + 4);
    uint32_t code = u32At(pf + 8);
    // The bit count and the red, green, blue and alpha masks follow the four-character code, at
    // offsets 12 to 28.
    Masks m{u32At(pf + 12), u32At(pf + 16), u32At(pf + 20), u32At(pf + 24), u32At(pf + 28)};
    // An alpha mask without an alpha flag is ignored, so such a file matches the x formats.
    if (!(flags & ddsPixelAlphaPixels) && !(flags & ddsPixelAlpha)) m.a = 0;
    // A four-character code takes precedence over the RGB and luminance flags.
    if (flags & ddsPixelFourCC) {
        switch (code) {
            case fourCC('D', 'X', 'T', '1'): return pfFormat::dxt1;
            case fourCC('D', 'X', 'T', '3'): return pfFormat::dxt3;
            case fourCC('D', 'X', 'T', '5'): return pfFormat::dxt5;
            // Float and wide formats are stored by their format number.
            case 36: return pfFormat::a16b16g16r16;
            case 111: return pfFormat::r16f;
            case 112: return pfFormat::g16r16f;
            case 113: return pfFormat::a16b16g16r16f;
            case 114: return pfFormat::r32f;
            case 115: return pfFormat::g32r32f;
            case 116: return pfFormat::a32b32g32r32f;
            default: return pfFormat::unknown;
        }
    }
    // Masks must match exactly. Example: 32 bits with 0xFF0000, 0xFF00 and 0xFF and no alpha give
    // x8r8g8b8.
    if (flags & ddsPixelRgb) {
        if (m.is(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)) return pfFormat::a8r8g8b8;
        if (m.is(32, 0xFF0000, 0xFF00, 0xFF, 0)) return pfFormat::x8r8g8b8;
        if (m.is(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return pfFormat::a8b8g8r8;
        if (m.is(32, 0xFF, 0xFF00, 0xFF0000, 0)) return pfFormat::x8b8g8r8;
        if (m.is(32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000)) return pfFormat::a2b10g10r10;
        if (m.is(32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000)) return pfFormat::a2r10g10b10;
        if (m.is(32, 0xFFFF, 0xFFFF0000, 0, 0)) return pfFormat::g16r16;
        if (m.is(16, 0xF800, 0x7E0, 0x1F, 0)) return pfFormat::r5g6b5;
        if (m.is(16, 0x7C00, 0x3E0, 0x1F, 0x8000)) return pfFormat::a1r5g5b5;
        if (m.is(16, 0x7C00, 0x3E0, 0x1F, 0)) return pfFormat::x1r5g5b5;
        if (m.is(16, 0xF00, 0xF0, 0xF, 0xF000)) return pfFormat::a4r4g4b4;
        // 24-bit colour is reported as x8r8g8b8 with rgb24 set, so readDds widens it.
        if (m.is(24, 0xFF0000, 0xFF00, 0xFF, 0)) {
            rgb24 = true;
            return pfFormat::x8r8g8b8;
        }
        return pfFormat::unknown;
    }
    if (flags & ddsPixelLuminance) {
        if (m.is(8, 0xFF, 0, 0, 0)) return pfFormat::l8;
        if (m.is(16, 0xFF, 0, 0, 0xFF00)) return pfFormat::a8l8;
        if (m.is(16, 0xFFFF, 0, 0, 0)) return pfFormat::l16;
        return pfFormat::unknown;
    }
    if ((flags & ddsPixelAlpha) && m.is(8, 0, 0, 0, 0xFF)) return pfFormat::a8;
    return pfFormat::unknown;
}

bool readDds(const uint8_t* data, size_t size, pfImage& image) {
    // The header-size field sits at offset 4 after the tag, and the pixel-format record must
    // declare 32 bytes.
    if (size < ddsHeaderEnd || u32At(data + 4) != 124 || u32At(data + 76) != 32) return false;
    uint32_t height = u32At(data + 12);
    uint32_t width = u32At(data + 16);
    uint32_t mipCount = u32At(data + 28);
    uint32_t caps2 = u32At(data + 112);
    // Rejects zero sizes and sizes above 16384; volume textures are not read.
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return false;
    if (caps2 & ddsVolume) return false;
    bool rgb24 = false;
    pfFormat format = ddsFormat(data + 76, rgb24);
    if (format == pfFormat::unknown) return false;
    uint32_t faces = 1;
    if (caps2 & ddsCubeMap) {
        // A cube map needs all six face bits and square faces.
        if ((caps2 & ddsAllFaces) != ddsAllFaces || width != height) return false;
        faces = 6;
    }
    // A mip count of 0 means one level; more levels than pfFullMipCount allows for the size are
    // rejected.
    uint32_t levels = mipCount == 0 ? 1 : mipCount;
    if (levels > pfFullMipCount(width, height)) return false;

    image = pfImage{};
    image.fileFormat = pfImage::FileFormat::dds;
    image.format = format;
    image.width = width;
    image.height = height;
    image.levelCount = levels;
    image.faceCount = faces;
    size_t at = ddsHeaderEnd;
    size_t convertedSize = 0;
    // First pass: sizes and bounds.
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t l = 0; l < levels; ++l) {
            uint32_t w = pfMipExtent(width, l), h = pfMipExtent(height, l);
            size_t stored = rgb24 ? size_t(w) * h * 3 : pfLevelSize(format, w, h);
            // Comparing against size - at cannot wrap, because at only grows by sizes already
            // checked to fit.
            if (stored > size - at) return false;
            image.levels.push_back({data + at, stored});
            at += stored;
            // Four output bytes per texel. Example: a 4x2 level stores 24 bytes and converts to
            // 32.
            if (rgb24) convertedSize += size_t(w) * h * 4;
        }
    }
    if (rgb24) {
        // Blue, green, red triples become blue, green, red, 0xFF.
        image.converted.resize(convertedSize);
        uint8_t* out = image.converted.data();
        for (pfImage::Level& level : image.levels) {
            const uint8_t* in = level.data;
            // Each level is redirected from the file's triples to its slice of converted.
            size_t texels = level.size / 3;
            level.data = out;
            level.size = texels * 4;
            for (size_t t = 0; t < texels; ++t, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 0xFF;
            }
        }
    }
    return true;
}

bool readTga(const uint8_t* data, size_t size, pfImage& image) {
    if (size < 18) return false;
    uint32_t idLength = data[0];
    uint32_t colourMapType = data[1];
    uint32_t type = data[2];
    uint32_t width = u16At(data + 12);
    uint32_t height = u16At(data + 14);
    uint32_t bits = data[16];
    uint32_t descriptor = data[17];
    // Colour-mapped images, zero sizes and descriptors with either top bit set are rejected.
    if (colourMapType != 0 || width == 0 || height == 0 || (descriptor & 0xC0)) return false;
    pfFormat format;
    uint32_t inBytes;
    // Only type 2 (true colour) and type 3 (greyscale) are read, both uncompressed; run-length
    // types fail here.
    if (type == 2 && bits == 24) {
        format = pfFormat::x8r8g8b8;
        inBytes = 3;
    } else if (type == 2 && bits == 32) {
        format = pfFormat::a8r8g8b8;
        inBytes = 4;
    } else if (type == 3 && bits == 8) {
        format = pfFormat::l8;
        inBytes = 1;
    } else {
        return false;
    }
    size_t pixels = size_t(width) * height;
    // Pixels follow the 18-byte header and the image ID. start is checked first, so size - start
    // cannot wrap.
    size_t start = 18 + idLength;
    if (start > size || pixels * inBytes > size - start) return false;

    image = pfImage{};
    image.fileFormat = pfImage::FileFormat::tga;
    image.format = format;
    image.width = width;
    image.height = height;
    image.levelCount = 1;
    image.faceCount = 1;
    uint32_t outBytes = format == pfFormat::l8 ? 1 : 4;
    image.converted.resize(pixels * outBytes);
    // Bit 0x20 marks rows stored top first. Otherwise output row y reads file row height - 1 - y;
    // with height 4, row 0 comes from file row 3.
    bool topFirst = descriptor & 0x20;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = data + start + size_t(topFirst ? y : height - 1 - y) * width * inBytes;
        uint8_t* out = image.converted.data() + size_t(y) * width * outBytes;
        for (uint32_t x = 0; x < width; ++x, in += inBytes, out += outBytes) {
            // Bytes are stored blue, green, red (then alpha), which is already the memory order of
            // a8r8g8b8 and x8r8g8b8; 24-bit pixels get alpha 0xFF.
            std::memcpy(out, in, inBytes);
            if (inBytes == 3) out[3] = 0xFF;
        }
    }
    // One level covering the whole converted buffer.
    image.levels.push_back({image.converted.data(), image.converted.size()});
    return true;
}

}  // namespace

bool pfReadImageFile(const void* data, size_t size, pfImage& image) {
    if (!data) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // TGA has no tag, so anything else goes to readTga and relies on its header checks.
    if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0) return readDds(bytes, size, image);
    return readTga(bytes, size, image);
}
