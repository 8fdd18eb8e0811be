/*
 * Supplies the GLSL text of three small programs (sprite, lit model and depth) and the shader
 * classes that fill their constants. wsStandInProgram picks the vertex and pixel source by program
 * id. wsShaderBasic2d draws in pixel space, and wsStandInDepthShader draws world geometry, skinned
 * or rigid. wsStandInShader3d adds the view's first light and a per-draw texture transform to the
 * depth shader. Each class caches a matrix in begin that setObject then reads, so begin must run
 * before any setObject of the group.
 */
#include "engine/shaders/wsStandInShaders.h"

#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsAnimationSampling.h"

namespace {

// Positions in pixels of the view's rectangle, coloured and textured.
const char* kSpriteVertex = R"(
uniform mat4 matWorldViewProj;
uniform mat4 gMtxTexture;
layout(location = PF_ATTR_POSITION) in vec4 position;
layout(location = PF_ATTR_TEXCOORD0) in vec4 uv;
layout(location = PF_ATTR_COLOR0) in vec4 colour;
out vec2 vUv;
out vec4 vColour;
void main() {
    gl_Position = vec4(position.xyz, 1.0) * matWorldViewProj;
    vUv = (vec4(uv.xy, 0.0, 1.0) * gMtxTexture).xy;
    vColour = colour;
}
)";

// Output is the texture sample scaled by the vertex colour, so a white vertex colour shows the
// texture unchanged.
const char* kSpritePixel = R"(
layout(binding = 0) uniform sampler2D baseTexture;
in vec2 vUv;
in vec4 vColour;
void main() { pfColor0 = texture(baseTexture, vUv) * vColour; }
)";

// Shared by the lit and the depth program: world position, normal and texture coordinate,
// skinned by up to four bones of the palette when skinning.x is above 0.
const char* kModelVertex = R"(
uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform vec4 lightDir;
uniform vec4 textureTransform;
uniform vec4 textureTranslation;
uniform vec4 skinning;
uniform mat4 skinMatrixArray[32];
layout(location = PF_ATTR_POSITION) in vec4 position;
layout(location = PF_ATTR_NORMAL) in vec4 normal;
layout(location = PF_ATTR_TEXCOORD0) in vec4 uv;
layout(location = PF_ATTR_BLENDINDICES) in vec4 boneIndices;
layout(location = PF_ATTR_BLENDWEIGHT) in vec4 boneWeights;
out vec2 vUv;
out vec3 vNormal;
out vec3 vLight;
mat4 bone(float index) { return skinMatrixArray[int(clamp(index, 0.0, 31.0))]; }
void main() {
    vec4 p = vec4(position.xyz, 1.0);
    vec4 n = vec4(normal.xyz, 0.0);
    if (skinning.x > 0.0) {
        mat4 m = bone(boneIndices.x) * boneWeights.x + bone(boneIndices.y) * boneWeights.y +
                 bone(boneIndices.z) * boneWeights.z + bone(boneIndices.w) * boneWeights.w;
        p = p * m;
        n = n * m;
    }
    gl_Position = p * matWorldViewProj;
    vNormal = (matWorld * n).xyz;
    vLight = lightDir.xyz;
    vec2 t = uv.xy;
    vUv = vec2(t.x * textureTransform.x + t.y * textureTransform.z,
               t.x * textureTransform.y + t.y * textureTransform.w) + textureTranslation.xy;
}
)";

// If the normal or the light vector has zero length, lit stays 1, so the surface gets full ambient
// plus diffuse instead of a NaN from normalize. Output alpha is the texture alpha times
// alphaValue.
const char* kLitPixel = R"(
layout(binding = 0) uniform sampler2D baseTexture;
uniform vec4 lightAmbient;
uniform vec4 lightDiffuse;
uniform float alphaValue;
in vec2 vUv;
in vec3 vNormal;
in vec3 vLight;
void main() {
    float lit = 1.0;
    if (dot(vNormal, vNormal) > 0.0 && dot(vLight, vLight) > 0.0)
        lit = max(dot(normalize(vNormal), normalize(vLight)), 0.0);
    vec4 t = texture(baseTexture, vUv);
    pfColor0 = vec4(t.rgb * (lightAmbient.rgb + lightDiffuse.rgb * lit), t.a * alphaValue);
}
)";

