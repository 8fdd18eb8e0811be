#pragma once

#include "engine/shaders/wsShader.h"

// Normal-mapped surfaces: three light directions kept in model space, a variant with four point
// lights (program 66), dirt, and the layer capture on stage 12 for program 74.
class wsShaderNormalMapped : public wsShader {
public:
    wsShaderNormalMapped(const wsShaderProgramRecord& program, int32_t handleSet,
                         uint32_t programIndex, const char16_t* name);

    const char16_t* name() override { return name_; }
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void setTextureTransform(const wsAnimation* animation, int32_t channel, float time) override;

private:
    const char16_t* name_;
    LitHandles lit_;
    pfConstantHandle textureTransform_, textureTranslation_, lightDir2_, lightDir3_, lightPoints_;
    pfConstantHandle falloff_, attenuation_, dirtScale_, dirtColour_;
    pfVector4 lights_[3]{};
    bool fourPointLights_;
    bool capture_;
};

// Specular-mapped surfaces: the lit pattern with the integer constants "mode" and "prelit".
class wsShaderSpecularMapped : public wsShader {
public:
    wsShaderSpecularMapped(const wsShaderProgramRecord& program, const char16_t* name,
                           int32_t handleSet, uint32_t programIndex);

    const char16_t* name() override { return name_; }
    // Bucket 1 for programs 78, 80 and 83.
    void classify(wsModelMaterial& material) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;

private:
    const char16_t* name_;
    uint32_t program_;
    LitHandles lit_;
    pfConstantHandle mode_, prelit_;
    int32_t modeValue_ = 0;
    int32_t prelitValue_ = 0;
};

// Layered terrain-like surfaces: drawn after a depth-only pre-pass, grouped by flags 128.
class wsShaderMegaBlend : public wsShader {
public:
    wsShaderMegaBlend(const wsShaderProgramRecord& program, uint32_t programIndex,
                      const char16_t* name);

    const char16_t* name() override { return name_; }
    uint8_t flags() override { return 128; }
    void classify(wsModelMaterial& material) override;
    bool wantsDepthPrepass() override { return true; }
    void bindMaterialParameters(wsModelMaterial& material) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;

private:
    uint32_t program_;
    const char16_t* name_;
    LitHandles lit_;
    pfConstantHandle reflectionColour_;
};

// The capture texture of the view's render layer on stage 12 (null without one).
void wsBindLayerCapture(int32_t layer);
