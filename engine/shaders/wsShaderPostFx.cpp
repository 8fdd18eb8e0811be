/*
 * Fills the constants, samplers and texture stages of the post-processing programs. The
 * constructor resolves one handle per entry of kNames: the first four are looked up in the vertex
 * program and the rest in the pixel program. Every setter writes through those handles into the
 * vertex or pixel constant table, and binds stages on the shared renderer. begin or beginPass sets
 * the programs and the effect size, and the per-effect setters run after them, reading a layer's
 * settings or their own arguments. The sphere and downsample tables and the haze time are static,
 * so every instance shares them, and each table is filled only once.
 */
#include "engine/shaders/wsShaderPostFx.h"

#include <cmath>

#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/shaders/wsShaderSources.h"

namespace {

// Indexed by the Constant enum, so an entry added or moved here must move there too. "mode"
// appears at index 2 and at index 5. Because of the vertex/pixel split, the same name resolves to
// kVertexMode in the vertex table and to kMode in the pixel table.
constexpr const char* kNames[wsShaderPostFx::kConstants] = {"matWorldViewProj",
                                                            "diverge",
                                                            "mode",
                                                            "g_ScaleOffset",
                                                            "colours",
                                                            "mode",
                                                            "g_clampParams",
                                                            "g_widthHeight",
                                                            "g_bloomColour",
                                                            "g_distortColour",
                                                            "g_distortRanges",
                                                            "g_distortOfsUV",
                                                            "g_distortFrameSubWH",
                                                            "g_downSampleWH",
                                                            "g_lightPos",
                                                            "matInvProj",
                                                            "matPrevProj",
                                                            "matProj",
                                                            "matInvViewProj",
                                                            "matInverseProjection",
                                                            "g_colours",
                                                            "g_uvOffsets",
                                                            "g_powerAndAlpha",
                                                            "g_blurParams",
                                                            "g_godRayColour",
                                                            "g_godRayParams",
                                                            "g_blurColour",
                                                            "g_dofParamsA",
                                                            "g_dofParamsB",
                                                            "g_dofOffsets",
                                                            "g_dofFocalPlaneDistance",
                                                            "g_dofNearBlurPlaneDistance",
                                                            "g_dofFarBlurPlaneDistance",
                                                            "g_dofFarBlurLimit",
                                                            "g_TuneSSAO",
                                                            "g_SpherePositions",
                                                            "g_CoordOffsets",
                                                            "g_godRayBloomThreshold",
                                                            "g_godRayBloomColour",
                                                            "g_scanlineScale",
                                                            "g_scanlineStrength",
                                                            "g_tonemapFeedback",
                                                            "g_deferredLightColour",
                                                            "g_deferredLightPosition",
                                                            "g_deferredLightDirection",
                                                            "g_deferredLightConeAngles",
                                                            "g_pixelParam",
                                                            "g_hazeParams",
                                                            "g_verticalIncrement"};
// Indices below this, kWorldViewProj through kScaleOffset (0 to 3), are vertex constants. kColours
// and every index after it are pixel constants.
constexpr uint32_t kFirstPixelConstant = wsShaderPostFx::kColours;
// setPingPongMode writes this value into both the vertex and the pixel mode constant.
// setCompositeMode does the same with kCompositeMode.
constexpr int32_t kPingPongMode = 103;
constexpr int32_t kCompositeMode = 104;

// Eight 2D offsets, the first at the origin. setDepthOfFieldParams uploads them as kDofOffsets
// with z and w zero.
constexpr float kDofDisc[8][2] = {{0.0f, 0.0f},
                                  {0.527837f, -0.085868f},
                                  {-0.040088f, 0.536087f},
                                  {-0.670445f, -0.179949f},
                                  {-0.419418f, -0.616039f},
                                  {0.440453f, -0.639399f},
                                  {-0.757088f, 0.349334f},
                                  {0.574619f, 0.685879f}};

// Converts the filter enum to the integer that setSamplerFilter takes.
uint32_t filter(pfTextureFilter f) { return static_cast<uint32_t>(f); }

// Point min and mag filtering. With mips the mip filter is point as well; without them it is none.
void samplerPoint(uint32_t sampler, bool mips) {
    const uint32_t point = filter(pfTextureFilter::point);
    wsRenderer::get()->setSamplerFilter(sampler, point, point,
                                        mips ? point : filter(pfTextureFilter::none), 0.0f, 1);
}

// Linear min and mag filtering with no mip filter.
void samplerLinear(uint32_t sampler) {
    const uint32_t linear = filter(pfTextureFilter::linear);
    wsRenderer::get()->setSamplerFilter(sampler, linear, linear, filter(pfTextureFilter::none),
                                        0.0f, 1);
}

// Clamps both texture coordinates, so lookups past the edge repeat the edge texels.
void clamp(uint32_t sampler) {
    wsRenderer::get()->setSamplerAddress(sampler, pfAddress::clamp, pfAddress::clamp);
}

// The back buffer's size.
void backBuffer(float& width, float& height) {
    const wsRenderer* renderer = wsRenderer::get();
    width = static_cast<float>(renderer->presentParameters.backBufferWidth);
    height = static_cast<float>(renderer->presentParameters.backBufferHeight);
    // A zero or negative size becomes 1, because setDepthOfFieldParams and setDownsampleOffsets
    // divide by these values.
    if (width <= 0.0f) width = 1.0f;
    if (height <= 0.0f) height = 1.0f;
}

}  // namespace

