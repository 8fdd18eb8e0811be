#pragma once

#include "engine/shaders/wsHeldTexture.h"
#include "engine/shaders/wsShader.h"

class pfQuery;

// The basic family of 3D surfaces: lit and prelit, textured, skinned, additive, dynamic,
// dual-textured, the depth pre-pass and depth-making programs, the flat shaders of the plain
// pass and the sky, which counts its visible pixels with an occlusion query.
class wsShaderBasic3d : public wsShader {
public:
    wsShaderBasic3d(const wsShaderProgramRecord& program, uint32_t programIndex, bool sky,
                    bool additive, const char16_t* name, int32_t handleSet);
    ~wsShaderBasic3d() override;

    const char16_t* name() override { return name_; }
    uint8_t flags() override { return sky_ ? 255 : 0; }
    void releaseResources() override;
    // Bucket 1 for program 60, 4 for program 106, and 3 for the additive ones (written last).
    void classify(wsModelMaterial& material) override;
    bool wantsMaterialTextures() override;
    void bindMaterialParameters(wsModelMaterial& material) override;
    // The haze of program 53, tried once per level.
    void loadMaterialTextures(elVisual3d* visual) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void setTextureTransform(const wsAnimation* animation, int32_t channel, float time) override;
    void end() override;
    void onLostDevice() override;
    bool onResetDevice() override;

    bool hasOcclusionQuery() const { return query_ != nullptr; }
    const pfMatrix& lastWorldViewProjection() const { return lastWorldViewProjection_; }

    // The environment name of the haze pack; nothing sets it, so it stays empty.
    static inline char environmentName[32] = {};

private:
    bool createQuery();

    const char16_t* name_;
    pfQuery* query_ = nullptr;
    pfMatrix lastWorldViewProjection_{};
    LitHandles lit_;
    pfConstantHandle textureTransform_, textureTranslation_, projectionTransform_,
        projectionTranslation_, distortOffset_;
    pfConstantHandle lightColour_, illuminateColour_, outerEdgeColour_, innerScale_, dynamicColour_,
        distortScale_, inverseProjection_, inverseViewProjection_, widthHeight_;
    wsHeldTexture haze_;
    bool hazeFailed_ = false;
    uint32_t program_;
    uint32_t sky_;
    bool additive_;
    bool queryPending_ = false;
    bool queryIssued_ = false;
};
