/*
 * Shaders for the shadow and depth passes: casters rendering into shadow maps, receivers darkened
 * by a map, and writers of depth or of depth and normals. Each looks up its handles once at
 * construction; begin uploads pass-wide state and the programs, and setObject uploads per-object
 * transforms. wsShaderShadowDraw keeps a texel offset that begin uploads again each pass. For
 * programs 160 to 164, wsShaderDepthWrite also binds the material's normal maps.
 */
#include "engine/shaders/wsShaderShadows.h"

#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsVisual3dContext.h"

namespace {

// Program range of the depth writers that also sample material textures; setObject skips texture
// binding outside it.
constexpr uint32_t kFirstNormalMapWriter = 160;
constexpr uint32_t kLastNormalMapWriter = 164;

}  // namespace

wsShaderShadowGen::wsShaderShadowGen(const wsShaderProgramRecord& program, uint32_t programIndex)
    : wsShader(program),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      program_(programIndex) {
    lookupBaseConstants();
}

const char16_t* wsShaderShadowGen::name() {
    // Names only programs 94, 96 and 98; every other index, 95 and 97 included, reports Invalid.
    switch (program_) {
        case 94: return u"ShadowGen";
        case 96: return u"ShadowGenSkinned";
        case 98: return u"ShadowGenAlpha";
        default: return u"Invalid";
    }
}

void wsShaderShadowGen::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
}

void wsShaderShadowGen::setObject(const pfMatrix& world, wsVisualContext* /*context*/,
                                  const wsModelMaterial* /*material*/, int32_t /*mesh*/) {
    setWorldViewProjection(worldViewProjection_, world);
}

wsShaderShadowDraw::wsShaderShadowDraw(const wsShaderProgramRecord& program, uint32_t programIndex)
    : wsShader(program),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      texelOffsetHandle_(vertexConstant("texelOffset")),
      program_(programIndex) {
    lookupBaseConstants();
}

const char16_t* wsShaderShadowDraw::name() {
    switch (program_) {
        case 99: return u"ShadowDraw";
        case 102: return u"ShadowDrawStencil";
        case 105: return u"ShadowDrawAmbient";
        default: return u"Invalid";
    }
}

// Uploads the offset last stored through setTexelOffset, or 0, 0 before the first call.
void wsShaderShadowDraw::begin(wsViewportRenderData& view) {
    setPrograms();
    setMatrix(vertexTable_, worldViewProjection_, view.viewProjection);
    set(vertexTable_, texelOffsetHandle_, texelOffset[0], texelOffset[1], 0.0f, 0.0f);
    setFogConstants(0, view);
}

void wsShaderShadowDraw::setTexelOffset(float u, float v) {
    texelOffset[0] = u;
    texelOffset[1] = v;
    set(vertexTable_, texelOffsetHandle_, u, v, 0.0f, 0.0f);
}

wsShaderDepthWrite::wsShaderDepthWrite(const wsShaderProgramRecord& program, uint32_t programIndex,
                                       const char16_t* name)
    : wsShader(program),
      program_(programIndex),
      name_(name),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      world_(vertexConstant("matWorld")),
      worldRotation_(vertexConstant("matWorldRot")) {
    lookupBaseConstants();
}

void wsShaderDepthWrite::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
}

void wsShaderDepthWrite::setObject(const pfMatrix& world, wsVisualContext* context,
                                   const wsModelMaterial* material, int32_t /*mesh*/) {
    setWorldViewProjection(worldViewProjection_, world);
    setMatrixTransposed(vertexTable_, world_, world);
    // Only the upper three rows and columns go up, each with w 0, so the program gets the rotation
    // and scale without the translation row.
    if (worldRotation_) {
        const pfVector4 rows[3] = {{world.m[0][0], world.m[0][1], world.m[0][2], 0.0f},
                                   {world.m[1][0], world.m[1][1], world.m[1][2], 0.0f},
                                   {world.m[2][0], world.m[2][1], world.m[2][2], 0.0f}};
        vertexTable_->setVectorArray(device(), worldRotation_, rows, 3);
    }
    // Other programs leave stages 1 to 5 untouched.
    if (program_ < kFirstNormalMapWriter || program_ > kLastNormalMapWriter) return;
    // The material's normal map: slot n on stage n.
    const uint32_t slot = program_ - kFirstNormalMapWriter + 1;
    pfBaseTexture* texture = nullptr;
    auto* context3d = dynamic_cast<wsVisual3dContext*>(context);
    if (material && context3d) {
        const wsModel* model = context3d->drawnModel();
        const wsModelMaterial* first = model ? model->materials : nullptr;
        // The material must lie inside the drawn model's material array, and its offset there is
        // the material index: first + 2 gives index 2, and program 162 then reads slot 3 of that
        // material.
        if (first && material >= first && material < first + model->header->materialCount) {
            const wsTextureRecord* record =
                model->materialTexture(static_cast<uint32_t>(material - first), slot);
            texture = record ? record->texture.load() : nullptr;
        }
    }
    // Any missing link (no material, no 3D context, no model, a material outside the model's
    // array, or no record) binds null. This clears the stage instead of keeping the previous
    // object's map.
    wsRenderer::get()->setTexture(slot, texture);
}
