// Draw counting and the statistics overlay: a table of draw calls, frame rates, the game
// threads' timing lines, a bar graph of the frame times and the heap use.
#include <cstring>

#include "engine/core/elClock.h"
#include "engine/core/elFormat.h"
#include "engine/graphics/wsRenderFrame.h"
#include "engine/graphics/wsRenderer.h"

namespace {

// The window over which the peak triangle count is taken, in milliseconds of frame time.
constexpr float kPeakWindowMs = 2000.0f;
// Room for the memory line's text, terminator included.
constexpr uint32_t kMemoryLineBytes = 128;
// The bar graph's left end and the width of its labels, in pixels.
constexpr float kBarLeft = 68.0f;
// Screen width held back for the bar labels; the bar scale is a quarter of whatever width remains.
constexpr float kBarLabels = 136.0f;
constexpr uint32_t kMarkerColour = 0xFFC0C000;
// One horizontal bar: its top edge in pixels, the colour of its full-length background and the
// colour of its filled part.
struct Bar {
    float top;
    uint32_t background;
    uint32_t foreground;
};
constexpr Bar kGameBar{11.0f, 0x3F00BF00, 0xFF00BF00};
constexpr Bar kRenderBar{21.0f, 0x3FBFBF00, 0xFFBFBF00};
constexpr Bar kGpuBar{31.0f, 0x3F0000BF, 0xFF0000BF};
constexpr uint32_t kMemoryBackground = 0x3FBF0000;
constexpr uint32_t kMemoryForeground = 0xFFBF0000;

// Labels for draw categories from 1 upward; kRowLabels[i - 1] labels category i.
const char* const kRowLabels[] = {"Models", "PVS", "Particles", "Dynamic",
                                  "Shadow", "2d",  "Debug",     "PostFx"};

// A quad with corners top-left, top-right, bottom-left, bottom-right.
void writeBarQuad(wsImmediateVertex* v, uint32_t* indices, uint32_t first, float x0, float y0,
                  float x1, float y1, uint32_t colour) {
    v[0] = {x0, y0, 0.0f, 0.0f, 0.0f, colour};
    v[1] = {x1, y0, 0.0f, 1.0f, 0.0f, colour};
    v[2] = {x0, y1, 0.0f, 0.0f, 1.0f, colour};
    v[3] = {x1, y1, 0.0f, 1.0f, 1.0f, colour};
    // Two triangles, 0-1-2 and 1-2-3; first shifts the indices to where these four vertices sit in
    // the shared buffer.
    const uint32_t order[6] = {0, 1, 2, 1, 2, 3};
    for (int i = 0; i < 6; ++i) indices[i] = first + order[i];
}

// Rounds a non-negative value to the nearest whole number: 29.5 gives 30.
int32_t nearestWhole(float value) { return static_cast<int32_t>(value + 0.5f); }

}  // namespace

// Categories out of range are dropped. Any other category also adds into kDrawTotal, so
// countDraw(3, 100) adds one call and 100 primitives to both category 3 and the total.
void wsRenderer::countDraw(uint32_t category, uint32_t primitives) {
    if (category >= kDrawCategories) return;
    drawCounters[category].calls += 1;
    drawCounters[category].primitives += primitives;
    if (category == kDrawTotal) return;
    drawCounters[kDrawTotal].calls += 1;
    drawCounters[kDrawTotal].primitives += primitives;
}

// Takes the frame time in milliseconds. peak is the most primitives in one frame within the
// current window; when the timer runs out, that peak becomes shownPeak and a new window starts
// with this frame. The timer restarts at 2000 without carrying the overshoot: with 5 ms left, a 16
// ms frame rolls over and resets it to 2000. calls and primitives are zeroed, so they only ever
// hold one frame.
void wsRenderer::rollOverStatistics(float lastFrameTime) {
    statsRefreshTimer -= lastFrameTime;
    const bool rollOver = statsRefreshTimer <= 0.0f;
    for (DrawCounter& counter : drawCounters) {
        if (rollOver) {
            counter.shownPeak = counter.peak;
            counter.peak = 0;
        }
        if (counter.primitives > counter.peak) counter.peak = counter.primitives;
        counter.calls = 0;
        counter.primitives = 0;
    }
    if (rollOver) statsRefreshTimer = kPeakWindowMs;
    // The visual counters are per-frame counts with no peak.
    for (uint32_t& counter : visualCounters) counter = 0;
}

