/*
 * Shader classes for screen-space work: 2D sprites and text, movie frames, the anti-aliased
 * resolve, a view composed with a layer capture, debug and particle primitives, and projected
 * decals. Each constructor looks up its constant handles by name once. begin is called per pass to
 * upload view-wide constants, set the programs and configure samplers. Where present, setObject
 * then uploads per-draw transforms and textures. wsShaderBink runs wsShaderBasic2d's begin path
 * with point filtering in place of linear.
 */
#include "engine/shaders/wsShaderScreen.h"

#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/shaders/wsShaderSources.h"

namespace {

// Turns a filter enum into the plain number that setSamplerFilter takes.
uint32_t filter(pfTextureFilter f) { return static_cast<uint32_t>(f); }

}  // namespace

wsShaderBasic2d::wsShaderBasic2d(const wsShaderProgramRecord& program, bool additive)
    : wsShader(program),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      textureMatrix_(vertexConstant("gMtxTexture")),
      additive_(additive) {}

// Row-vector orthographic map from pixels to clip space. For a 640 by 480 view with left 0, top 0,
// right 640 and bottom 480, x scales by 2/640 and shifts by (640+0)/(0-640) = -1, so x 0 maps to
// -1 and x 640 to 1. y scales by -2/480 and shifts by 1, so row 0 maps to 1 and row 480 to -1.
pfMatrix wsShaderBasic2d::screenProjection(float left, float top, float right, float bottom,
                                           float width, float height) {
    pfMatrix m{};
    m.m[0][0] = 2.0f / width;
    m.m[1][1] = -2.0f / height;
    m.m[2][2] = 1.0f / 110.0f;
    m.m[3][0] = (right + left) / (left - right);
    m.m[3][1] = (bottom + top) / (bottom - top);
    m.m[3][2] = 1.0f / 11.0f;
    m.m[3][3] = 1.0f;
    return m;
}

// Exactly one of the two setSamplerFilter calls runs. A non-linear filter is set before the
// texture matrix and linear after it; either way sampler 0 ends with the requested filter in all
// three filter arguments.
void wsShaderBasic2d::beginScreen(const wsViewportRenderData& view, uint32_t samplerFilter) {
    projection_ =
        screenProjection(view.left, view.top, view.right, view.bottom, view.width, view.height);
    setMatrix(vertexTable_, worldViewProjection_, projection_);
    setPrograms();
    if (samplerFilter != filter(pfTextureFilter::linear))
        wsRenderer::get()->setSamplerFilter(0, samplerFilter, samplerFilter, samplerFilter, 0.0f,
                                            1);
    setTextureMatrix(identity());
    if (samplerFilter == filter(pfTextureFilter::linear))
        wsRenderer::get()->setSamplerFilter(0, samplerFilter, samplerFilter, samplerFilter, 0.0f,
                                            1);
}

void wsShaderBasic2d::begin(wsViewportRenderData& view) {
    beginScreen(view, filter(pfTextureFilter::linear));
}

// A mesh of -1 selects the stored screen projection. Any other value uploads world as the whole
// transform, without combining it with the projection, so the caller passes a finished
// world-view-projection.
void wsShaderBasic2d::setObject(const pfMatrix& world, wsVisualContext* /*context*/,
                                const wsModelMaterial* /*material*/, int32_t mesh) {
    setMatrix(vertexTable_, worldViewProjection_, mesh == -1 ? projection_ : world);
}

void wsShaderBasic2d::setTextureMatrix(const pfMatrix& matrix) {
    setMatrix(vertexTable_, textureMatrix_, matrix);
}

void wsShaderBink::begin(wsViewportRenderData& view) {
    beginScreen(view, filter(pfTextureFilter::point));
}

wsShaderFXAA::wsShaderFXAA(const wsShaderProgramRecord& program, float width, float height)
    : wsShader(program),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      vertexBufferInfo_(vertexConstant("gBufferInfo")),
      pixelBufferInfo_(pixelConstant("gBufferInfo")),
      finalTone_(pixelConstant("g_finalTone")) {
    // Non-positive sizes become 1 so the reciprocals stay finite. For 1280 by 720 the eight floats
    // are 1280 and 720, then 0.000390625 and about 0.000694 (half a texel), then 0.00078125 and
    // about 0.001389 (one texel), then two zeros.
    const float w = width > 0.0f ? width : 1.0f;
    const float h = height > 0.0f ? height : 1.0f;
    const float info[8] = {w, h, 0.5f / w, 0.5f / h, 1.0f / w, 1.0f / h, 0.0f, 0.0f};
    std::copy(info, info + 8, bufferInfo_);
}

void wsShaderFXAA::begin(wsViewportRenderData& view) {
    // The resolve's quad is in pixels of the whole view.
    const pfMatrix projection = wsShaderBasic2d::screenProjection(
        view.left, view.top, view.right, view.bottom, view.width, view.height);
    setMatrix(vertexTable_, worldViewProjection_, projection);
    // The eight floats go up as two four-component vectors to each stage that declares
    // gBufferInfo; a missing handle skips that stage.
    const pfVector4 info[2] = {vector(bufferInfo_), vector(bufferInfo_ + 4)};
    if (vertexBufferInfo_) vertexTable_->setVectorArray(device(), vertexBufferInfo_, info, 2);
    if (pixelBufferInfo_) pixelTable_->setVectorArray(device(), pixelBufferInfo_, info, 2);
    set(pixelTable_, finalTone_, 1.0f, 1.0f, 1.0f, 1.0f);
    setPrograms();
    const uint32_t linear = filter(pfTextureFilter::linear);
    wsRenderer::get()->setSamplerFilter(0, linear, linear, filter(pfTextureFilter::none), 0.0f, 1);
}

