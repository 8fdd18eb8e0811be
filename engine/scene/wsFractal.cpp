/*
 * Builds procedural Mandelbrot and Julia textures as complete uncompressed DDS images in memory.
 * makeFractalImage reads the sizes from anywhere in the name, allocates the header plus the
 * pixels, writes the header and fills every pixel byte with 0xFF. For a known kind, generate then
 * overwrites each pixel with a palette colour chosen by that point's escape count. generate reads
 * its view keywords only from the text after the kind and takes its 256 colours from
 * fractalPalette.
 */
#include "engine/scene/wsFractal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// fractalPalette blends each neighbouring pair of these nine stops over 32 entries, so the ninth
// stop is only approached, never reached.
constexpr uint8_t kStops[9][3] = {{0, 0, 255},    {255, 0, 0},    {255, 255, 0},
                                  {255, 128, 0},  {255, 0, 255},  {0, 255, 0},
                                  {128, 255, 64}, {64, 192, 128}, {0, 0, 0}};
constexpr int kMaxCount = 255;

// The integer after a keyword anywhere in text, kept within 1 and the largest side; fallback
// when the keyword is absent.
uint32_t sideAfter(const char* text, const char* keyword, uint32_t fallback) {
    const char* at = std::strstr(text, keyword);
    if (at == nullptr) return fallback;
    // strtoll reads the digits right after the keyword. Text that is no number gives 0, which
    // becomes 1, and "width:99999" is cut to 4096.
    const long long value = std::strtoll(at + std::strlen(keyword), nullptr, 10);
    if (value < 1) return 1;
    return value > kFractalMaxSide ? kFractalMaxSide : static_cast<uint32_t>(value);
}

float floatAfter(const char* text, const char* keyword, float fallback) {
    const char* at = std::strstr(text, keyword);
    if (at == nullptr) return fallback;
    // The first occurrence wins, as in sideAfter. A keyword followed by no number gives 0, not the
    // fallback.
    return static_cast<float>(std::strtod(at + std::strlen(keyword), nullptr));
}

void put32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

void writeHeader(uint8_t* dds, uint32_t width, uint32_t height) {
    std::memset(dds, 0, kDdsHeaderBytes);
    std::memcpy(dds, "DDS ", 4);
    put32(dds + 4, 124);
    put32(dds + 8, 4111);  // caps, height, width, pitch, pixel format
    put32(dds + 12, height);
    put32(dds + 16, width);
    put32(dds + 20, width * 4);
    put32(dds + 76, 32);
    put32(dds + 80, 64);  // uncompressed colour
    put32(dds + 88, 32);
    put32(dds + 92, 0xFF);
    put32(dds + 96, 0xFF00);
    put32(dds + 100, 0xFF0000);
    put32(dds + 104, 0xFF000000);
    put32(dds + 108, 4096);  // texture
}

void generate(const char* text, uint32_t* pixels, uint32_t width, uint32_t height,
              const float* julia) {
    uint32_t palette[256];
    fractalPalette(palette);
    // With the default scale of 28, zoom is 1.2^28, about 165, so a 512-pixel row spans about 3.1
    // units around locx.
    const float zoom = std::pow(1.2f, floatAfter(text, "scale:", 28.0f));
    const float locx = floatAfter(text, "locx:", 0.0f);
    const float locy = floatAfter(text, "locy:", -0.5f);
    const int32_t halfW = static_cast<int32_t>(width / 2);
    const int32_t halfH = static_cast<int32_t>(height / 2);
    for (uint32_t c = 0; c < width; ++c) {
        for (uint32_t r = 0; r < height; ++r) {
            // The image centre is at half the side. For width 512, column 0 gives x = -256 / zoom
            // + locx, about -1.55 at the defaults.
            const float x = static_cast<float>(static_cast<int32_t>(c) - halfW) / zoom + locx;
            const float y = static_cast<float>(static_cast<int32_t>(r) - halfH) / zoom + locy;
            // Mandelbrot adds the pixel's own point on each step and Julia adds the fixed
            // constant. Both start z at the pixel's point.
            const float addRe = julia ? julia[0] : x;
            const float addIm = julia ? julia[1] : y;
            float re = x, im = y;
            int count = 0;
            while (count < kMaxCount) {
                const float nextRe = re * re - im * im + addRe;
                im = 2.0f * re * im + addIm;
                re = nextRe;
                // Escape is tested after each step and before counting. A point escaping on its
                // first step gets count 0, and one that never escapes gets 255, the last palette
                // entry.
                if (re * re + im * im > 4.0f) break;
                ++count;
            }
            pixels[size_t(r) * width + c] = palette[count];
        }
    }
}

}  // namespace

void fractalPalette(uint32_t palette[256]) {
    for (int s = 0; s < 8; ++s) {
        for (int i = 0; i < 32; ++i) {
            uint32_t channel[3];
            for (int k = 0; k < 3; ++k) {
                const int from = kStops[s][k], to = kStops[s + 1][k];
                // Integer blend: blending from 0 to 255, step i = 16 gives 255 * 16 / 32 = 127.
                channel[k] = static_cast<uint32_t>(from + (to - from) * i / 32);
            }
            palette[s * 32 + i] = 0xFF000000u | channel[2] << 16 | channel[1] << 8 | channel[0];
        }
    }
}

bool makeFractalImage(const char* name, elFileImage& image, uint32_t& width, uint32_t& height) {
    const char* text = std::strstr(name, "fractal:");
    if (text == nullptr) return false;
    text += std::strlen("fractal:");
    width = sideAfter(name, "width:", kFractalDefaultSide);
    height = sideAfter(name, "height:", kFractalDefaultSide);
    // At most 4096 * 4096 * 4 bytes; 64-bit arithmetic keeps the product exact.
    const uint64_t pixelBytes = uint64_t(width) * height * 4;
    if (!image.allocate(kDdsHeaderBytes + pixelBytes)) return false;
    writeHeader(image.data(), width, height);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(image.data() + kDdsHeaderBytes);
    // Every byte is set to 0xFF, so a kind other than mandelbrot or julia leaves the image opaque
    // white.
    std::memset(pixels, 0xFF, pixelBytes);
    // The kind must follow "fractal:" directly. Skipping its 11 characters means the view keywords
    // are searched only after the kind.
    if (std::strncmp(text, "mandelbrot:", 11) == 0) {
        generate(text + 11, pixels, width, height, nullptr);
    } else if (std::strncmp(text, "julia:", 6) == 0) {
        const float julia[2] = {floatAfter(text + 6, "juliax:", 0.0f),
                                floatAfter(text + 6, "juliay:", 0.0f)};
        generate(text + 6, pixels, width, height, julia);
    }
    return true;
}
