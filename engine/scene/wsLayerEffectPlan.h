#pragma once

#include <cstdint>

struct wsRenderLayerSettings;

// Which passes a render layer's screen-space effects run, in the order the layer effect chain
// draws them, and with which post-effect shader entry: decided from the layer's switches, the
// post-effect flags (bit 0 tone mapping, 1 glow, 2 radial blur, 3 god rays, 4 colour offsets,
// 5 depth of field, 6 motion blur, 7 pixelation, 8 vertical smear) and which targets exist.
// The chain then only draws what the plan lists.
struct wsLayerEffectPlan {
    enum Step : uint8_t {
        kRebuildLookup,
        kMeasureLuminance,
        kAdaptLuminance,
        kDepthOfField,
        kMotionBlur,
        kGodRayComposite,
        kRadialBlur,
        kColourOffsets,
        kPixelation,
        kVerticalSmear,
        kGlow,
    };
    struct Pass {
        Step step;
        uint32_t entry;
    };
    // What exists for the chain this frame.
    struct Targets {
        bool adaptedLuminance = false;
        bool luminanceChain = false;
        bool depthTexture = false;
    };

    static constexpr uint32_t kMaxPasses = 11;

    // Nothing runs unless one of the starting switches is set.
    static bool runs(const wsRenderLayerSettings& settings);
    // The passes, and whether the layer asks for glow (the glow state's request).
    void build(const wsRenderLayerSettings& settings, uint32_t flags, const Targets& targets,
               bool glowReady);

    Pass passes[kMaxPasses] = {};
    uint32_t count = 0;
    bool wantsGlow = false;

    bool has(Step step) const;
    uint32_t entryOf(Step step) const;
};

// The glow carried from frame to frame: a layer that wants glow requests it; the next frame's
// low-resolution pass blurs the scene and makes it ready; the chain composites it while ready.
// A layer without glow clears both.
struct wsGlowState {
    bool requested = false;
    bool ready = false;

    // The chain's glow step for a layer; true when it composites the glow.
    bool chain(bool wanted) {
        if (!wanted) {
            requested = false;
            ready = false;
            return false;
        }
        requested = true;
        return ready;
    }
    // The low-resolution pass at the start of a frame; true when it blurs.
    bool lowResPass(bool targetsExist) {
        if (!targetsExist || !requested) return false;
        ready = true;
        return true;
    }
};