// Formats into the overlay packet's string pool and queues the text. Returns nullptr when there is
// no packet or pool or formatting fails, which statsPrint and statsPrintRight turn into a length
// of 0. statsPrintRight adjusts the returned entry at once, before any other entry is queued.
wsDebugTextEntry* wsRenderer::queueStatsText(int32_t column, int32_t row, const char* format,
                                             va_list arguments) {
    if (!overlayPacket_ || !overlayPacket_->stringPool) return nullptr;
    const char* text = overlayPacket_->stringPool->formatV(format, arguments);
    if (!text) return nullptr;
    wsDebugTextEntry entry;
    entry.column = column;
    entry.row = row;
    entry.text = text;
    overlayPacket_->texts.push_back(entry);
    return &overlayPacket_->texts.back();
}

int32_t wsRenderer::statsPrint(int32_t column, int32_t row, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const wsDebugTextEntry* entry = queueStatsText(column, row, format, arguments);
    va_end(arguments);
    return entry ? static_cast<int32_t>(std::strlen(entry->text)) : 0;
}

// column is where the text ends: "Tris" queued at 100 starts at 96.
int32_t wsRenderer::statsPrintRight(int32_t column, int32_t row, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    wsDebugTextEntry* entry = queueStatsText(column, row, format, arguments);
    va_end(arguments);
    if (!entry) return 0;
    const int32_t length = static_cast<int32_t>(std::strlen(entry->text));
    entry->column = column - length;
    return length;
}

// A half-alpha panel, in the same column and row units as the text it sits behind.
void wsRenderer::queueStatsPanel(int32_t column, int32_t row, int32_t width, int32_t height) {
    if (!overlayPacket_) return;
    wsDebugPanelEntry panel;
    panel.column = column;
    panel.row = row;
    panel.width = width;
    panel.height = height;
    panel.a = 0.5f;
    overlayPacket_->panels.push_back(panel);
}

