#pragma once

#include "engine/shaders/wsHeldTexture.h"
#include "engine/shaders/wsShader.h"

// Painted, damaged and metal body parts (programs 109 to 117): three view lights, mud and
// scratches per mesh or per bone, the reflection on stage 7.
class wsShaderCarLivery : public wsShader {
public:
    wsShaderCarLivery(const wsShaderProgramRecord& program, int32_t handleSet,
                      uint32_t programIndex);

    const char16_t* name() override;
    uint8_t flags() override { return 64; }
    void acquireResources() override { effect_.take(); }
    void releaseResources() override;
    void classify(wsModelMaterial& material) override;
    bool wantsMaterialTextures() override { return true; }
    void bindMaterialParameters(wsModelMaterial& material) override;
    // Loads the livery (and effects) or decal textures of a visual whose choice changed.
    void loadMaterialTextures(elVisual3d* visual) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void setSkinMatrices(const pfMatrix* matrices, uint32_t count, int32_t palette,
                         wsVisualContext* context) override;
    void onLostDevice() override { effect_.drop(); }
    bool onResetDevice() override;

    uint32_t kind() const { return kind_; }

private:
    // The visual's paint, metal, dirt and texture inputs.
    void applyBlock(elVisualShader& block, wsVisualContext* context,
                    const wsModelMaterial* material, int32_t mesh);
    // "g_noiseScale" from the size of the material's texture in slot 4 against the view's.
    void setNoiseScale(wsVisualContext* context, const wsModelMaterial* material);

    uint32_t kind_;
    LitHandles lit_;
    pfConstantHandle inverseView_, vCameraPos_, modelLight_[3], mudArray_, scratchArray_,
        mudScratch_;
    pfConstantHandle mudScratchBlend_, reflectionStrength_, reflectionAmbient_, reflectionFalloff_,
        dirtScale_, damageScale_, tightness_, tightness2_, colour0_, colour1_, colour2_,
        noiseScale_, dirtSlider_, dirtColour_, reflectionGreyScale_, reflectionHdr_;
    wsEffectTextureReference effect_;
    pfVector4 lightDirections_[3]{};
    pfVector4 lightDiffuse_[3]{};
    pfVector4 lightSpecular_[3]{};
    float layerFloat_ = 1.0f;
    float viewWidth_ = 0.0f;
    float viewHeight_ = 0.0f;
    const elVisualShader* lastBlock_ = nullptr;
};

// Plain paint from the shared paint pack; variant v draws the block's paint texture v.
class wsShaderCarPaint : public wsShader {
public:
    wsShaderCarPaint(const wsShaderProgramRecord& program, uint32_t variant);

    const char16_t* name() override { return u"CarPaint"; }
    void acquireResources() override { effect_.take(); }
    void releaseResources() override;
    // Loads the paint pack instead of choosing a bucket.
    void classify(wsModelMaterial& material) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void onLostDevice() override { effect_.drop(); }
    bool onResetDevice() override;

private:
    uint32_t variant_;
    wsEffectTextureReference effect_;
    pfConstantHandle worldViewProjection_, inverseView_, vCameraPos_;
    wsTextureSetHandle paintPack_;
};

// Windows: clear, dark ("glass") or black ("glassblack").
class wsShaderCarGlass : public wsShader {
public:
    wsShaderCarGlass(const wsShaderProgramRecord& program, bool dark, bool black);

    const char16_t* name() override { return u"CarGlass"; }
    void acquireResources() override { effect_.take(); }
    void releaseResources() override { effect_.drop(); }
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void onLostDevice() override { effect_.drop(); }
    bool onResetDevice() override;

private:
    bool dark_;
    bool black_;
    wsEffectTextureReference effect_;
    pfConstantHandle worldViewProjection_, inverseView_, vCameraPos_, diffuse_, reflectiveness_;
};

// Lamp glass lit by the visual's lamp colour of its light index, added to the scene.
class wsShaderCarLights : public wsShader {
public:
    wsShaderCarLights(const wsShaderProgramRecord& program, uint32_t light);

    const char16_t* name() override { return u"CarLights"; }
    void classify(wsModelMaterial& material) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void end() override;

private:
    uint32_t light_;
    pfConstantHandle worldViewProjection_, lightColour_;
};

// Blurred wheel discs, faded by the visual's blur amount of the front or rear wheel.
class wsShaderCarWheelBlur : public wsShader {
public:
    wsShaderCarWheelBlur(const wsShaderProgramRecord& program, uint32_t wheel);

    const char16_t* name() override { return u"CarWheelBlur"; }
    void classify(wsModelMaterial& material) override;
    void bindMaterialParameters(wsModelMaterial& material) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;

private:
    uint32_t wheel_;
    LitHandles lit_;
    pfConstantHandle textureTranslation_, lightColour_, dirtScale_, dirtColour_;
};