// Resolves every handle up front, which needs kNames to hold kConstants entries in enum order.
// lookupBaseConstants runs after the table is filled.
wsShaderPostFx::wsShaderPostFx(const wsShaderProgramRecord& program) : wsShader(program) {
    for (uint32_t c = 0; c < kConstants; ++c)
        handles_[c] =
            c < kFirstPixelConstant ? vertexConstant(kNames[c]) : pixelConstant(kNames[c]);
    lookupBaseConstants();
}

void wsShaderPostFx::setWidthHeight(float width, float height) {
    // Non-positive sizes are skipped and leave the last value in place. Otherwise the size is
    // written with twice its reciprocals: 1280x720 writes 1280, 720, 0.0015625 and about
    // 0.0027778.
    if (width <= 0.0f || height <= 0.0f) return;
    set(pixelTable_, handles_[kWidthHeight], width, height, 2.0f / width, 2.0f / height);
}

// Prefers the effect target size from wsShaderSources. It falls back to the back-buffer size when
// there is no sources object or when that object reports no size.
void wsShaderPostFx::setEffectSize() {
    float w = 0.0f, h = 0.0f;
    wsShaderSources* sources = wsShaderSources::get();
    if (!sources || !sources->effectTargetSize(w, h)) backBuffer(w, h);
    setWidthHeight(w, h);
}

// Per-view setup: the inverse view-projection and the reposition vector go to the pixel table
// before the effect size.
void wsShaderPostFx::begin(wsViewportRenderData& view) {
    setPrograms();
    setMatrix(pixelTable_, handles_[kInvViewProj], view.inverseViewProjection);
    set(pixelTable_, repositionPixel_, view.reposition);
    setEffectSize();
}

// Called before each draw. The world-view-projection goes to the vertex table, and stage 0 gets
// point filtering with point mips. Later setters such as setMotionBlurConstants and
// setDepthOfFieldPlanes replace that stage-0 state.
void wsShaderPostFx::beginPass(const pfMatrix& worldViewProjection) {
    setMatrix(vertexTable_, handles_[kWorldViewProj], worldViewProjection);
    setPrograms();
    setEffectSize();
    samplerPoint(0, true);
}

// Unlike beginPass, this takes the size from its caller rather than from the effect target.
void wsShaderPostFx::setPingPongMode(float width, float height) {
    setInt(vertexTable_, handles_[kVertexMode], kPingPongMode);
    setInt(pixelTable_, handles_[kMode], kPingPongMode);
    setWidthHeight(width, height);
}

// Binds texture to stage 1. setCompositeConstants binds the depth target to that same stage, so
// whichever of the two runs later decides what stage 1 holds.
void wsShaderPostFx::setCompositeMode(pfBaseTexture* texture) {
    wsRenderer::get()->setTexture(1, texture);
    setInt(vertexTable_, handles_[kVertexMode], kCompositeMode);
    setInt(pixelTable_, handles_[kMode], kCompositeMode);
}