// The first target holds the fragment depth in red and the texture alpha in alpha. The second
// holds the normal mapped from [-1,1] to [0,1], so (0,0,-1) is stored as (0.5,0.5,0). A zero
// normal is replaced by +z.
const char* kDepthPixel = R"(
layout(binding = 0) uniform sampler2D baseTexture;
in vec2 vUv;
in vec3 vNormal;
in vec3 vLight;
void main() {
    vec3 n = dot(vNormal, vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 0.0, 1.0);
    pfColor0 = vec4(gl_FragCoord.z, 0.0, 0.0, texture(baseTexture, vUv).a);
    pfColor1 = vec4(n * 0.5 + 0.5, 1.0);
}
)";

pfDevice* device() { return wsRenderer::get()->device; }

pfMatrix identity() {
    pfMatrix m;
    pfMatrixIdentity(&m);
    return m;
}

// A zero handle means the uniform was not found in the program, so the write is skipped and the
// call is harmless for programs lacking it.
void setVector(pfConstantTable* table, pfConstantHandle handle, float x, float y, float z,
               float w) {
    if (!handle) return;
    const pfVector4 v{x, y, z, w};
    table->setVector(device(), handle, &v);
}

}  // namespace

// Every id other than kSprite shares the model vertex source.
const char* wsStandInProgram::vertexSource(uint32_t program) {
    return program == kSprite ? kSpriteVertex : kModelVertex;
}

// Any id that is neither kSprite nor kLit falls through to the depth pixel source.
const char* wsStandInProgram::pixelSource(uint32_t program) {
    switch (program) {
        case kSprite: return kSpritePixel;
        case kLit: return kLitPixel;
        default: return kDepthPixel;
    }
}

// findConstant lookups can yield zero handles; every later write in this class checks its handle
// first.
wsShaderBasic2d::wsShaderBasic2d(pfVertexProgram* vertexProgram, pfConstantTable* vertexTable,
                                 pfPixelProgram* pixelProgram, pfConstantTable* pixelTable,
                                 bool additive)
    : wsShader(vertexProgram, vertexTable, pixelProgram, pixelTable),
      worldViewProjection_(findConstant("matWorldViewProj", vertexTable)),
      textureMatrix_(findConstant("gMtxTexture", vertexTable)),
      additive_(additive) {}

// Maps pixel coordinates to clip space for row vectors (position times matrix). For left 0, right
// 640 and width 640, x' = x*2/640 - 1, so x=0 gives -1 and x=640 gives 1. The negative y scale
// flips y so that top maps to +1. Depth becomes z/110 + 1/11. The scale uses width and height, not
// right-left, so the two must agree for the edges to land on -1 and 1.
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

// Besides storing the projection for setObject, begin resets the texture matrix to identity and
// sets linear filtering on sampler 0.
void wsShaderBasic2d::begin(wsViewportRenderData& view) {
    projection_ =
        screenProjection(view.left, view.top, view.right, view.bottom, view.width, view.height);
    if (worldViewProjection_) vertexTable_->setMatrix(device(), worldViewProjection_, &projection_);
    setPrograms();
    setTextureMatrix(identity());
    const uint32_t linear = static_cast<uint32_t>(pfTextureFilter::linear);
    wsRenderer::get()->setSamplerFilter(0, linear, linear, linear, 0.0f, 1);
}

// Mesh -1 draws with the view's pixel projection. Any other mesh takes world as the complete
// transform, not composed with the projection.
void wsShaderBasic2d::setObject(const pfMatrix& world, wsVisualContext* /*context*/,
                                const wsModelMaterial* /*material*/, int32_t mesh) {
    if (!worldViewProjection_) return;
    vertexTable_->setMatrix(device(), worldViewProjection_, mesh == -1 ? &projection_ : &world);
}

void wsShaderBasic2d::setTextureMatrix(const pfMatrix& matrix) {
    if (textureMatrix_) vertexTable_->setMatrix(device(), textureMatrix_, &matrix);
}

wsStandInDepthShader::wsStandInDepthShader(pfVertexProgram* vertexProgram,
                                           pfConstantTable* vertexTable,
                                           pfPixelProgram* pixelProgram,
                                           pfConstantTable* pixelTable)
    : wsShader(vertexProgram, vertexTable, pixelProgram, pixelTable),
      worldViewProjection_(findConstant("matWorldViewProj", vertexTable)),
      world_(findConstant("matWorld", vertexTable)),
      skinning_(findConstant("skinning", vertexTable)) {}

