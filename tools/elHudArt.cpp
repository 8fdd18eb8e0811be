#include "tools/elHudArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "tools/elTexturePackWriter.h"

namespace {

// Coverage of the shape in each pixel from 4 x 4 samples; the colour is blended over what is
// there. Coordinates are fractions of the picture: (0, 0) top left, (1, 1) bottom right.
using Shape = std::function<bool(float x, float y)>;

void paint(elPicture& picture, const Shape& inside, const uint8_t colour[4]) {
    constexpr int kSamples = 4;
    for (uint32_t py = 0; py < picture.height; ++py) {
        for (uint32_t px = 0; px < picture.width; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (px + (sx + 0.5f) / kSamples) / picture.width;
                    const float y = (py + (sy + 0.5f) / kSamples) / picture.height;
                    if (inside(x, y)) ++hits;
                }
            }
            if (hits == 0) continue;
            const float a = colour[3] / 255.0f * hits / (kSamples * kSamples);
            uint8_t* p = picture.pixel(px, py);
            const float under = p[3] / 255.0f;
            const float out = a + under * (1.0f - a);
            for (int c = 0; c < 3; ++c) {
                const float mixed = (colour[c] * a + p[c] * under * (1.0f - a)) / out;
                p[c] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 255.0f)));
            }
            p[3] = static_cast<uint8_t>(std::lround(out * 255.0f));
        }
    }
}

bool inTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
    const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
    const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

Shape disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape ring(float cx, float cy, float inner, float outer) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}

// Shapes within one cell of a strip of count cells: x from 0 to 1 inside the cell.
Shape inCell(int cell, int count, Shape shape) {
    return [=](float x, float y) {
        const float local = x * count - cell;
        return local >= 0.0f && local < 1.0f && shape(local, y);
    };
}

// Draws one frame and copies it into each of the four frames across a layered image's strip,
// so the shapes are sampled once.
void repeatFrames(elPicture& picture, const std::function<void(elPicture&)>& draw) {
    constexpr uint32_t kFrames = 4;
    elPicture frame(std::max<uint32_t>(picture.width / kFrames, 1), picture.height);
    draw(frame);
    for (uint32_t cell = 0; cell < kFrames; ++cell) {
        for (uint32_t y = 0; y < picture.height; ++y) {
            for (uint32_t x = 0; x < frame.width && cell * frame.width + x < picture.width; ++x) {
                const uint8_t* from = frame.pixel(x, y);
                std::copy(from, from + 4, picture.pixel(cell * frame.width + x, y));
            }
        }
    }
}

void drawIndicatorIcons(elPicture& picture) {
    const uint8_t rock[4] = {190, 170, 150, 255};
    const uint8_t rockDark[4] = {120, 100, 90, 255};
    const uint8_t hull[4] = {200, 220, 255, 255};
    const uint8_t light[4] = {90, 200, 255, 255};
    const uint8_t sunOuter[4] = {255, 150, 40, 255};
    const uint8_t sunInner[4] = {255, 230, 120, 255};
    // Meteor: a lumpy rock with two craters.
    paint(picture,
          inCell(0, 3,
                 [](float x, float y) {
                     const float a = std::atan2(y - 0.5f, x - 0.5f);
                     const float r =
                         0.34f + 0.04f * std::sin(5.0f * a) + 0.02f * std::cos(3.0f * a);
                     return (x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f) <= r * r;
                 }),
          rock);
    paint(picture, inCell(0, 3, disc(0.42f, 0.42f, 0.08f)), rockDark);
    paint(picture, inCell(0, 3, disc(0.6f, 0.62f, 0.06f)), rockDark);
    // Station: a ring with a hub and two arms.
    paint(picture, inCell(1, 3, ring(0.5f, 0.5f, 0.26f, 0.36f)), hull);
    paint(picture, inCell(1, 3, disc(0.5f, 0.5f, 0.12f)), light);
    paint(picture,
          inCell(1, 3,
                 [](float x, float y) {
                     return std::fabs(y - 0.5f) < 0.04f && std::fabs(x - 0.5f) < 0.3f;
                 }),
          hull);
    // Sun: a glowing disc with a corona of rays.
    paint(picture,
          inCell(2, 3,
                 [](float x, float y) {
                     const float a = std::atan2(y - 0.5f, x - 0.5f);
                     const float r = 0.36f + 0.06f * std::cos(8.0f * a);
                     return (x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f) <= r * r;
                 }),
          sunOuter);
    paint(picture, inCell(2, 3, disc(0.5f, 0.5f, 0.24f)), sunInner);
}

