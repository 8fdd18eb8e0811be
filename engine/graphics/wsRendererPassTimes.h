#pragma once

#include <cstdint>
#include <cstdio>

class pfDevice;
class pfQuery;
class wsFrameClock;

// The window thread's frame split by pass, for finding where a frame's time goes (the
// "-passtimes" switch). At the end of each pass the device finishes the work it was given, so
// that a software rasteriser's fill is counted to the pass that asked for it rather than to
// whichever later call waits for it; the frames are therefore a little slower while it runs.
// Every `reportFrames` frames it writes one line with each pass's wall-clock milliseconds per
// frame. Window thread only.
class wsRendererPassTimes {
public:
    enum Pass : uint32_t {
        kTextures,     // the texture-creation queue
        kClear,        // the frame's target and its clear
        kDepth,        // the depth (and normal) pass
        kShadowMaps,   // tyre-track geometry, shadow maps, decals
        kScene,        // the views' 3D and 2D entries, their extras, flares and fades
        kPostEffects,  // the glow blur, the scene copy, the layer effects and layer fades
        kOverlay2d,    // the views' 2D pass and the overlay fades
        kFinalCopy,    // the colour target onto the back buffer
        kOverlays,     // statistics and debug text
        kPresent,
        kHold,  // pacing to the display period
        kPasses
    };
    static constexpr uint32_t kReportFrames = 120;
    static constexpr const char* kSwitch = "-passtimes";

    ~wsRendererPassTimes();

    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // The frame's first pass starts now.
    void beginFrame(wsFrameClock& clock);
    // The time since the last mark, after the device has finished, goes to pass.
    void mark(Pass pass, pfDevice* device);
    // The frame ended with the last mark; writes the line every kReportFrames frames.
    void endFrame(FILE* out);
    // Drops the query made on the device (before the device goes).
    void release();

    static const char* name(Pass pass);

private:
    void finish(pfDevice* device);

    bool enabled_ = false;
    wsFrameClock* clock_ = nullptr;
    uint32_t last_ = 0;
    double totals_[kPasses] = {};
    uint32_t frames_ = 0;
    pfQuery* fence_ = nullptr;
};
