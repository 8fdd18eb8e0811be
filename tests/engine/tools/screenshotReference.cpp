/*
 * Compares a rendered frame with a small stored reference picture. shrink averages the frame down
 * to kWidth x kHeight. compare then either writes that result as the new PPM reference, when the
 * environment variable is "1", or reads the reference and measures how far each channel is off.
 * When it fails, it writes the full frame and the difference image as PNGs through elPicture and
 * elWritePng, and it returns the reasons. An empty string is a pass.
 */
#include "tests/engine/tools/screenshotReference.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/elPicture.h"

namespace {

using Rgb = std::vector<int>;  // three values a pixel

// Box filter: each output pixel averages the source block from x*width/w to (x+1)*width/w. With
// width 640 and w 60, block 0 covers columns 0..9 and block 1 covers 10..20, so blocks are 10 or
// 11 wide and together cover every column once.
Rgb shrink(const std::vector<uint32_t>& frame, uint32_t width, uint32_t height) {
    const uint32_t w = ScreenshotReference::kWidth, h = ScreenshotReference::kHeight;
    Rgb out(size_t(w) * h * 3);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t x0 = x * width / w, x1 = (x + 1) * width / w;
            const uint32_t y0 = y * height / h, y1 = (y + 1) * height / h;
            long sum[3] = {}, count = 0;
            for (uint32_t sy = y0; sy < y1; ++sy) {
                for (uint32_t sx = x0; sx < x1; ++sx) {
                    const uint32_t p = frame[size_t(sy) * width + sx];
                    // Red sits in bits 16..23, green in 8..15 and blue in 0..7 of 0xAARRGGBB;
                    // alpha is ignored.
                    sum[0] += p >> 16 & 0xFF, sum[1] += p >> 8 & 0xFF, sum[2] += p & 0xFF;
                    ++count;
                }
            }
            // A frame narrower than the reference leaves some blocks empty: with width 30, block 0
            // spans 0..0. Such pixels become black instead of causing a division by zero.
            for (int c = 0; c < 3; ++c)
                out[(size_t(y) * w + x) * 3 + c] = count ? int(sum[c] / count) : 0;
        }
    }
    return out;
}

// Accepts only a text "P3" header whose size exactly matches kWidth x kHeight. The maximum value
// is read past, and the read fails if fewer than 60*40*3 values follow.
bool readPpm(const std::string& path, Rgb& pixels) {
    std::ifstream in(path);
    std::string magic;
    uint32_t w = 0, h = 0, top = 0;
    if (!(in >> magic >> w >> h >> top) || magic != "P3" || w != ScreenshotReference::kWidth ||
        h != ScreenshotReference::kHeight)
        return false;
    pixels.assign(size_t(w) * h * 3, 0);
    for (int& value : pixels) {
        if (!(in >> value)) return false;
    }
    return true;
}

// Writes one picture row, 180 values, on each text line, with 255 as the maximum.
void writePpm(const std::string& path, const Rgb& pixels) {
    std::ofstream out(path);
    out << "P3\n"
        << ScreenshotReference::kWidth << " " << ScreenshotReference::kHeight << "\n255\n";
    for (size_t i = 0; i < pixels.size(); ++i)
        out << pixels[i] << ((i + 1) % (ScreenshotReference::kWidth * 3) ? " " : "\n");
}

// Takes packed RGB values; alpha is set opaque. If the file cannot be opened, nothing is written
// and no error is reported.
void writePng(const std::string& path, const Rgb& pixels, uint32_t w, uint32_t h) {
    elPicture picture(w, h);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        for (int c = 0; c < 3; ++c) picture.rgba[i * 4 + c] = uint8_t(pixels[i * 3 + c]);
        picture.rgba[i * 4 + 3] = 255;
    }
    const std::string png = elWritePng(picture);
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), out);
        std::fclose(out);
    }
}

}  // namespace

std::string ScreenshotReference::compare(const std::vector<uint32_t>& frame, uint32_t width,
                                         uint32_t height, const std::string& referencePath,
                                         const std::string& name) {
    const Rgb shrunk = shrink(frame, width, height);
    const char* update = std::getenv("KESTAVO_UPDATE_REFERENCES");
    // Only the exact value "1" switches to updating; any other value still compares.
    if (update && std::string(update) == "1") {
        writePpm(referencePath, shrunk);
        // Writing a new reference always counts as a pass.
        return {};
    }
    Rgb reference;
    // A missing reference, or one of the wrong size, fails with this message.
    if (!readPpm(referencePath, reference)) return "no reference at " + referencePath;
    double sums[3] = {};
    size_t off = 0;
    Rgb difference(shrunk.size());
    for (size_t i = 0; i < shrunk.size(); i += 3) {
        bool pixelOff = false;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(shrunk[i + c] - reference[i + c]);
            difference[i + c] = d;
            sums[c] += d;
            // A pixel counts as off when any one of its channels differs by more than 48.
            pixelOff = pixelOff || d > kPixelTolerance;
        }
        off += pixelOff;
    }
    const size_t count = shrunk.size() / 3;
    std::ostringstream why;
    for (int c = 0; c < 3; ++c) {
        // The mean is taken over 2400 pixels, so a channel fails once its summed difference goes
        // above 14400.
        if (sums[c] / double(count) > kMeanTolerance)
            why << "channel " << c << " differs by " << sums[c] / double(count) << " on average; ";
    }
    // off*50 > count means more than 2%: with 2400 pixels, 49 off pixels fail and 48 pass.
    if (off * 50 > count) why << off << " of " << count << " pixels differ; ";
    if (why.str().empty()) return {};
    // The frame is unpacked to full-size RGB for its PNG; the difference image stays at the
    // reference size and holds the absolute differences.
    std::vector<int> full(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        full[i * 3] = frame[i] >> 16 & 0xFF, full[i * 3 + 1] = frame[i] >> 8 & 0xFF;
        full[i * 3 + 2] = frame[i] & 0xFF;
    }
    writePng(name + "-frame.png", full, width, height);
    writePng(name + "-difference.png", difference, kWidth, kHeight);
    return why.str() + "see " + name + "-frame.png and " + name + "-difference.png";
}