// Binds the depth target to stages 1 and 3. Here kInvProj carries the inverse view-projection and
// kProj the view-projection, which are different matrices from the ones
// setAmbientOcclusionConstants puts in those same handles.
void wsShaderPostFx::setCompositeConstants(const wsRenderLayerSettings& r) {
    const elVec4& c = r.godRayColour;
    set(pixelTable_, handles_[kGodRayColour], c.x, c.y, c.z, c.w);
    wsRenderer* renderer = wsRenderer::get();
    renderer->setTexture(1, renderer->depthTargetTexture);
    renderer->setTexture(3, renderer->depthTargetTexture);
    set(pixelTable_, handles_[kScanlineScale], r.scanLineScale[0], r.scanLineScale[1], 0.0f, 0.0f);
    set(pixelTable_, handles_[kScanlineStrength], r.scanLineStrength);
    setMatrix(pixelTable_, handles_[kInvProj], r.inverseViewProjection);
    setMatrix(pixelTable_, handles_[kPrevProj], r.previousViewProjection);
    setMatrix(pixelTable_, handles_[kProj], r.viewProjection);
}

// The light position fills x and y. The parameters go out as elements 0, 2, 1, swapping the second
// and third, as setGodRayBlurConstants also does.
void wsShaderPostFx::setGodRayLight(float x, float y, const wsRenderLayerSettings& r) {
    set(pixelTable_, handles_[kLightPos], x, y, 0.0f, 0.0f);
    const float* q = r.godRayParameters;
    set(pixelTable_, handles_[kGodRayParams], q[0], q[2], q[1], 0.0f);
}

// Stage 0 is sampled linearly and stage 1 holds the depth target with point sampling. Stage 2
// holds the mask, or the blank texture when mask is null. All three stages clamp.
void wsShaderPostFx::setMotionBlurConstants(const wsRenderLayerSettings& r, pfBaseTexture* mask) {
    wsRenderer* renderer = wsRenderer::get();
    samplerLinear(0);
    clamp(0);
    renderer->setTexture(1, renderer->depthTargetTexture);
    samplerPoint(1, false);
    clamp(1);
    renderer->setTexture(2, mask ? mask : renderer->blankTexture);
    samplerLinear(2);
    clamp(2);
    setMatrix(pixelTable_, handles_[kInverseProjection], r.inverseProjection);
    setMatrix(pixelTable_, handles_[kInvProj], r.inverseViewProjection);
    setMatrix(pixelTable_, handles_[kPrevProj], r.previousViewProjection);
    float w = 0.0f, h = 0.0f;
    wsShaderSources* sources = wsShaderSources::get();
    if (!sources || !sources->effectTargetSize(w, h)) backBuffer(w, h);
    // The rectangle is read as left, right, top, bottom, in the same units as the target size.
    const float l = r.rectangle[0], right = r.rectangle[1], t = r.rectangle[2], b = r.rectangle[3];
    const float width = right - l, height = b - t;
    // Stretches the rectangle over the whole target: with a target width of 1280, left 0 and right
    // 640, the x scale is 2 and the offset 0. A zero-sized rectangle leaves the previous scale and
    // offset untouched.
    if (width != 0.0f && height != 0.0f)
        set(vertexTable_, handles_[kScaleOffset], w / width, h / height, -l / width, -t / height);
    set(pixelTable_, handles_[kClampParams], (0.5f + l) / w, (0.5f + t) / h,
        (0.5f + right) / w - 1.5f / w, (0.5f + b) / h - 1.5f / h);
    // The layer stores the setter's values second, first, third.
    set(pixelTable_, handles_[kBlurParams], r.motionBlur[1], r.motionBlur[0], r.motionBlur[2],
        0.0f);
}

