#pragma once

#include "engine/shaders/wsShader.h"

// Sprites and text of the 2D layers: "matWorldViewProj" is the view's own 2D projection unless
// the draw gives a matrix, "gMtxTexture" the sprite's texture matrix. The additive variant is
// the one on program 3.
class wsShaderBasic2d : public wsShader {
public:
    wsShaderBasic2d(const wsShaderProgramRecord& program, bool additive);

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
    const pfMatrix& projection() const { return projection_; }

protected:
    void beginScreen(const wsViewportRenderData& view, uint32_t filter);

private:
    pfConstantHandle worldViewProjection_;
    pfConstantHandle textureMatrix_;
    pfMatrix projection_{};
    bool additive_;
};

// Movie frames in the 2D layers: slot 0's vertex program with a movie pixel program; point
// filtering.
class wsShaderBink : public wsShaderBasic2d {
public:
    explicit wsShaderBink(const wsShaderProgramRecord& program) : wsShaderBasic2d(program, false) {}

    const char16_t* name() override { return u"Bink"; }
    void begin(wsViewportRenderData& view) override;
};

// The anti-aliased resolve of the final image: its programs, the full-screen quad transform,
// the buffer information of the back buffer and a neutral final tone.
class wsShaderFXAA : public wsShader {
public:
    wsShaderFXAA(const wsShaderProgramRecord& program, float width, float height);

    const char16_t* name() override { return u"FXAA"; }
    void begin(wsViewportRenderData& view) override;
    const float* bufferInfo() const { return bufferInfo_; }

private:
    pfConstantHandle worldViewProjection_, vertexBufferInfo_, pixelBufferInfo_, finalTone_;
    float bufferInfo_[8];
};

// A view composed with a render layer's capture texture on stage 1.
class wsShaderRearView : public wsShader {
public:
    explicit wsShaderRearView(const wsShaderProgramRecord& program);

    const char16_t* name() override { return u"RearView"; }
    void begin(wsViewportRenderData& view) override;
    // The matrix as given, and the capture of render layer `layer` (null from layer 12 on).
    void setObject(const pfMatrix& matrix, wsVisualContext* context,
                   const wsModelMaterial* material, int32_t layer) override;

private:
    pfConstantHandle worldViewProjection_;
};

// Debug primitives, custom geometry and particles (soft edges, screen distortion).
class wsShaderDrawPrim : public wsShader {
public:
    explicit wsShaderDrawPrim(const wsShaderProgramRecord& program);

    const char16_t* name() override { return u"DrawPrim"; }
    void begin(wsViewportRenderData& view) override;
    // Without a context the blank texture goes on stage 15 whatever the program samples.
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;

private:
    pfConstantHandle textureMatrix_, worldViewProjection_, world_, inverseProjection_,
        inverseViewProjection_, softness_, distortionScale_;
};

// Decals projected onto the scene, drawn in world space; anisotropic filtering where the
// device offers it.
class wsShaderDecal : public wsShader {
public:
    explicit wsShaderDecal(const wsShaderProgramRecord& program);

    const char16_t* name() override { return u"Decal"; }
    void begin(wsViewportRenderData& view) override;

private:
    pfConstantHandle worldViewProjection_;
};
