/*
 * Checks how wsLayerEffectPlan::build turns a layer's switches, a flag mask, three target
 * availabilities and glow readiness into an ordered pass list with entry numbers, and how
 * wsGlowState paces the glow over frames. The plan helper builds a fresh plan on each call, with
 * every flag, all three targets and glow not ready unless told otherwise, so each expectation
 * changes one input. has and entryOf query the built list, and count is its length.
 */
#include <gtest/gtest.h>

#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/scene/wsLayerEffectPlan.h"

namespace {

using Settings = wsRenderLayerSettings;
using Plan = wsLayerEffectPlan;

constexpr uint32_t kAllFlags = 0xFFFFFFFF;

Plan plan(const Settings& r, uint32_t flags = kAllFlags, bool glowReady = false,
          Plan::Targets targets = {true, true, true}) {
    Plan p;
    p.build(r, flags, targets, glowReady);
    return p;
}

TEST(LayerEffectPlan, OnlyStartingSwitchesRunTheChain) {
    Settings r;
    for (uint32_t s : {Settings::kAmbientOcclusion, Settings::kGodRayBloom, Settings::kScanLines,
                       Settings::kToneMap, Settings::kColourGradingChanged})
        r.switches[s] = 1;
    // None of these switches starts the chain, so even with every flag set the plan is empty.
    EXPECT_EQ(plan(r).count, 0u);
    // With a starting switch, tone mapping adapts luminance but maps tones only through the
    // god-ray composite without scan lines.
    r.switches[Settings::kEffect0] = 1;
    r.switches[Settings::kScanLines] = 0;
    Plan p = plan(r);
    EXPECT_TRUE(p.has(Plan::kRebuildLookup));
    EXPECT_TRUE(p.has(Plan::kMeasureLuminance));
    EXPECT_EQ(p.entryOf(Plan::kAdaptLuminance), 21u);
    EXPECT_FALSE(p.has(Plan::kGodRayComposite));
    r.switches[Settings::kGodRays] = 1;
    EXPECT_EQ(plan(r).entryOf(Plan::kGodRayComposite), 17u);
    // Clearing flag 0x1 moves the composite's entry from 17 to 18; clearing flag 0x8 drops the
    // pass altogether.
    EXPECT_EQ(plan(r, kAllFlags & ~0x1u).entryOf(Plan::kGodRayComposite), 18u);
    EXPECT_FALSE(plan(r, kAllFlags & ~0x8u).has(Plan::kGodRayComposite));
    r.switches[Settings::kScanLines] = 1;
    EXPECT_EQ(plan(r).entryOf(Plan::kGodRayComposite), 13u);
    // Without the adapted target there is no adaptation; without the chain no measurement.
    EXPECT_FALSE(plan(r, kAllFlags, false, {false, true, true}).has(Plan::kAdaptLuminance));
    Plan partial = plan(r, kAllFlags, false, {true, false, true});
    EXPECT_TRUE(partial.has(Plan::kAdaptLuminance));
    EXPECT_FALSE(partial.has(Plan::kMeasureLuminance));
}

TEST(LayerEffectPlan, EffectsInChainOrderWithTheirEntries) {
    Settings r;
    for (uint32_t s :
         {Settings::kGodRayBlur, Settings::kGlow, Settings::kColourOffsets, Settings::kMotionBlur,
          Settings::kDepthOfField, Settings::kPixelation, Settings::kVerticalSmear})
        r.switches[s] = 1;
    r.motionBlurCapture = Settings::kNoCapture;
    r.godRayBlurMode = 1;
    // Glow readiness is passed as true here, so the glow pass is built, and it comes last in the
    // chain.
    const Plan p = plan(r, kAllFlags, true);
    const Plan::Step order[] = {Plan::kDepthOfField,  Plan::kMotionBlur, Plan::kRadialBlur,
                                Plan::kColourOffsets, Plan::kPixelation, Plan::kVerticalSmear,
                                Plan::kGlow};
    ASSERT_EQ(p.count, 7u);
    for (uint32_t i = 0; i < p.count; ++i) EXPECT_EQ(p.passes[i].step, order[i]) << i;
    EXPECT_EQ(p.entryOf(Plan::kMotionBlur), 23u);
    EXPECT_EQ(p.entryOf(Plan::kRadialBlur), 36u);
    EXPECT_EQ(p.entryOf(Plan::kGlow), 10u);
    r.motionBlurCapture = 3;
    r.godRayBlurMode = 0;
    // With capture value 3 and god-ray blur mode 0, the same effects take entries 24 and 35
    // instead of 23 and 36.
    EXPECT_EQ(plan(r).entryOf(Plan::kMotionBlur), 24u);
    EXPECT_EQ(plan(r).entryOf(Plan::kRadialBlur), 35u);
    // Motion blur needs the scene depth; each effect its flag.
    EXPECT_FALSE(plan(r, kAllFlags, false, {true, true, false}).has(Plan::kMotionBlur));
    // A zero mask removes every pass, even with all these switches on.
    EXPECT_EQ(plan(r, 0).count, 0u);
}

TEST(LayerEffectPlan, GlowCompositesFromTheFrameAfterItsRequest) {
    Settings glow;
    glow.switches[Settings::kGlow] = 1;
    Settings none;
    none.switches[Settings::kEffect0] = 1;
    // chain records whether this frame's plan asks for glow, and the next frame's lowResPass blurs
    // that request and sets ready, which the plan then reads; so a request composites one frame
    // late, and once the request stops, ready clears after one more low-res pass.
    wsGlowState state;
    // Frame 1: requested, nothing to composite yet.
    EXPECT_FALSE(state.lowResPass(true));
    Plan p = plan(glow, kAllFlags, state.ready);
    EXPECT_FALSE(state.chain(p.wantsGlow));
    EXPECT_FALSE(p.has(Plan::kGlow));
    // Frame 2: blurred, then composited.
    EXPECT_TRUE(state.lowResPass(true));
    p = plan(glow, kAllFlags, state.ready);
    EXPECT_TRUE(state.chain(p.wantsGlow));
    EXPECT_TRUE(p.has(Plan::kGlow));
    // Frame 3: no layer wants it; frame 4 has nothing left to blur.
    EXPECT_TRUE(state.lowResPass(true));
    p = plan(none, kAllFlags, state.ready);
    EXPECT_FALSE(state.chain(p.wantsGlow));
    EXPECT_FALSE(p.has(Plan::kGlow));
    EXPECT_FALSE(state.lowResPass(true));
    EXPECT_FALSE(state.ready);
}

}  // namespace