wsShaderRearView::wsShaderRearView(const wsShaderProgramRecord& program)
    : wsShader(program), worldViewProjection_(vertexConstant("gMtxWorldViewProj")) {}

// Samplers 0 and 1 both get linear min and mag with none as the third filter argument; setObject
// fills sampler 1 with the capture.
void wsShaderRearView::begin(wsViewportRenderData& /*view*/) {
    setPrograms();
    const uint32_t linear = filter(pfTextureFilter::linear);
    const uint32_t none = filter(pfTextureFilter::none);
    wsRenderer* renderer = wsRenderer::get();
    renderer->setSamplerFilter(0, linear, linear, none, 0.0f, 1);
    renderer->setSamplerFilter(1, linear, linear, none, 0.0f, 1);
}

void wsShaderRearView::setObject(const pfMatrix& matrix, wsVisualContext* /*context*/,
                                 const wsModelMaterial* /*material*/, int32_t layer) {
    setMatrix(vertexTable_, worldViewProjection_, matrix);
    wsShaderSources* sources = wsShaderSources::get();
    // Without registered sources, or for layer 12 and up, stage 1 is set to null rather than left
    // holding an earlier capture.
    wsRenderer::get()->setTexture(1,
                                  sources && layer < 12 ? sources->captureTexture(layer) : nullptr);
}

wsShaderDrawPrim::wsShaderDrawPrim(const wsShaderProgramRecord& program)
    : wsShader(program),
      textureMatrix_(vertexConstant("gMtxTexture")),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      world_(vertexConstant("matWorld")),
      inverseProjection_(pixelConstant("matInvProj")),
      inverseViewProjection_(pixelConstant("matInvViewProj")),
      softness_(pixelConstant("g_softness")),
      distortionScale_(pixelConstant("g_distortionScale")) {
    lookupBaseConstants();
}

// Resets the pass: identity texture and world matrices, softness and distortion scale of 1, and
// the inverse projections for the pixel stage. The view-projection is stored on the shader before
// any per-object call.
void wsShaderDrawPrim::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setMatrix(vertexTable_, worldViewProjection_, viewProjection_);
    setMatrix(vertexTable_, textureMatrix_, identity());
    setMatrix(pixelTable_, inverseProjection_, view.inverseProjection);
    setMatrix(pixelTable_, inverseViewProjection_, view.inverseViewProjection);
    set(pixelTable_, softness_, 1.0f);
    set(pixelTable_, distortionScale_, 1.0f);
    setMatrixTransposed(vertexTable_, world_, identity());
    setPrograms();
    setReposition(view);
    setFogConstants(0, view);
}

void wsShaderDrawPrim::setObject(const pfMatrix& world, wsVisualContext* context,
                                 const wsModelMaterial* /*material*/, int32_t /*mesh*/) {
    setWorldViewProjection(worldViewProjection_, world);
    setMatrixTransposed(vertexTable_, world_, world);
    // With a visual context the caster's shadow map is bound. Without one, stage 15 gets the
    // renderer's blank texture and linear filters, so its contents don't depend on the previous
    // draw.
    if (context) {
        bindShadowMap(casterOf(context));
    } else {
        const uint32_t linear = filter(pfTextureFilter::linear);
        wsRenderer* renderer = wsRenderer::get();
        renderer->setTexture(15, renderer->blankTexture);
        renderer->setSamplerFilter(15, linear, linear, linear, 0.0f, 1);
    }
}

wsShaderDecal::wsShaderDecal(const wsShaderProgramRecord& program)
    : wsShader(program), worldViewProjection_(vertexConstant("matWorldViewProj")) {
    lookupBaseConstants();
}

void wsShaderDecal::begin(wsViewportRenderData& view) {
    setMatrix(vertexTable_, worldViewProjection_, view.viewProjection);
    setPrograms();
    wsRenderer* renderer = wsRenderer::get();
    // Min and mag each turn anisotropic only when the device reports a non-zero maximum anisotropy
    // and the matching caps bit is set. With maxAnisotropy 8 and only minAnisotropic set, min is
    // anisotropic and mag stays linear.
    const bool anisotropy = renderer->maxAnisotropy != 0;
    const uint32_t caps = renderer->caps.textureFilterCaps;
    const uint32_t linear = filter(pfTextureFilter::linear);
    const uint32_t anisotropic = filter(pfTextureFilter::anisotropic);
    const uint32_t minFilter =
        anisotropy && (caps & pfFilterCaps::minAnisotropic) ? anisotropic : linear;
    const uint32_t magFilter =
        anisotropy && (caps & pfFilterCaps::magAnisotropic) ? anisotropic : linear;
    renderer->setSamplerFilter(0, minFilter, magFilter, linear, 0.0f, 1);
    setFogConstants(0, view);
}
