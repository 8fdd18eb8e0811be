#pragma once

#include "engine/core/elVec3.h"
#include "engine/shaders/wsShader.h"

class pfBaseTexture;
struct wsRenderLayerSettings;

// Every full-screen and screen-space effect program. The post-processing manager calls
// beginPass before each of its draws and then the setters of the effect; each fills the
// constants of one effect from a layer's settings (the frame's copy) or its arguments.
class wsShaderPostFx : public wsShader {
public:
    // The constants this class looks up, in the order of its handle table.
    enum Constant : uint32_t {
        kWorldViewProj,
        kDiverge,
        kVertexMode,
        kScaleOffset,  // vertex
        kColours,
        kMode,
        kClampParams,
        kWidthHeight,
        kBloomColour,
        kDistortColour,
        kDistortRanges,
        kDistortOfsUV,
        kDistortFrameSubWH,
        kDownSampleWH,
        kLightPos,
        kInvProj,
        kPrevProj,
        kProj,
        kInvViewProj,
        kInverseProjection,
        kGColours,
        kUvOffsets,
        kPowerAndAlpha,
        kBlurParams,
        kGodRayColour,
        kGodRayParams,
        kBlurColour,
        kDofParamsA,
        kDofParamsB,
        kDofOffsets,
        kDofFocal,
        kDofNear,
        kDofFar,
        kDofFarLimit,
        kTuneSsao,
        kSpherePositions,
        kCoordOffsets,
        kGodRayBloomThreshold,
        kGodRayBloomColour,
        kScanlineScale,
        kScanlineStrength,
        kTonemapFeedback,
        kDeferredColour,
        kDeferredPosition,
        kDeferredDirection,
        kDeferredCone,
        kPixelParam,
        kHazeParams,
        kVerticalIncrement,
        kConstants
    };

    explicit wsShaderPostFx(const wsShaderProgramRecord& program);

    const char16_t* name() override { return u"PostFX"; }
    // Programs, inverse view-projection, reposition vector and the effect target size.
    void begin(wsViewportRenderData& view) override;

    void beginPass(const pfMatrix& worldViewProjection);
    void setPingPongMode(float width, float height);
    void setCompositeMode(pfBaseTexture* texture);
    void setCompositeConstants(const wsRenderLayerSettings& settings);
    void setGodRayLight(float x, float y, const wsRenderLayerSettings& settings);
    void setMotionBlurConstants(const wsRenderLayerSettings& settings, pfBaseTexture* mask);
    void setColourOffsets(const wsRenderLayerSettings& settings);
    void setDepthOfFieldParams(const wsRenderLayerSettings& settings);
    void setDepthOfFieldPlanes(const wsRenderLayerSettings& settings);
    void setAmbientOcclusionConstants(bool firstPair, const wsRenderLayerSettings& settings);
    void setGodRayBlurConstants(const wsRenderLayerSettings& settings);
    void setGodRayBloomConstants(const wsRenderLayerSettings& settings);
    void setDownsampleOffsets();
    void setDeferredLight(const pfMatrix& worldViewProjection, const float colour[4],
                          float intensity, const elVec3& position, const elVec3& direction,
                          const float cone[4]);
    void setPixelParam(const wsRenderLayerSettings& settings);

    pfConstantHandle handle(Constant constant) const { return handles_[constant]; }
    // The haze time, advanced by every deferred light drawn.
    static float hazeTime() { return s_haze; }

private:
    void setWidthHeight(float width, float height);
    void setEffectSize();

    pfConstantHandle handles_[kConstants] = {};

    static inline pfVector4 s_downsample[16] = {};
    static inline bool s_downsampleFilled = false;
    static inline pfVector4 s_spheres[8] = {};
    static inline bool s_spheresFilled = false;
    static inline float s_haze = 0.0f;
};