void drawIndicatorArrow(elPicture& picture) {
    const uint8_t white[4] = {255, 255, 255, 255};
    paint(
        picture,
        [](float x, float y) {
            const bool outer = inTriangle(x, y, 0.5f, 0.0f, 0.28f, 0.2f, 0.72f, 0.2f);
            const bool inner = inTriangle(x, y, 0.5f, 0.09f, 0.36f, 0.21f, 0.64f, 0.21f);
            return outer && !inner;
        },
        white);
}

void drawArrowLine(elPicture& picture) {
    const uint8_t white[4] = {255, 255, 255, 255};
    paint(
        picture, [](float, float y) { return std::fabs(y - 0.5f) < 0.22f; }, white);
}

void drawArrowHead(elPicture& picture) {
    const uint8_t white[4] = {255, 255, 255, 255};
    paint(
        picture,
        [](float x, float y) { return inTriangle(x, y, 0.0f, 0.1f, 1.0f, 0.5f, 0.0f, 0.9f); },
        white);
}

void drawPointer(elPicture& picture) {
    const uint8_t glow[4] = {90, 200, 255, 200};
    const uint8_t white[4] = {255, 255, 255, 255};
    paint(picture, ring(0.4f, 0.4f, 0.3f, 0.36f), glow);
    paint(
        picture,
        [](float x, float y) {
            return inTriangle(x, y, 0.4f, 0.4f, 0.4f, 0.9f, 0.75f, 0.75f) ||
                   (std::fabs((x - 0.55f) - (y - 0.75f)) < 0.05f && x > 0.5f && x < 0.72f);
        },
        white);
}

// A goal icon repeated in the four frames of a layered image's strip.
void drawGoalStrip(elPicture& strip, const std::string& goal) {
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t accent[4] = {255, 190, 70, 255};
    const uint8_t fuel[4] = {120, 230, 140, 255};
    repeatFrames(strip, [&](elPicture& picture) {
        if (goal == "time") {
            paint(picture, ring(0.5f, 0.5f, 0.32f, 0.4f), white);
            paint(
                picture,
                [](float x, float y) {
                    return (std::fabs(x - 0.5f) < 0.03f && y > 0.24f && y < 0.52f) ||
                           (std::fabs(y - 0.5f) < 0.03f && x > 0.48f && x < 0.7f);
                },
                accent);
        } else if (goal == "fuel") {
            paint(
                picture,
                [](float x, float y) { return x > 0.3f && x < 0.7f && y > 0.25f && y < 0.8f; },
                fuel);
            paint(
                picture,
                [](float x, float y) { return x > 0.42f && x < 0.58f && y > 0.15f && y < 0.27f; },
                white);
        } else {
            paint(
                picture,
                [](float x, float y) {
                    const float dx = x - 0.5f;
                    return y < 0.8f && y > 0.15f &&
                           std::fabs(dx) < 0.3f * std::sin((y - 0.15f) / 0.65f * 2.6f);
                },
                accent);
        }
    });
}

// The bars' dial: a band round the frame's centre sweeping anticlockwise from 25 degrees below
// the right-hand horizontal to 21 degrees past the top, the sector a gauge fill uncovers, in
// each of four frames across. The base is the whole band, dim; the fill bright, with a
// brighter rim.
void drawDial(elPicture& picture, bool base) {
    constexpr float kDegrees = 3.14159265f / 180.0f;
    const uint8_t track[4] = {120, 160, 200, 90};
    const uint8_t body[4] = {120, 220, 255, 235};
    const uint8_t rim[4] = {235, 250, 255, 255};
    auto band = [](float inner, float outer) {
        return [=](float x, float y) {
            const float dx = x - 0.5f;
            const float dy = 0.5f - y;
            const float d = std::sqrt(dx * dx + dy * dy);
            float angle = std::atan2(dy, dx) / kDegrees;
            if (angle < -90.0f) angle += 360.0f;
            return d >= inner && d <= outer && angle >= -25.0f && angle <= 111.0f;
        };
    };
    repeatFrames(picture, [&](elPicture& frame) {
        if (base) {
            paint(frame, band(0.36f, 0.47f), track);
            return;
        }
        paint(frame, band(0.37f, 0.46f), body);
        paint(frame, band(0.44f, 0.46f), rim);
    });
}

