#pragma once

#include <cstdint>

#include "engine/shaders/wsShader.h"

// The programs the renderer draws with until every program slot has its own: one for 2D sprites
// and text, one lit textured 3D program (skinned when given a palette), and one depth (and
// normal) writer. Each shader class below drives its program with the constants and the calling
// order the passes and contexts use, so the passes are the same whichever programs fill the
// tables.
namespace wsStandInProgram {
enum : uint32_t { kSprite, kLit, kDepth, kCount };
// The GLSL of a program: vertex and pixel stage.
const char* vertexSource(uint32_t program);
const char* pixelSource(uint32_t program);
}  // namespace wsStandInProgram

// Sprites and text of the 2D layers: "matWorldViewProj" is the view's own 2D projection unless
// the draw gives a matrix, "gMtxTexture" the sprite's texture matrix.
class wsShaderBasic2d : public wsShader {
public:
    wsShaderBasic2d(pfVertexProgram* vertexProgram, pfConstantTable* vertexTable,
                    pfPixelProgram* pixelProgram, pfConstantTable* pixelTable, bool additive);

    const char16_t* name() override { return additive_ ? u"Basic2dAdditive" : u"Basic2d"; }
    // The 2D projection of the view's pixel rectangle (depth z / 110 + 1 / 11), the identity
    // texture matrix and linear filtering on sampler 0.
    void begin(wsViewportRenderData& view) override;
    // With mesh -1 the view's 2D projection, else the given matrix.
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void setTextureMatrix(const pfMatrix& matrix) override;

    // The 2D projection of a view rectangle.
    static pfMatrix screenProjection(float left, float top, float right, float bottom, float width,
                                     float height);

private:
    pfConstantHandle worldViewProjection_;
    pfConstantHandle textureMatrix_;
    pfMatrix projection_{};
    bool additive_;
};

// Models in the depth passes: depth in the red channel of the depth target, with the normal in
// the second target when one is bound; skinned meshes are moved by their palette.
class wsStandInDepthShader : public wsShader {
public:
    wsStandInDepthShader(pfVertexProgram* vertexProgram, pfConstantTable* vertexTable,
                         pfPixelProgram* pixelProgram, pfConstantTable* pixelTable);

    const char16_t* name() override { return u"StandInDepth"; }
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void setSkinMatrices(const pfMatrix* matrices, uint32_t count, int32_t palette,
                         wsVisualContext* context) override;
    void end() override;

private:
    pfMatrix viewProjection_{};
    pfConstantHandle worldViewProjection_;
    pfConstantHandle world_;
    pfConstantHandle skinning_;
    bool skinned_ = false;
};

// Lit, textured models in the colour pass: the view's first light (ambient and diffuse) on the
// material's first texture, times the draw's alpha, with the material's texture animation.
class wsStandInShader3d : public wsStandInDepthShader {
public:
    wsStandInShader3d(pfVertexProgram* vertexProgram, pfConstantTable* vertexTable,
                      pfPixelProgram* pixelProgram, pfConstantTable* pixelTable);

    const char16_t* name() override { return u"StandInLit"; }
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void setTextureTransform(const wsAnimation* animation, int32_t channel, float time) override;

private:
    pfConstantHandle lightDirection_;
    pfConstantHandle textureTransform_;
    pfConstantHandle textureTranslation_;
    pfConstantHandle lightAmbient_;
    pfConstantHandle lightDiffuse_;
};