// Bits of debugFlags pick the parts: 0x4 the draw table, 0x1 frame rates, 0x8 thread timings, 0x2
// timing bars and 0x10 memory. r is the next free row, so each part starts below the one before
// it.
void wsRenderer::renderStats(uint32_t debugFlags, uint32_t heapBytesInUse,
                             uint32_t heapArenaBytes) {
    beginScreenOverlay();
    const int32_t width = static_cast<int32_t>(getScreenSize(0).width);
    // Columns follow the screen width divided by 8: at 1280 pixels rc is 158 and lc is 123, so the
    // table is 35 columns wide.
    const int32_t rc = width / 8 - 2;
    const int32_t lc = rc - 35;
    int32_t r = 1;

    if (debugFlags & 0x4) {
        statsPrintRight(rc - 19, 1, "Calls");
        statsPrintRight(rc - 11, 1, "Tris");
        statsPrintRight(rc, 1, "Peak tris");
        for (int32_t i = 1; i < static_cast<int32_t>(kDrawCategories); ++i) {
            const DrawCounter& counter = drawCounters[i];
            statsPrint(lc, 1 + i, "%s", kRowLabels[i - 1]);
            statsPrintRight(rc - 19, 1 + i, "%d", static_cast<int32_t>(counter.calls));
            statsPrintRight(rc - 11, 1 + i, "%d", static_cast<int32_t>(counter.primitives));
            statsPrintRight(rc, 1 + i, "%d", static_cast<int32_t>(counter.shownPeak));
        }
        const DrawCounter& total = drawCounters[kDrawTotal];
        statsPrint(lc, 11, "Total draw calls");
        statsPrintRight(rc, 11, "%d", static_cast<int32_t>(total.calls));
        statsPrint(lc, 12, "Total triangles");
        statsPrintRight(rc, 12, "%d", static_cast<int32_t>(total.primitives));
        statsPrint(lc, 13, "Peak triangles");
        statsPrintRight(rc, 13, "%d", static_cast<int32_t>(total.shownPeak));
        const auto v = [this](int i) { return static_cast<int32_t>(visualCounters[i]); };
        statsPrint(lc, 14, "VisualSkeletal (c/)");
        statsPrintRight(rc, 14, "%d %d", v(5), v(4));
        statsPrint(lc, 15, "VisualShadow (c/t)");
        statsPrintRight(rc, 15, "%d %d", v(7), v(6));
        statsPrint(lc, 16, "Visual3d (n/c/t)");
        statsPrintRight(rc, 16, "%d %d %d", v(3), v(2), v(1));
        statsPrint(lc, 17, "Frame number");
        statsPrintRight(rc, 17, "%d", static_cast<int32_t>(framesPresented));
        // One panel behind rows 1 to 17; r = 20 then leaves two rows free below it.
        queueStatsPanel(lc, 1, rc - lc, 17);
        r = 20;
    }

    if (debugFlags & 0x1) {
        const float period = getDisplayPeriod();
        const int32_t average = nearestWhole(pacer_.getFrameRate());
        // now comes from the last frame's length in display periods: with a 16.67 ms period and 2
        // periods it is 30. most is one frame per period, 60 there, halved in a level running at
        // half rate.
        const int32_t now = nearestWhole(1000.0f / (static_cast<float>(lastPeriods) * period));
        int32_t most = nearestWhole(1000.0f / period);
        if (levelActive && halfRate) most /= 2;
        const int32_t a =
            statsPrintRight(rc, r, "FPS (Avg): %s%d / %d", average <= 9 ? " " : "", average, most);
        const int32_t b =
            statsPrintRight(rc, r + 1, "FPS (Now): %s%d / %d", now <= 9 ? " " : "", now, most);
        const int32_t c =
            statsPrintRight(rc, r + 2, "Dropped frames: %d", static_cast<int32_t>(droppedFrames));
        // The panel spans the widest of the three lines: lengths 18, 18 and 17 give a panel 18
        // wide that starts at rc - 18.
        int32_t m = a > b ? a : b;
        if (c > m) m = c;
        queueStatsPanel(rc - m, r, m, 3);
        r += 5;
    }

    if ((debugFlags & 0x8) && overlayPacket_) {
        const int32_t start = r;
        static const char* const kHeaders[2] = {"Game thread profile:",
                                                "Game helper thread profile:"};
        for (int thread = 0; thread < 2; ++thread) {
            // The game thread's lines are skipped when the packet is asynchronous, and a thread is
            // shown only when it has lines.
            if (thread == 0 && overlayPacket_->asynchronous) continue;
            const vectorfast<wsQueuedTextEntry>& lines = overlayPacket_->queuedTexts[thread];
            if (lines.empty()) continue;
            statsPrint(lc, r, "%s", kHeaders[thread]);
            ++r;
            for (size_t i = 0; i < lines.size(); ++i) {
                const wsQueuedTextEntry& line = lines[i];
                statsPrint(lc + static_cast<int32_t>(line.columnOffset), r, "%s", line.text);
                // Ticks become whole microseconds, truncated, and are printed as milliseconds:
                // 2,500,700 ticks at 1000 ticks per microsecond give 2500, shown as "2.500 ms".
                const uint32_t micro = static_cast<uint32_t>(static_cast<double>(line.duration) /
                                                             g_ticksPerMicrosecond);
                statsPrintRight(rc, r, "%.3f ms", static_cast<double>(micro) / 1000.0);
                ++r;
            }
            r += 2;
        }
        // The panel leaves out the two spacing rows after the last thread; if no thread had lines,
        // r is unchanged and no panel is queued.
        if (r != start) queueStatsPanel(lc, start, rc - lc, r - start - 2);
    }

    // 0x12 is the bars bit or the memory bit; both are drawn by the bar graph.
    if (debugFlags & 0x12) renderStatsBars(debugFlags, heapBytesInUse, heapArenaBytes);

    if (debugFlags & 0x10) {
        char line[kMemoryLineBytes];
        // Shifting by 10 gives whole kilobytes: 3,146,000 bytes shows as 3072KB.
        formatString(line, kMemoryLineBytes, "MEM: %dKB / %dKB",
                     static_cast<int32_t>(heapBytesInUse >> 10),
                     static_cast<int32_t>(heapArenaBytes >> 10));
        const int32_t length = statsPrint(1, debugTextLines, "%s", line);
        queueStatsPanel(1, debugTextLines, length, 1);
    }
}