// Builds three colours and three UV offsets. Each offset is divided by the rectangle's size, so 4
// over a width of 640 gives 0.00625, and it becomes 0 when that size is 0.
void wsShaderPostFx::setColourOffsets(const wsRenderLayerSettings& r) {
    pfVector4 colours[3], offsets[3];
    const float width = r.rectangle[1] - r.rectangle[0];
    const float height = r.rectangle[3] - r.rectangle[2];
    for (int i = 0; i < 3; ++i) {
        const elVec4& c = r.colourOffsetColours[i];
        colours[i] = {c.x, c.y, c.z, c.w};
        offsets[i] = {width != 0.0f ? r.colourOffsetUv[2 * i] / width : 0.0f,
                      height != 0.0f ? r.colourOffsetUv[2 * i + 1] / height : 0.0f, 0.0f, 0.0f};
    }
    // An array is uploaded only when its handle is non-null.
    if (handles_[kGColours]) pixelTable_->setVectorArray(device(), handles_[kGColours], colours, 3);
    if (handles_[kUvOffsets])
        pixelTable_->setVectorArray(device(), handles_[kUvOffsets], offsets, 3);
    const elVec3& p = r.colourOffsetPower;
    set(pixelTable_, handles_[kPowerAndAlpha], p.x, p.y, p.z, r.colourOffsetAlpha);
}

void wsShaderPostFx::setDepthOfFieldParams(const wsRenderLayerSettings& r) {
    float w = 0.0f, h = 0.0f;
    // Always uses the back buffer, never the effect target. At 1280x720, A is 0.00078125 and about
    // 0.0013889, followed by the reciprocals of a quarter of each size: 0.003125 and about
    // 0.0055556.
    backBuffer(w, h);
    set(pixelTable_, handles_[kDofParamsA], 1.0f / w, 1.0f / h, 1.0f / (0.25f * w),
        1.0f / (0.25f * h));
    // Reads elements 4 and 5 of depthOfField; setDepthOfFieldPlanes reads elements 0 to 3.
    const float f5 = r.depthOfField[4], f6 = r.depthOfField[5];
    set(pixelTable_, handles_[kDofParamsB], 2.0f * f5, f5, f6, 0.0f);
    pfVector4 disc[8];
    for (int i = 0; i < 8; ++i) disc[i] = {kDofDisc[i][0], kDofDisc[i][1], 0.0f, 0.0f};
    if (handles_[kDofOffsets])
        pixelTable_->setVectorArray(device(), handles_[kDofOffsets], disc, 8);
}

void wsShaderPostFx::setDepthOfFieldPlanes(const wsRenderLayerSettings& r) {
    set(pixelTable_, handles_[kDofFocal], r.depthOfField[0]);
    set(pixelTable_, handles_[kDofNear], r.depthOfField[1]);
    set(pixelTable_, handles_[kDofFar], r.depthOfField[2]);
    set(pixelTable_, handles_[kDofFarLimit], r.depthOfField[3]);
    // Samplers 0 and 1 get point filtering without mips, plus clamping, which replaces the stage-0
    // setting made by beginPass.
    for (uint32_t sampler = 0; sampler < 2; ++sampler) {
        samplerPoint(sampler, false);
        clamp(sampler);
    }
}

void wsShaderPostFx::setAmbientOcclusionConstants(bool firstPair, const wsRenderLayerSettings& r) {
    // On the first call from any instance, fills the eight corners of a cube, each component
    // ±cos(pi/4), about ±0.7071, so every vector has length about 1.2247.
    if (!s_spheresFilled) {
        const float a = static_cast<float>(std::cos(3.14159265358979 / 4.0));
        const float signs[8][3] = {{1, -1, -1}, {-1, -1, -1}, {-1, -1, 1}, {1, -1, 1},
                                   {1, 1, -1},  {-1, 1, -1},  {-1, 1, 1},  {1, 1, 1}};
        for (int i = 0; i < 8; ++i)
            s_spheres[i] = {a * signs[i][0], a * signs[i][1], a * signs[i][2], 0.0f};
        s_spheresFilled = true;
    }
    // firstPair selects elements 0 and 1 of ambientOcclusion; otherwise elements 2 and 3 are used.
    // The w component is fixed at 1.
    const float* v = r.ambientOcclusion + (firstPair ? 0 : 2);
    set(pixelTable_, handles_[kTuneSsao], v[0], v[1], 0.0f, 1.0f);
    if (handles_[kSpherePositions])
        pixelTable_->setVectorArray(device(), handles_[kSpherePositions], s_spheres, 8);
    // Here kProj and kInvProj hold the projection and its inverse, not the view-projection
    // matrices that setCompositeConstants writes to them.
    setMatrix(pixelTable_, handles_[kProj], r.projection);
    setMatrix(pixelTable_, handles_[kInvProj], r.inverseProjection);
}

