#pragma once

#include <cstdint>

#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "platform/graphics/pfMatrix.h"

// The screen-space effect settings of one render layer: sixteen switches and the values of the
// effects they turn on. The graphics device keeps one per layer; a frame carries a copy per
// viewport whose flags ask for it, to which the renderer adds the view's matrices and rectangle
// for the post-processing. A plain record, copied member by member.
struct wsRenderLayerSettings {
    enum Switch : uint32_t {
        kEffect0,
        kEffect1,
        kGodRayBlur,
        kEffect3,
        kGlow,
        kGodRays,
        kColourOffsets,
        kMotionBlur,
        kAmbientOcclusion,
        kDepthOfField,
        kGodRayBloom,
        kScanLines,
        kToneMap,
        kColourGradingChanged,
        kPixelation,
        kVerticalSmear,
        kSwitches
    };
    // No capture target as motion-blur mask.
    static constexpr int32_t kNoCapture = 12;

    uint8_t switches[kSwitches] = {};
    float toneMapRate = 0.0f;
    float gradingValue = 0.0f;
    // Mid, low, high, shadow gamma, highlight gamma, shadow tint, highlight tint.
    elVec3 grading[7];
    elVec3 effect1Vector;
    elVec3 effect0Vector;
    float effect0Values[6] = {};
    int32_t effect1Integer = 0;
    uint8_t effect1Byte = 0;
    elVec4 godRayBlurColour{1.0f, 1.0f, 1.0f, 1.0f};
    elVec3 godRayBlurLight;
    float godRayBlurScalars[3] = {};
    // 0 plain radial blur, 1 with the warp texture.
    int32_t godRayBlurMode = 0;
    elVec4 effect3Colour{1.0f, 1.0f, 1.0f, 1.0f};
    elVec4 glowColour{1.0f, 1.0f, 1.0f, 1.0f};
    elVec4 godRayColour{1.0f, 1.0f, 1.0f, 1.0f};
    float colourOffsetAlpha = 0.0f;
    elVec4 colourOffsetColours[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    elVec3 colourOffsetPower;
    // Pixels; (u, v) pairs.
    float colourOffsetUv[6] = {};
    // Stored second, first, third setter value.
    float motionBlur[3] = {};
    int32_t motionBlurCapture = 0;
    float godRayParameters[3] = {};
    // Focal plane, near blur plane, far blur plane, far blur limit, two further values.
    float depthOfField[6] = {};
    float ambientOcclusion[4] = {};
    float scanLineScale[2] = {};
    float scanLineStrength = 0.0f;
    elVec4 godRayBloomColour{1.0f, 1.0f, 1.0f, 1.0f};
    float godRayBloomThreshold = 0.0f;
    float pixelSize = 0.0f;
    // Written by the renderer into a frame's copy.
    pfMatrix projection{};
    pfMatrix inverseProjection{};
    pfMatrix inverseViewProjection{};
    pfMatrix previousViewProjection{};
    pfMatrix viewProjection{};
    // Left, right, top, bottom, width, height; written into a frame's copy by the frame builder.
    float rectangle[6] = {};
};
