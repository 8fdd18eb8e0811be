/*
 * Normal-mapped, specular-mapped and mega-blend lit surfaces build on the base class's lit set-up.
 * Each begin calls beginLit. Each setObject either writes the world matrices and light constants
 * itself or hands the work to setObjectLit. The normal-mapped shader derives three light
 * directions per pass from the view's first light, turns them into object space for each object,
 * and in its four-point-lights program uploads four light slots from the visual's block. Some
 * programs also bind the current layer's capture texture on stage 12 through wsBindLayerCapture.
 */
#include "engine/shaders/wsShaderLitSurfaces.h"

#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elVisualShader.h"
#include "engine/scene/wsAnimationSampling.h"
#include "engine/scene/wsModelFormat.h"
#include "engine/shaders/wsShaderSources.h"

namespace {

constexpr uint32_t kFourPointLightsProgram = 66;
constexpr uint32_t kCaptureProgram = 74;
// Capture layers are indexed from 0 to 11.
constexpr int32_t kLayers = 12;

// A direction (w 0) through a row-vector matrix.
pfVector4 rotate(const pfVector4& v, const pfMatrix& m) {
    // Only the upper 3x3 is used, so the matrix's translation row and the input w have no effect.
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2], 0.0f};
}

}  // namespace

void wsBindLayerCapture(int32_t layer) {
    wsShaderSources* sources = wsShaderSources::get();
    // A layer outside 0 to 11, or no shader sources, binds null and clears stage 12.
    pfBaseTexture* capture =
        sources && layer >= 0 && layer < kLayers ? sources->captureTexture(layer) : nullptr;
    const uint32_t linear = static_cast<uint32_t>(pfTextureFilter::linear);
    wsRenderer* renderer = wsRenderer::get();
    renderer->setTexture(12, capture);
    // Minification and magnification filters are linear, and there is no mip filtering.
    renderer->setSamplerFilter(12, linear, linear, static_cast<uint32_t>(pfTextureFilter::none),
                               0.0f, 1);
}

wsShaderNormalMapped::wsShaderNormalMapped(const wsShaderProgramRecord& program, int32_t handleSet,
                                           uint32_t programIndex, const char16_t* name)
    : wsShader(program, handleSet),
      name_(name),
      textureTransform_(vertexConstant("textureTransform")),
      textureTranslation_(vertexConstant("textureTranslation")),
      lightDir2_(vertexConstant("lightDir2")),
      lightDir3_(vertexConstant("lightDir3")),
      lightPoints_(vertexConstant("lightPoints")),
      falloff_(pixelConstant("g_lightFalloffDistance")),
      attenuation_(pixelConstant("g_attenuationFactor")),
      dirtScale_(pixelConstant("g_dirtScale")),
      dirtColour_(pixelConstant("g_dirtColor")),
      fourPointLights_(programIndex == kFourPointLightsProgram),
      capture_(programIndex == kCaptureProgram) {
    lookupLit(lit_);
    lookupBaseConstants();
}

void wsShaderNormalMapped::begin(wsViewportRenderData& view) {
    const elVec3& l = view.lightDirections[0];
    // Example: a view light (0.5, -1, 0.2) gives (-0.5, 1, -0.2), (0.5, 1, 0.2) and (0.5, -1,
    // -0.2). The second and third flip the sign of the first one's y or x and z.
    lights_[0] = {-l.x, -l.y, -l.z, 0.0f};
    lights_[1] = {l.x, -l.y, l.z, 0.0f};
    lights_[2] = {l.x, l.y, -l.z, 0.0f};
    beginLit(view, lit_, 16.0f);
    set(vertexTable_, textureTransform_, 1.0f, 0.0f, 0.0f, 1.0f);
    set(vertexTable_, textureTranslation_, 0.0f, 0.0f, 0.0f, 0.0f);
    set(vertexTable_, lit_.lightDir, lights_[0]);
    set(vertexTable_, lightDir2_, lights_[1]);
    set(vertexTable_, lightDir3_, lights_[2]);
    set(pixelTable_, dirtColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, dirtScale_, 0.0f);
    // Only the capture program binds the layer capture.
    if (capture_) wsBindLayerCapture(view.layer);
}