void wsStandInDepthShader::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
    setVector(vertexTable_, skinning_, 0.0f, 0.0f, 0.0f, 0.0f);
    skinned_ = false;
}

// world times viewProjection matches the shader's p * matrix order. matWorld is written transposed
// because the shader applies it as matWorld * n, the opposite order.
void wsStandInDepthShader::setObject(const pfMatrix& world, wsVisualContext* /*context*/,
                                     const wsModelMaterial* /*material*/, int32_t /*mesh*/) {
    pfMatrix worldViewProjection;
    pfMatrixMultiply(&worldViewProjection, &world, &viewProjection_);
    if (worldViewProjection_)
        vertexTable_->setMatrix(device(), worldViewProjection_, &worldViewProjection);
    if (world_) vertexTable_->setMatrixTranspose(device(), world_, &world);
}

// The base call runs even for an empty palette. Skinning turns on only with non-null matrices and
// a nonzero count. skinning.x holds the count, though the shader only tests it against 0.
void wsStandInDepthShader::setSkinMatrices(const pfMatrix* matrices, uint32_t count,
                                           int32_t palette, wsVisualContext* context) {
    wsShader::setSkinMatrices(matrices, count, palette, context);
    if (!matrices || count == 0) return;
    setVector(vertexTable_, skinning_, static_cast<float>(count), 0.0f, 0.0f, 0.0f);
    skinned_ = true;
}

// Writes the constant only when skinning was turned on, so rigid groups cost no extra constant
// write.
void wsStandInDepthShader::end() {
    // The next draw of the group may be rigid.
    if (!skinned_) return;
    setVector(vertexTable_, skinning_, 0.0f, 0.0f, 0.0f, 0.0f);
    skinned_ = false;
}

wsStandInShader3d::wsStandInShader3d(pfVertexProgram* vertexProgram, pfConstantTable* vertexTable,
                                     pfPixelProgram* pixelProgram, pfConstantTable* pixelTable)
    : wsStandInDepthShader(vertexProgram, vertexTable, pixelProgram, pixelTable),
      lightDirection_(findConstant("lightDir", vertexTable)),
      textureTransform_(findConstant("textureTransform", vertexTable)),
      textureTranslation_(findConstant("textureTranslation", vertexTable)),
      lightAmbient_(findConstant("lightAmbient", pixelTable)),
      lightDiffuse_(findConstant("lightDiffuse", pixelTable)) {}

// For a light direction of (0,-1,0), lightDir becomes (0,1,0). lightColours[0][0] is used as
// ambient and lightColours[0][1] as diffuse.
void wsStandInShader3d::begin(wsViewportRenderData& view) {
    wsStandInDepthShader::begin(view);
    // Towards the light: the light shines along its direction.
    const elVec3& d = view.lightDirections[0];
    setVector(vertexTable_, lightDirection_, -d.x, -d.y, -d.z, 0.0f);
    const elVec4& ambient = view.lightColours[0][0];
    const elVec4& diffuse = view.lightColours[0][1];
    setVector(pixelTable_, lightAmbient_, ambient.x, ambient.y, ambient.z, ambient.w);
    setVector(pixelTable_, lightDiffuse_, diffuse.x, diffuse.y, diffuse.z, diffuse.w);
}

void wsStandInShader3d::setObject(const pfMatrix& world, wsVisualContext* context,
                                  const wsModelMaterial* material, int32_t mesh) {
    // The texture transform is reset to identity on every object, so an animated UV from the
    // previous draw does not leak into this one.
    wsStandInDepthShader::setObject(world, context, material, mesh);
    // A texture animation overrides these for one draw only.
    setVector(vertexTable_, textureTransform_, 1.0f, 0.0f, 0.0f, 1.0f);
    setVector(vertexTable_, textureTranslation_, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Must follow setObject, which would otherwise overwrite the result. A null animation leaves the
// identity from setObject. The 2x2 goes out as x,y,z,w, used by the shader as u' = u*x + v*z and
// v' = u*y + v*w, with offset added after.
void wsStandInShader3d::setTextureTransform(const wsAnimation* animation, int32_t channel,
                                            float time) {
    if (!animation) return;
    float matrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    sampleAnimationUv(channel, *animation, time, matrix, offset);
    setVector(vertexTable_, textureTransform_, matrix[0], matrix[1], matrix[2], matrix[3]);
    setVector(vertexTable_, textureTranslation_, offset[0], offset[1], 0.0f, 0.0f);
}