// A bar's icon in each of four frames across: a shield or a fuel drop.
void drawBarIcon(elPicture& picture, bool shield) {
    const uint8_t white[4] = {235, 245, 255, 255};
    const uint8_t blue[4] = {90, 180, 255, 255};
    const uint8_t green[4] = {120, 230, 140, 255};
    repeatFrames(picture, [&](elPicture& frame) {
        if (shield) {
            auto outline = [](float grow) {
                return [=](float x, float y) {
                    const float dx = std::fabs(x - 0.5f);
                    if (y < 0.2f - grow || y > 0.82f + grow) return false;
                    if (y < 0.5f) return dx < 0.3f + grow;
                    return dx < (0.3f + grow) * (0.82f + grow - y) / (0.32f + grow);
                };
            };
            paint(frame, outline(0.0f), white);
            paint(frame, outline(-0.06f), blue);
        } else {
            auto drop = [](float x, float y) {
                const float dx = x - 0.5f;
                if (y > 0.55f) return dx * dx + (y - 0.6f) * (y - 0.6f) <= 0.22f * 0.22f;
                return y > 0.15f && std::fabs(dx) < 0.22f * (y - 0.15f) / 0.4f;
            };
            paint(frame, drop, green);
            paint(frame, disc(0.44f, 0.6f, 0.06f), white);
        }
    });
}

// The infinity sign, shown in place of a percentage in a tutorial mission: one stroke along a
// lemniscate, two loops that cross in the middle (two rings side by side read as "OO").
void drawInfinity(elPicture& picture) {
    const uint8_t white[4] = {255, 255, 255, 255};
    const float aspect = static_cast<float>(picture.width) / static_cast<float>(picture.height);
    // The curve in picture heights from the middle: x = a cos t / (1 + sin^2 t),
    // y = a sin t cos t / (1 + sin^2 t), as a closed line of short steps.
    const float a = 0.82f * aspect / 2.0f;
    constexpr int kSteps = 256;
    std::vector<std::pair<float, float>> curve;
    for (int i = 0; i < kSteps; ++i) {
        const float t = 2.0f * 3.14159265f * static_cast<float>(i) / kSteps;
        const float d = 1.0f + std::sin(t) * std::sin(t);
        curve.emplace_back(a * std::cos(t) / d, a * std::sin(t) * std::cos(t) / d);
    }
    constexpr float kHalfStroke = 0.075f;
    paint(
        picture,
        [&](float x, float y) {
            const float px = (x - 0.5f) * aspect, py = y - 0.5f;
            for (size_t i = 0; i < curve.size(); ++i) {
                const auto [ax, ay] = curve[i];
                const auto [bx, by] = curve[(i + 1) % curve.size()];
                const float dx = bx - ax, dy = by - ay;
                const float along = std::clamp(
                    ((px - ax) * dx + (py - ay) * dy) / std::max(dx * dx + dy * dy, 1e-12f), 0.0f,
                    1.0f);
                const float ex = px - (ax + along * dx), ey = py - (ay + along * dy);
                if (ex * ex + ey * ey <= kHalfStroke * kHalfStroke) return true;
            }
            return false;
        },
        white);
}

// The ring round an aimed-at sun: a thin circle near the edge with four ticks pointing in.
void drawSunRing(elPicture& picture) {
    const uint8_t glow[4] = {255, 210, 120, 220};
    paint(picture, ring(0.5f, 0.5f, 0.455f, 0.47f), glow);
    paint(
        picture,
        [](float x, float y) {
            const float dx = std::fabs(x - 0.5f);
            const float dy = std::fabs(y - 0.5f);
            return (dx < 0.008f && dy > 0.4f && dy < 0.47f) ||
                   (dy < 0.008f && dx > 0.4f && dx < 0.47f);
        },
        glow);
}

