/*
 * Decides, for a render layer, which screen-space effect passes run and with which post-effect
 * shader entry. build clears the plan and stops unless runs finds a starting switch. It then
 * appends passes in draw order, each gated by the layer's switch, its post-effect flag bit and,
 * for some, an existing target. has and entryOf answer the chain by a linear search of the listed
 * passes.
 */
#include "engine/scene/wsLayerEffectPlan.h"

#include <cstdint>
#include <initializer_list>

#include "engine/graphics/wsRenderLayerSettings.h"

namespace {

using Settings = wsRenderLayerSettings;

namespace flag {
// Masks for the flags argument, bit for bit as the header lists them.
constexpr uint32_t toneMap = 0x1, glow = 0x2, radialBlur = 0x4, godRays = 0x8, colourOffsets = 0x10,
                   depthOfField = 0x20, motionBlur = 0x40, pixelation = 0x80, smear = 0x100;
}

// Post-effect shader entries of the colour table.
namespace entry {
constexpr uint32_t glow = 10, scanlineComposite = 13, toneMappedComposite = 17, plainComposite = 18,
                   toneFeedback = 21, luminanceDownsample = 22, motionBlur = 23,
                   maskedMotionBlur = 24, colourOffsets = 26, pixelation = 27, smear = 28,
                   depthOfFieldCombine = 30, radialBlur = 35, warpedRadialBlur = 36;
}

}  // namespace

bool wsLayerEffectPlan::runs(const Settings& r) {
    for (uint32_t s :
         {Settings::kEffect0, Settings::kEffect1, Settings::kGodRayBlur, Settings::kEffect3,
          Settings::kGlow, Settings::kGodRays, Settings::kColourOffsets, Settings::kMotionBlur,
          Settings::kDepthOfField, Settings::kPixelation, Settings::kVerticalSmear})
        if (r.switches[s]) return true;
    return false;
}

void wsLayerEffectPlan::build(const Settings& r, uint32_t flags, const Targets& targets,
                              bool glowReady) {
    // Reset first, so a layer that runs nothing leaves an empty plan and no glow request.
    count = 0;
    wantsGlow = false;
    if (!runs(r)) return;
    // Each step is added at most once, so count never exceeds kMaxPasses, which equals the eleven
    // steps.
    auto add = [this](Step step, uint32_t shader) { passes[count++] = {step, shader}; };
    const auto on = [&r](uint32_t s) { return r.switches[s] != 0; };

    if (on(Settings::kColourGradingChanged)) add(kRebuildLookup, 0);
    // Adaptation needs the adapted-luminance target. Measuring also needs the downsample chain, so
    // without that chain only adaptation runs.
    if (on(Settings::kToneMap) && targets.adaptedLuminance && (flags & flag::toneMap)) {
        if (targets.luminanceChain) add(kMeasureLuminance, entry::luminanceDownsample);
        add(kAdaptLuminance, entry::toneFeedback);
    }
    if (on(Settings::kDepthOfField) && (flags & flag::depthOfField))
        add(kDepthOfField, entry::depthOfFieldCombine);
    // Motion blur needs the depth texture. Any capture other than kNoCapture selects the masked
    // shader.
    if (on(Settings::kMotionBlur) && targets.depthTexture && (flags & flag::motionBlur))
        add(kMotionBlur, r.motionBlurCapture == Settings::kNoCapture ? entry::motionBlur
                                                                     : entry::maskedMotionBlur);
    if ((flags & flag::godRays) && on(Settings::kGodRays)) {
        // Scan lines take precedence over tone mapping when the composite is chosen. With neither,
        // the plain composite is used.
        uint32_t composite = entry::plainComposite;
        if (on(Settings::kScanLines))
            composite = entry::scanlineComposite;
        else if (on(Settings::kToneMap) && (flags & flag::toneMap))
            composite = entry::toneMappedComposite;
        add(kGodRayComposite, composite);
    }
    if (on(Settings::kGodRayBlur) && (flags & flag::radialBlur))
        add(kRadialBlur, r.godRayBlurMode == 1 ? entry::warpedRadialBlur : entry::radialBlur);
    if (on(Settings::kColourOffsets) && (flags & flag::colourOffsets))
        add(kColourOffsets, entry::colourOffsets);
    if (on(Settings::kPixelation) && (flags & flag::pixelation))
        add(kPixelation, entry::pixelation);
    if (on(Settings::kVerticalSmear) && (flags & flag::smear)) add(kVerticalSmear, entry::smear);
    // wantsGlow reports the layer's request even when the glow is not ready, so the glow state can
    // still request it for a later frame.
    wantsGlow = on(Settings::kGlow) && (flags & flag::glow);
    if (wantsGlow && glowReady) add(kGlow, entry::glow);
}

// The sentinel stays apart from real entries: kRebuildLookup's entry 0 still counts as present.
bool wsLayerEffectPlan::has(Step step) const { return entryOf(step) != UINT32_MAX; }

uint32_t wsLayerEffectPlan::entryOf(Step step) const {
    for (uint32_t i = 0; i < count; ++i)
        if (passes[i].step == step) return passes[i].entry;
    // UINT32_MAX marks a step the plan does not list.
    return UINT32_MAX;
}
