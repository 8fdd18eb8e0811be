#pragma once

#include "engine/shaders/wsHeldTexture.h"
#include "engine/shaders/wsShader.h"

class pfTexture;

// The environment cube of a shader object: the first texture of the pack named after the first
// prepared visual's model under "graphics/misc/cubemaps/", else of the "default" pack. One cube
// serves every visual of the object until the level's resources are released.
class wsEnvironmentCube {
public:
    // Takes the first texture of the model's pack (asked for only when its file exists, with
    // checkExists) when that pack loads, else of the default pack; true when either loaded,
    // even without a texture (held then tells whether there is a cube).
    bool load(elVisual3d* visual, bool checkExists);
    void release() { cube_.release(); }
    pfBaseTexture* texture() const { return cube_.texture(); }
    bool held() const { return cube_.held(); }

private:
    // The first texture of the set at path when the set loads; false when it does not.
    bool take(const char* path);

    wsHeldTexture cube_;
};

// The animated sea surface.
class wsShaderSea : public wsShader {
public:
    explicit wsShaderSea(const wsShaderProgramRecord& program);

    const char16_t* name() override { return u"Sea"; }
    uint8_t flags() override { return 200; }
    void releaseResources() override;
    void classify(wsModelMaterial& material) override;
    bool wantsMaterialTextures() override { return true; }
    void bindMaterialParameters(wsModelMaterial& material) override;
    void loadMaterialTextures(elVisual3d* visual) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;

    // Whether a cube was found for the level.
    bool hasCube() const { return cube_.held(); }

private:
    pfConstantHandle worldViewProjection_, world_, timer_, bumpScale_, textureScale_, waveScale_,
        bumpSpeed_, eyePosition_, sunAngle_;
    wsEnvironmentCube cube_;
    bool failed_ = false;
};

// Glass, particle glass and the prelit cube families: the cube on stage 13 and the
// post-processing effect texture on stage 14.
class wsShaderGlass : public wsShader {
public:
    wsShaderGlass(const wsShaderProgramRecord& program, uint32_t programIndex, const char16_t* name,
                  int32_t handleSet);

    const char16_t* name() override { return name_; }
    void acquireResources() override;
    void releaseResources() override;
    void classify(wsModelMaterial& material) override;
    bool wantsMaterialTextures() override { return true; }
    void bindMaterialParameters(wsModelMaterial& material) override;
    void loadMaterialTextures(elVisual3d* visual) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;
    void onLostDevice() override;
    bool onResetDevice() override;

    // Whether a cube was found for the level.
    bool hasCube() const { return cube_.held(); }

private:
    const char16_t* name_;
    wsEffectTextureReference effect_;
    LitHandles lit_;
    pfConstantHandle inverseView_, reflectionStrength_, glassColour_, cubeColour_,
        reflectionColour_, illuminateColour_;
    pfVector4 light_{};
    uint32_t program_;
    wsEnvironmentCube cube_;
    bool failed_ = false;
};

// Shiny objects (materials whose names contain "shiny_"): the cube on stage 1; tries again at
// every preparation while it has none.
class wsShaderShiny : public wsShader {
public:
    explicit wsShaderShiny(const wsShaderProgramRecord& program);

    const char16_t* name() override { return u"Shiny"; }
    void releaseResources() override { cube_.release(); }
    void classify(wsModelMaterial& material) override;
    bool wantsMaterialTextures() override { return true; }
    void loadMaterialTextures(elVisual3d* visual) override;
    void begin(wsViewportRenderData& view) override;
    void setObject(const pfMatrix& world, wsVisualContext* context, const wsModelMaterial* material,
                   int32_t mesh) override;

    bool hasCube() const { return cube_.held(); }

private:
    pfConstantHandle worldViewProjection_, world_, cameraPos_;
    wsEnvironmentCube cube_;
};