// The arrows beside a sun's energy readout: the left half an arrow pointing up, the right half
// the same arrow pointing down.
void drawUpDownArrows(elPicture& picture) {
    const uint8_t white[4] = {255, 255, 255, 255};
    auto upArrow = [](float x, float y) {
        return inTriangle(x, y, 0.5f, 0.08f, 0.1f, 0.5f, 0.9f, 0.5f) ||
               (std::fabs(x - 0.5f) < 0.16f && y >= 0.48f && y < 0.92f);
    };
    paint(picture, inCell(0, 2, upArrow), white);
    paint(picture, inCell(1, 2, [upArrow](float x, float y) { return upArrow(x, 1.0f - y); }),
          white);
}

// The station's launch guide: three chevrons pointing right, the nearest (left) brightest and
// each farther one fainter, so the guide reads as a way out from the ship's nose.
void drawLaunchGuide(elPicture& picture) {
    constexpr int kChevrons = 3;
    const uint8_t alphas[kChevrons] = {255, 185, 115};
    for (int cell = 0; cell < kChevrons; ++cell) {
        const uint8_t colour[4] = {140, 225, 255, alphas[cell]};
        auto chevron = [](float x, float y) {
            const float off = std::fabs(y - 0.5f);
            const float outer = 0.8f - 1.25f * off;
            return off <= 0.4f && x <= outer && x >= outer - 0.3f;
        };
        paint(picture, inCell(cell, kChevrons, chevron), colour);
    }
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool elDrawHudPicture(const std::string& drawing, uint32_t width, uint32_t height,
                      elPicture& picture) {
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return false;
    picture = elPicture(width, height);
    if (drawing == "indicatoricons") {
        drawIndicatorIcons(picture);
    } else if (drawing == "indicatorarrow") {
        drawIndicatorArrow(picture);
    } else if (drawing == "arrowline") {
        drawArrowLine(picture);
    } else if (drawing == "arrowhead") {
        drawArrowHead(picture);
    } else if (drawing == "pointer") {
        drawPointer(picture);
    } else if (drawing == "launchguide") {
        drawLaunchGuide(picture);
    } else if (drawing == "dialfill" || drawing == "dialbase") {
        drawDial(picture, drawing == "dialbase");
    } else if (drawing == "shieldicon" || drawing == "fuelicon") {
        drawBarIcon(picture, drawing == "shieldicon");
    } else if (drawing == "infinity") {
        drawInfinity(picture);
    } else if (drawing == "sunring") {
        drawSunRing(picture);
    } else if (drawing == "updownarrows") {
        drawUpDownArrows(picture);
    } else if (drawing == "timestrip" || drawing == "fuelstrip" || drawing == "heatstrip") {
        drawGoalStrip(picture, drawing.substr(0, 4));
    } else {
        return false;
    }
    return true;
}

bool elBuildHudArt(const std::string& recipe, std::map<std::string, std::string>& files,
                   std::string& error) {
    std::map<std::string, elTexturePackWriter> packs;
    std::istringstream lines(recipe);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream words(line);
        std::string set, texture, drawing;
        if (!(words >> set)) continue;
        int64_t width = 0, height = 0;
        elPicture picture;
        if (!(words >> texture >> drawing >> width >> height) || width <= 0 || height <= 0 ||
            !elDrawHudPicture(drawing, static_cast<uint32_t>(std::min<int64_t>(width, 1 << 20)),
                              static_cast<uint32_t>(std::min<int64_t>(height, 1 << 20)), picture)) {
            error = "line " + std::to_string(number) + ": expected <set> <texture> <drawing> " +
                    "<width> <height> with a known drawing and a size up to 4096";
            return false;
        }
        packs[lowered(set)].addPicture(texture, picture, false);
    }
    for (auto& [set, pack] : packs)
        files["graphics/" + set + "/batchtextures.brres"] = pack.write();
    return true;
}
