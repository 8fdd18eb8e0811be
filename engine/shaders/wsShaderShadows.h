#pragma once

#include "engine/shaders/wsShader.h"

// Shadow casters into the shadow maps (programs 94 to 98; 95 and 97 are the perspective
// casters).
class wsShaderShadowGen : public wsShader {
public:
    wsShaderShadowGen(const wsShaderProgramRecord& program, uint32_t programIndex);

    const char16_t* name() override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;

private:
    pfConstantHandle worldViewProjection_;
    uint32_t program_;
};

// Receiver triangles (already in world space) darkened by a shadow map. The shadow manager
// stores its texel offset here after begin and sets "texelOffset" itself; begin then carries
// the offset of the previous pass.
class wsShaderShadowDraw : public wsShader {
public:
    wsShaderShadowDraw(const wsShaderProgramRecord& program, uint32_t programIndex);

    const char16_t* name() override;
    void begin(wsViewportRenderData& view) override;

    pfConstantHandle texelOffsetHandle() const { return texelOffsetHandle_; }
    // Stores the offset and sets "texelOffset" now; the next begin sets it again.
    void setTexelOffset(float u, float v);
    float texelOffset[2] = {0.0f, 0.0f};

private:
    pfConstantHandle worldViewProjection_;
    pfConstantHandle texelOffsetHandle_;
    uint32_t program_;
};

// Depth, or depth and normals, of every shader id in the depth passes. The normal-map
// variants (programs 160 to 164) sample material slot 1 to 5 on stage 1 to 5.
class wsShaderDepthWrite : public wsShader {
public:
    wsShaderDepthWrite(const wsShaderProgramRecord& program, uint32_t programIndex,
                       const char16_t* name);

    const char16_t* name() override { return name_; }
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;

private:
    uint32_t program_;
    const char16_t* name_;
    pfConstantHandle worldViewProjection_, world_, worldRotation_;
};