void wsShaderPostFx::setGodRayBlurConstants(const wsRenderLayerSettings& r) {
    const elVec3& l = r.godRayBlurLight;
    const pfVector3 light{l.x, l.y, l.z};
    pfVector4 clip;
    // Projects the light into clip space. A zero w is replaced by 1 before dividing. x and y
    // become (1 - ndc) * 0.5, so an ndc of 0.5 gives 0.25, while z and w are sent unchanged.
    pfVec3Transform(&clip, &light, &r.viewProjection);
    const float w = clip.w != 0.0f ? clip.w : 1.0f;
    set(pixelTable_, handles_[kLightPos], (1.0f - clip.x / w) * 0.5f, (1.0f - clip.y / w) * 0.5f,
        clip.z, clip.w);
    const float* p = r.godRayBlurScalars;
    set(pixelTable_, handles_[kGodRayParams], p[0], p[2], p[1], 0.0f);
    const elVec4& c = r.godRayBlurColour;
    set(pixelTable_, handles_[kBlurColour], c.x, c.y, c.z, c.w);
}

void wsShaderPostFx::setGodRayBloomConstants(const wsRenderLayerSettings& r) {
    // Sends the threshold with its reciprocal, so 0.8 gives 1.25. A zero threshold writes 0
    // instead of dividing.
    const float t = r.godRayBloomThreshold;
    set(pixelTable_, handles_[kGodRayBloomThreshold], t, t != 0.0f ? 1.0f / t : 0.0f, 0.0f, 0.0f);
    const elVec4& c = r.godRayBloomColour;
    set(pixelTable_, handles_[kGodRayBloomColour], c.x, c.y, c.z, c.w);
}

void wsShaderPostFx::setDownsampleOffsets() {
    // Sixteen offsets on a 4x4 grid at -1.5, -0.5, 0.5 and 1.5 texels on each axis, with x varying
    // fastest. At a width of 1280 the first x is -0.001171875. The table is filled once, from the
    // back-buffer size at the first call, and every instance shares it.
    if (!s_downsampleFilled) {
        float w = 0.0f, h = 0.0f;
        backBuffer(w, h);
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 4; ++k)
                s_downsample[4 * i + k] = {(k - 1.5f) / w, (i - 1.5f) / h, 0.0f, 0.0f};
        }
        s_downsampleFilled = true;
    }
    if (handles_[kCoordOffsets])
        pixelTable_->setVectorArray(device(), handles_[kCoordOffsets], s_downsample, 16);
    samplerPoint(0, false);
    clamp(0);
}

void wsShaderPostFx::setDeferredLight(const pfMatrix& worldViewProjection, const float colour[4],
                                      float intensity, const elVec3& position,
                                      const elVec3& direction, const float cone[4]) {
    // Each call advances the shared haze time by 0.00015, so 1000 lights move it by 0.15; hazeTime
    // reads it back.
    s_haze += 0.00015f;
    setMatrix(vertexTable_, handles_[kWorldViewProj], worldViewProjection);
    // The RGB is multiplied by the colour's own alpha, and intensity is carried in w.
    const float m = colour[3];
    set(pixelTable_, handles_[kDeferredColour], colour[0] * m, colour[1] * m, colour[2] * m,
        intensity);
    set(pixelTable_, handles_[kDeferredPosition], position.x, position.y, position.z, 1.0f);
    set(pixelTable_, handles_[kDeferredDirection], direction.x, direction.y, direction.z, 1.0f);
    set(pixelTable_, handles_[kDeferredCone], cone[0], cone[1], cone[2], cone[3]);
    set(pixelTable_, handles_[kHazeParams], 2.0f, 2.0f, s_haze, s_haze);
}

void wsShaderPostFx::setPixelParam(const wsRenderLayerSettings& r) {
    const float width = r.rectangle[1] - r.rectangle[0];
    const float height = r.rectangle[3] - r.rectangle[2];
    // A zero-sized rectangle writes nothing and keeps the previous value. Otherwise a pixelSize of
    // 8 over a width of 640 gives 0.0125.
    if (width == 0.0f || height == 0.0f) return;
    set(pixelTable_, handles_[kPixelParam], r.pixelSize / width, r.pixelSize / height, 0.0f, 0.0f);
}
