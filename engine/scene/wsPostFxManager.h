#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/elPooled.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/scene/wsColourLookup.h"
#include "engine/scene/wsModel.h"
#include "engine/shaders/wsHeldTexture.h"
#include "platform/graphics/pfGraphicsTypes.h"

class pfBaseTexture;
class pfQuery;
class pfSurface;
class pfTexture;
class wsShaderPostFx;
class wsVisualContext;
struct pfMatrix;
struct wsRenderLayerSettings;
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
    // Fills the colour lookup from a grading (wsFillColourLookup); the lookup stays as it was
    // when it cannot be locked.
    void buildColourLookup(const wsColourGrading& grading);

    // The renderer's current colour target copied into target 0, then on into 1 and 2.
    void copySceneColour();
    // The top-left part of the current colour target into the capture of that index.
    void copyToCaptureTarget(int32_t index);
    // Null for an index of 12 or more or one without a capture.
    pfTexture* getCaptureTarget(int32_t index) const;

    // A quad over the view in the states in force: white for a positive amount, black for a
    // negative one, opacity |amount|; nothing for 0. Counted as a post-effect draw.
    void drawViewportFade(const wsViewportRenderData& view, float amount);

    // The layer effect chain of one render layer: its screen-space passes, each drawn from the
    // latest image of the renderer's two colour targets into the other.
    void applyLayerEffects(const wsRenderLayerSettings& settings);
    // Once a frame before the scene copy: the glow blur of the last copy at 320 x 180, when a
    // layer asked for glow (it is composited from the next chain on).
    void renderLowResPass();
    // The latest image back into colour target 0 over the layer's rectangle.
    void resolveLayerRect(const wsRenderLayerSettings& settings);
    // The scene colour reduced through the luminance chain down to 8 x 8.
    void measureLuminance();
    // Target 3: the layer's linear depth from the renderer's depth texture.
    void renderLinearDepth(const wsRenderLayerSettings& settings);
    void renderFocusImage(const wsRenderLayerSettings& settings);
    void downsampleFocusImage();

    // Lens flares of a view's flare list: in visibility mode only their occlusion queries (alpha
    // writes, depth-tested); in god-ray source mode only the kind-4 flares, into target 18.
    void drawLensFlares(wsViewportRenderData& view, uint32_t fb,
                        const vectorfast<wsVisualContext*>& flares, bool visibility,
                        bool godRaySource);
    // Target 18: the view's god-ray sources masked by depth, blurred towards the light, with the
    // scene's bloom when the layer asks for it.
    void renderGodRays(const wsRenderLayerSettings& settings, wsViewportRenderData& view,
                       uint32_t fb, const vectorfast<wsVisualContext*>& flares);
    // Additive light of a view's light contexts: spheres for points, half-spheres for spots.
    void drawLightVolumes(wsViewportRenderData& view, uint32_t fb,
                          const vectorfast<wsVisualContext*>& lights);
    // True when a flare of the list is a scene-colour billboard (kind 6 or 7) in buffer fb.
    static bool flaresNeedSceneColour(const vectorfast<wsVisualContext*>& flares, uint32_t fb);
    // The scene-colour billboards of a view's flare list, sampling the scene copy (target 0) and
    // the scene depth.
    void drawSceneColourFlares(wsViewportRenderData& view, uint32_t fb,
                               const vectorfast<wsVisualContext*>& flares);
    // Ambient occlusion of the layer whose settings these are: the latest image darkened by the
    // local and global occlusion terms of its depth, into the other colour target.
    void renderAmbientOcclusion(const wsRenderLayerSettings& settings);

    // The orthographic projection of a target in pixels, y down.
    static pfMatrix targetProjection(float width, float height);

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
    // The 8 x 8 running blend of the measured luminance.
    pfTexture* adaptedLuminance() const { return adaptedLuminance_; }
    // The first textures of the effect texture sets; null while a set is missing or its
    // texture is not made yet.
    pfBaseTexture* postEffectTexture() const { return postEffectTexture_.texture(); }
    pfBaseTexture* scanlineTexture() const { return scanlineTexture_.texture(); }
    pfBaseTexture* warpTexture() const { return warpTexture_.texture(); }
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
    // One full-layer quad: pixel corners and texture coordinates.
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };
    // The layer's rectangle with half-texel coordinates of the frame size.
    Quad layerQuad(const wsRenderLayerSettings& settings) const;
    // Draws the quad with texture on stage 0 (counted as a post-effect draw).
    void drawQuad(const Quad& quad, pfBaseTexture* texture);
    // Exchanges the renderer's colour targets and draws the quad sampling the former latest.
    void pingPong(const Quad& quad);
    // The post-effect shader of a colour-table entry, its pass begun with the projection.
    wsShaderPostFx* beginPass(uint32_t entry, const pfMatrix& projection);
    // Targets 4 and 5: the local and the global occlusion term of the linear depth.
    void renderOcclusionTerms(const wsRenderLayerSettings& settings, const pfMatrix& projection,
                              const Quad& quad);
    void fullLayerStates();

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
    // The light volumes' models, held from the level set-up to its release.
    wsModelHandle sphere_;
    wsModelHandle halfSphere_;
    // The effect texture sets, held from the level set-up to its release: a texture for the
    // motion blur's mask stage, the scan lines of the god-ray composite and the warp of the
    // warped radial blur (only when its pack exists).
    wsHeldTexture postEffectTexture_;
    wsHeldTexture scanlineTexture_;
    wsHeldTexture warpTexture_;
};
