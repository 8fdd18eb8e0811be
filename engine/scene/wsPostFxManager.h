#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/elPooled.h"
#include "engine/graphics/wsLostDeviceCallback.h"
#include "platform/graphics/pfGraphicsTypes.h"

class pfQuery;
class pfSurface;
class pfTexture;
struct wsViewportRenderData;

// The occlusion queries of one lens flare in one view, per frame buffer.
struct wsFlareQueryRecord : elPooled<wsFlareQueryRecord, 512> {
    pfQuery* query[2] = {};
    uint8_t issued[2] = {};
    uint32_t pixels[2] = {};
};

// A capture target a level asks for: the render layer captured (0-11) and the target's size.
struct wsCaptureRequest {
    int32_t index = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t unused = 0;
};

// The render targets and query records of the renderer's screen-space effects, with the copies
// and the full-view fades that every effect and the layer fades draw with. One exists on the
// render thread from renderer start-up to shutdown; its targets exist from each level set-up to
// the level's release. The renderer calls its lost and reset steps itself (it is not entered in
// the lost-device list). Render thread only, except queueRelease.
class wsPostFxManager : public wsLostDeviceCallback {
public:
    static constexpr uint32_t kTargets = 20;
    static constexpr uint32_t kCaptureSlots = 12;
    static constexpr uint32_t kLuminanceLevels = 7;
    static constexpr uint32_t kLookupSize = 256;

    struct Target {
        uint32_t width = 0;
        uint32_t height = 0;
        // Unknown: not asked for, and absent also after a reset.
        pfFormat format = pfFormat::unknown;
        pfTexture* texture = nullptr;
    };
    struct Capture {
        pfTexture* texture = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    static void create();
    static void destroy();
    static wsPostFxManager* get() { return s_manager; }

    wsPostFxManager();
    ~wsPostFxManager() override;
    wsPostFxManager(const wsPostFxManager&) = delete;
    wsPostFxManager& operator=(const wsPostFxManager&) = delete;

    // Level set-up: the effect targets at their sizes for a frame of width x height (9 to 15
    // only when optional is set), one capture target per request, and the tone-mapping
    // targets with an identity colour lookup. A target that cannot be made stays null.
    void init(uint32_t width, uint32_t height, uint32_t kind, bool optional, uint8_t flagByte,
              const wsCaptureRequest* captures, uint32_t captureCount);
    // Level release: every target and capture goes.
    void release();
    void onLostDevice() override;
    // Every target asked for made again; false at the first that cannot be.
    bool onResetDevice() override;

    // The luminance chain, the adapted luminance and the colour lookup (identity grading).
    bool createToneTargets();
    // Fills the colour lookup: rows by tonal zone, columns by channel value; each argument is a
    // red, green, blue triple.
    void buildColourLookup(const float low[3], const float mid[3], const float high[3],
                           const float shadowGamma[3], const float highlightGamma[3],
                           const float shadowTint[3], const float highlightTint[3]);

    // The renderer's current colour target copied into target 0, then on into 1 and 2.
    void copySceneColour();
    // The top-left part of the current colour target into the capture of that index.
    void copyToCaptureTarget(int32_t index);
    // Null for an index of 12 or more or one without a capture.
    pfTexture* getCaptureTarget(int32_t index) const;

    // A quad over the view in the states in force: white for a positive amount, black for a
    // negative one, opacity |amount|; nothing for 0. Counted as a post-effect draw.
    void drawViewportFade(const wsViewportRenderData& view, float amount);

    // A zeroed record from the pool, listed among the flare query records.
    wsFlareQueryRecord* createQueryRecord();
    // Any thread: the record's queries are released by the next processReleaseQueue.
    void queueRelease(wsFlareQueryRecord* record);
    // Releases the queries of the queued records that are listed, and the records; others are
    // ignored.
    void processReleaseQueue();

    const Target& target(uint32_t index) const { return targets_[index]; }
    size_t captureCount() const { return captures_.size(); }
    pfTexture* colourLookup() const { return colourLookup_; }
    pfTexture* luminanceLevel(uint32_t level) const { return luminance_[level]; }
    const std::vector<wsFlareQueryRecord*>& queryRecords() const { return queryRecords_; }

    // Written by the renderer: its frame size, and the effects the display settings allow.
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    uint32_t postEffectFlags = 0xFFFFFFFF;
    // The layer chain's glow and the god rays' light position (kept across frames).
    uint8_t glowRequested = 0;
    uint8_t glowReady = 0;
    float lightScreenPosition[2] = {};

private:
    // The targets of the table's sizes; the formats of those asked for.
    void describeTargets(bool optional);
    bool createTarget(Target& target);
    void releaseTargetTextures();
    void releaseToneTargets();
    // The renderer's colour target: its own off-screen target, or the back buffer. With a
    // reference added; null when there is none.
    pfSurface* currentColourSurface() const;

    static inline wsPostFxManager* s_manager = nullptr;

    uint32_t setupKind_ = 0;
    // Between a level's set-up and its release.
    bool levelSetUp_ = false;
    uint8_t flagByte_ = 0;
    Target targets_[kTargets];
    pfTexture* colourLookup_ = nullptr;
    pfTexture* luminance_[kLuminanceLevels] = {};
    pfTexture* adaptedLuminance_ = nullptr;
    std::vector<Capture> captures_;
    int32_t captureMap_[kCaptureSlots];
    std::vector<wsFlareQueryRecord*> queryRecords_;
    std::mutex releaseLock_;
    std::vector<wsFlareQueryRecord*> releaseQueue_;
    std::vector<wsFlareQueryRecord*> releaseWork_;
};