// A single immediate draw holds every quad: two period markers, plus a background and a filled
// quad per bar. With the timing bars and the memory bar n is 4, so 10 quads need 40 vertices, 60
// indices and 20 triangles.
void wsRenderer::renderStatsBars(uint32_t debugFlags, uint32_t heapBytesInUse,
                                 uint32_t heapArenaBytes) {
    const bool bars = (debugFlags & 0x2) != 0;
    const bool memory = (debugFlags & 0x10) != 0;
    const uint32_t n = (bars ? 3u : 0u) + (memory ? 1u : 0u);
    const float width = static_cast<float>(getScreenSize(0).width);
    // u is one display period in pixels: at 1280 wide it is (1280 - 136) / 4 = 286, and the second
    // marker stands that far from the first.
    const float u = (width - kBarLabels) * 0.25f;
    const float period = getDisplayPeriod();
    // A level at half rate gives each frame two periods, so times are halved and a frame of two
    // periods reaches the marker.
    const float halving = levelActive && halfRate ? 0.5f : 1.0f;

    const uint32_t quads = 2 * n + 2;
    wsDynamicGeometry geometry;
    ring.alloc(geometry, 4 * quads, kVertexDeclarationImmediate, 6 * quads);
    // If ring space runs out, nothing is drawn and no labels are queued, since the labels come
    // after this point.
    if (!geometry.valid) return;
    auto* v = static_cast<wsImmediateVertex*>(geometry.vertices);
    uint32_t q = 0;
    const auto quad = [&](float x0, float y0, float x1, float y1, uint32_t colour) {
        writeBarQuad(v + 4 * q, geometry.indices + 6 * q, geometry.firstVertex + 4 * q, x0, y0, x1,
                     y1, colour);
        ++q;
    };
    // Bars start at 11, 10 pixels apart, and are 7 high, so the markers reach just past the last
    // bar: n of 4 gives 51, below the bar from 41 to 48.
    const float markerBottom = 10.0f * static_cast<float>(n) + 11.0f;
    quad(66.0f, 8.0f, 68.0f, markerBottom, kMarkerColour);
    quad(u + 66.0f, 8.0f, u + 68.0f, markerBottom, kMarkerColour);
    const auto bar = [&](const Bar& b, float length) {
        quad(kBarLeft, b.top, u + 66.0f, b.top + 7.0f, b.background);
        quad(kBarLeft, b.top, kBarLeft + length, b.top + 7.0f, b.foreground);
    };
    if (bars) {
        statsPrint(3, 1, "Game");
        statsPrint(1, 2, "Render");
        statsPrint(4, 3, "GPU");
        const float gameTime = overlayPacket_ ? overlayPacket_->frameTime : 0.0f;
        // A frame of exactly one period fills its bar up to the second marker.
        bar(kGameBar, u * gameTime / period * halving);
        bar(kRenderBar, u * cpuFrameTime / period * halving);
        bar(kGpuBar, u * gpuFrameTime / period * halving);
    }
    if (memory) {
        statsPrint(4, bars ? 4 : 1, "MEM");
        // The memory bar takes the row after the timing bars, or the first row when they are off.
        const Bar heap{bars ? 41.0f : 11.0f, kMemoryBackground, kMemoryForeground};
        // Share of the arena in use; an arena of 0 bytes gives an empty bar instead of a division
        // by zero.
        const float share =
            heapArenaBytes ? static_cast<float>(heapBytesInUse) / static_cast<float>(heapArenaBytes)
                           : 0.0f;
        bar(heap, u * share);
    }
    // The ring is unlocked before drawing from it; 2 * quads is the triangle count.
    ring.unlock();
    ring.draw(*this, blankTexture, pfPrimitiveType::triangleList, geometry, geometry.firstIndex,
              2 * quads);
    // The label panel is 6 columns wide, with one row per bar.
    queueStatsPanel(1, 1, 6, static_cast<int32_t>(n));
}