void wsShaderNormalMapped::setObject(const pfMatrix& world, wsVisualContext* context,
                                     const wsModelMaterial* material, int32_t mesh) {
    setWorldMatrices(world, lit_);
    set(vertexTable_, textureTransform_, 1.0f, 0.0f, 0.0f, 1.0f);
    set(vertexTable_, textureTranslation_, 0.0f, 0.0f, 0.0f, 0.0f);
    pfMatrix inverse;
    // A singular world matrix falls back to identity, so the three directions then pass through
    // unchanged.
    if (!pfMatrixInverse(&inverse, nullptr, &world)) pfMatrixIdentity(&inverse);
    set(vertexTable_, lit_.lightDir, rotate(lights_[0], inverse));
    set(vertexTable_, lightDir2_, rotate(lights_[1], inverse));
    set(vertexTable_, lightDir3_, rotate(lights_[2], inverse));
    // Light slots and dirt values come only from a visual block.
    if (elVisualShader* block = blockOf(context)) {
        if (fourPointLights_) {
            pfVector4 points[4], diffuse[4], specular[4];
            for (int i = 0; i < 4; ++i) {
                const elVec3& p = block->lightSlotPosition[i];
                // Slot positions are points, so w is 1.
                points[i] = {p.x, p.y, p.z, 1.0f};
                const elVec4& d = block->lightSlotDiffuse[i];
                const elVec4& s = block->lightSlotSpecular[i];
                diffuse[i] = {d.x, d.y, d.z, d.w};
                specular[i] = {s.x, s.y, s.z, s.w};
            }
            // Each array is uploaded only when its handle exists in the program.
            if (lightPoints_) vertexTable_->setVectorArray(device(), lightPoints_, points, 4);
            set(pixelTable_, falloff_, vector(block->lightSlotRange));
            // The game's lit flag (1 lit, 0 unlit) is the attenuation factor of all four.
            set(pixelTable_, attenuation_, block->litFlag);
            if (lit_.lightDiffuse)
                pixelTable_->setVectorArray(device(), lit_.lightDiffuse, diffuse, 4);
            if (lit_.lightSpecular)
                pixelTable_->setVectorArray(device(), lit_.lightSpecular, specular, 4);
        }
        set(pixelTable_, dirtColour_, vector(block->dirtColour));
        float dirt = 0.0f;
        // The dirt scale is written only when meshValue finds an entry for this mesh.
        if (meshValue(block->meshDirt, mesh, dirt)) set(pixelTable_, dirtScale_, dirt);
    }
    bindShadowMap(casterOf(context));
    applyMaterialParameters(material, false);
}

void wsShaderNormalMapped::setTextureTransform(const wsAnimation* animation, int32_t channel,
                                               float time) {
    setTextureAnimation(animation, channel, time, textureTransform_, textureTranslation_);
}

wsShaderSpecularMapped::wsShaderSpecularMapped(const wsShaderProgramRecord& program,
                                               const char16_t* name, int32_t handleSet,
                                               uint32_t programIndex)
    : wsShader(program, handleSet),
      name_(name),
      program_(programIndex),
      mode_(pixelConstant("mode")),
      prelit_(pixelConstant("prelit")) {
    lookupLit(lit_);
    lookupBaseConstants();
}

void wsShaderSpecularMapped::classify(wsModelMaterial& material) {
    // Programs 78, 80 and 83 go to bucket 1; others keep their bucket.
    if (program_ == 78 || program_ == 80 || program_ == 83) material.renderBucket = 1;
}

void wsShaderSpecularMapped::begin(wsViewportRenderData& view) {
    beginLit(view, lit_, 16.0f);
    // Both are sent as integer constants from the stored values.
    setInt(pixelTable_, mode_, modeValue_);
    setInt(pixelTable_, prelit_, prelitValue_);
}

void wsShaderSpecularMapped::setObject(const pfMatrix& world, wsVisualContext* context,
                                       const wsModelMaterial* material, int32_t /*mesh*/) {
    // All per-object work is done by the shared lit path.
    setObjectLit(world, context, material, lit_);
}

wsShaderMegaBlend::wsShaderMegaBlend(const wsShaderProgramRecord& program, uint32_t programIndex,
                                     const char16_t* name)
    : wsShader(program),
      program_(programIndex),
      name_(name),
      reflectionColour_(pixelConstant("g_reflectionColor")) {
    lookupLit(lit_);
    lookupBaseConstants();
}

// Every mega-blend material goes to bucket 1.
void wsShaderMegaBlend::classify(wsModelMaterial& material) { material.renderBucket = 1; }

void wsShaderMegaBlend::bindMaterialParameters(wsModelMaterial& material) {
    bindNamed(material, {{"g_reflectionColor", reflectionColour_, false}});
    wsShader::bindMaterialParameters(material);
}

void wsShaderMegaBlend::begin(wsViewportRenderData& view) {
    beginLit(view, lit_, 32.0f);
    set(pixelTable_, reflectionColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    // Programs 135 and 136 also read the current layer's capture on stage 12.
    if (program_ == 135 || program_ == 136) wsBindLayerCapture(view.layer);
}

void wsShaderMegaBlend::setObject(const pfMatrix& world, wsVisualContext* context,
                                  const wsModelMaterial* material, int32_t /*mesh*/) {
    setObjectLit(world, context, material, lit_);
}
