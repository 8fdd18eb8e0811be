/*
 * Car shaders: livery, paint-damage and metal variants, paint texture, glass, lamps and wheel
 * blur. Per-car state comes from the visual's elVisualShader block, found through
 * blockOf(context). loadMaterialTextures loads a block's livery, effects and decal packs when the
 * block's dirty flags are set, and applyBlock later binds them. Several classes hold an effect_
 * texture that onResetDevice takes and releaseResources drops. A material whose g_materialIndex is
 * 1 or more carries kMaterialIndexFlag, and that flag keeps the block's metal colours off it.
 */
#include "engine/shaders/wsShaderVehicles.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "engine/core/elFormat.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/elVisualShader.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsVisual3dContext.h"
#include "engine/shaders/wsShaderSources.h"
#include "engine/shaders/wsVehicleTextures.h"

namespace {

// High bit of materialFlags, marking a material with a g_materialIndex of 1 or more;
// markMaterialIndex sets it and materialFlagSet reads it.
constexpr uint32_t kMaterialIndexFlag = 0x80000000u;
constexpr uint32_t kFirstProgram = 109;
// Length of the per-mesh mud and scratch arrays uploaded to skinned programs; meshes past it are
// dropped.
constexpr uint32_t kArraySlots = 64;
// Kinds by program 109 to 117, and the names by kind.
constexpr uint32_t kKinds[9] = {0, 1, 2, 3, 4, 5, 7, 6, 8};
// Indexed by kind, not by program: program 115 is kind 7 (CarMetalSkinned) and program 116 is kind
// 6 (CarMetalNormal).
constexpr const char16_t* kKindNames[9] = {
    u"CarLivery",      u"CarLiveryDamage",       u"CarLiveryDamageSkinned",
    u"CarPaintDamage", u"CarPaintDamageSkinned", u"CarMetal",
    u"CarMetalNormal", u"CarMetalSkinned",       u"CarMetalNormalSkinned"};

// Sets the material flag when the material has a "g_materialIndex" of 1 or more.
void markMaterialIndex(wsModelMaterial& material) {
    // The name compare ignores case and is bounded by the fixed name field, so a name that fills
    // the field without a terminator still compares. A null parameter block leaves the flag
    // untouched.
    const wsModelParameter* parameters = wsModel::parametersOf(material);
    for (uint32_t i = 0; parameters && i < material.parameterCount; ++i) {
        const wsModelParameter& p = parameters[i];
        if (strncasecmp(p.name, "g_materialIndex", sizeof p.name) == 0 && p.value[0] >= 1.0f)
            material.materialFlags |= kMaterialIndexFlag;
    }
}

// Multiplies by the upper 3x3 as a row vector and returns w 0, so translation never applies.
// setObject uses it with the inverse world to bring light directions into model space.
pfVector4 rotate(const pfVector4& v, const pfMatrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2], 0.0f};
}

// Falls back to identity when pfMatrixInverse reports failure, so callers always receive a matrix.
pfMatrix inverseOf(const pfMatrix& m) {
    pfMatrix inverse;
    if (!pfMatrixInverse(&inverse, nullptr, &m)) pfMatrixIdentity(&inverse);
    return inverse;
}

bool materialFlagSet(const wsModelMaterial* material) {
    return material && (material->materialFlags & kMaterialIndexFlag) != 0;
}

// Binds a texture with clamped addressing on both axes and linear filtering in all three filter
// arguments.
void bindClampedLinear(uint32_t stage, pfBaseTexture* texture) {
    wsRenderer* renderer = wsRenderer::get();
    renderer->setTexture(stage, texture);
    renderer->setSamplerAddress(stage, pfAddress::clamp, pfAddress::clamp);
    const uint32_t linear = static_cast<uint32_t>(pfTextureFilter::linear);
    renderer->setSamplerFilter(stage, linear, linear, linear, 0.0f, 1);
}

}  // namespace

// Programs 109 to 117 map through kKinds; any other index gets kind 9, which name() reports as
// Invalid.
wsShaderCarLivery::wsShaderCarLivery(const wsShaderProgramRecord& program, int32_t handleSet,
                                     uint32_t programIndex)
    : wsShader(program, handleSet),
      kind_(programIndex >= kFirstProgram && programIndex < kFirstProgram + 9
                ? kKinds[programIndex - kFirstProgram]
                : 9),
      inverseView_(vertexConstant("matInvView")),
      vCameraPos_(vertexConstant("vCameraPos")),
      modelLight_{vertexConstant("modelSpaceLightDir"), vertexConstant("modelSpaceLightDir2"),
                  vertexConstant("modelSpaceLightDir3")},
      mudArray_(vertexConstant("g_mudArray")),
      scratchArray_(vertexConstant("g_scratchArray")),
      mudScratch_(vertexConstant("g_mudScratch")),
      mudScratchBlend_(pixelConstant("mudScratchChromeBlend")),
      reflectionStrength_(pixelConstant("g_reflectionStrength")),
      reflectionAmbient_(pixelConstant("g_reflectionAmbient")),
      reflectionFalloff_(pixelConstant("g_reflectionFalloff")),
      dirtScale_(pixelConstant("g_dirtScale")),
      damageScale_(pixelConstant("g_damageScale")),
      tightness_(pixelConstant("g_tightness")),
      tightness2_(pixelConstant("g_tightness2")),
      colour0_(pixelConstant("g_color0")),
      colour1_(pixelConstant("g_color1")),
      colour2_(pixelConstant("g_color2")),
      noiseScale_(pixelConstant("g_noiseScale")),
      dirtSlider_(pixelConstant("g_dirtSlider")),
      dirtColour_(pixelConstant("g_dirtColor")),
      reflectionGreyScale_(pixelConstant("g_reflectionGreyScale")),
      reflectionHdr_(pixelConstant("g_reflectionHDR")) {
    lookupLit(lit_);
    lookupBaseConstants();
}

const char16_t* wsShaderCarLivery::name() { return kind_ < 9 ? kKindNames[kind_] : u"Invalid"; }

// Clearing lastBlock_ makes the next setObject treat its block as new.
void wsShaderCarLivery::releaseResources() {
    effect_.drop();
    lastBlock_ = nullptr;
}

// Every livery material goes into render bucket 1.
void wsShaderCarLivery::classify(wsModelMaterial& material) { material.renderBucket = 1; }

// The shader's own named parameters are bound first, then the material-index flag is set, then the
// base class binds the rest.
void wsShaderCarLivery::bindMaterialParameters(wsModelMaterial& material) {
    bindNamed(material, {{"g_reflectionFalloff", reflectionFalloff_, false},
                         {"g_reflectionAmbient", reflectionAmbient_, false},
                         {"g_reflectionStrength", reflectionStrength_, false},
                         {"g_tightness", tightness_, false},
                         {"g_tightness2", tightness2_, false},
                         {"g_color0", colour0_, false},
                         {"g_color1", colour1_, false},
                         {"g_color2", colour2_, false},
                         {"g_reflectionGreyScale", reflectionGreyScale_, false},
                         {"g_dirtSlider", dirtSlider_, false}});
    markMaterialIndex(material);
    wsShader::bindMaterialParameters(material);
}

void wsShaderCarLivery::begin(wsViewportRenderData& view) {
    // Makes the first object of the pass count as a new block for applyMaterialParameters.
    lastBlock_ = nullptr;
    // For each light the direction is negated, and entries 1 and 2 of its colour row are kept as
    // diffuse and specular. setObject may replace them per car.
    for (int i = 0; i < 3; ++i) {
        const elVec3& d = view.lightDirections[i];
        lightDirections_[i] = {-d.x, -d.y, -d.z, 0.0f};
        const elVec4& diffuse = view.lightColours[i][1];
        const elVec4& specular = view.lightColours[i][2];
        lightDiffuse_[i] = {diffuse.x, diffuse.y, diffuse.z, diffuse.w};
        lightSpecular_[i] = {specular.x, specular.y, specular.z, specular.w};
    }
    layerFloat_ = view.layerFloat;
    viewWidth_ = view.width;
    viewHeight_ = view.height;
    viewProjection_ = view.viewProjection;
    setPrograms();
    const elVec3& eye = view.cameraTransform.translation();
    set(vertexTable_, vCameraPos_, eye.x, eye.y, eye.z, 0.0f);
    set(vertexTable_, lit_.cameraPos, eye.x, eye.y, eye.z, 0.0f);
    setReposition(view);
    setMatrix(vertexTable_, inverseView_, inverseOf(view.view));
    set(vertexTable_, lit_.lightDir, lightDirections_[0]);
    // Ambient comes from light 0 only.
    const elVec4& ambient = view.lightColours[0][0];
    set(pixelTable_, lit_.lightAmbient, ambient.x, ambient.y, ambient.z, ambient.w);
    if (lit_.lightDiffuse)
        pixelTable_->setVectorArray(device(), lit_.lightDiffuse, lightDiffuse_, 3);
    if (lit_.lightSpecular)
        pixelTable_->setVectorArray(device(), lit_.lightSpecular, lightSpecular_, 3);
    set(pixelTable_, reflectionStrength_, 0.4f * layerFloat_);
    set(pixelTable_, reflectionAmbient_, 0.15f);
    set(pixelTable_, reflectionFalloff_, 0.75f);
    set(pixelTable_, dirtColour_, 0.7f, 0.6f, 0.1f, 1.0f);
    set(pixelTable_, specularScale_, 1.0f);
    set(pixelTable_, specularColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, specularPower_, 16.0f);
    set(pixelTable_, dirtScale_, 0.0f);
    set(pixelTable_, damageScale_, 1.0f);
    set(pixelTable_, tightness_, 0.0f);
    set(pixelTable_, tightness2_, 0.0f);
    // The three colours start white. With the surrounding defaults (reflection strength is 0.4
    // times layerFloat_, so 0.2 for a layerFloat of 0.5), they replace whatever a previous pass's
    // applyBlock left.
    for (pfConstantHandle colour : {colour0_, colour1_, colour2_})
        set(pixelTable_, colour, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, dirtSlider_, 0.0f);
    set(pixelTable_, reflectionGreyScale_, 0.0f);
    set(pixelTable_, reflectionHdr_, 0.0f, 1.0f, 1.0f, 1.0f);
    setFogConstants(0, view);
}

void wsShaderCarLivery::loadMaterialTextures(elVisual3d* visual) {
    elVisualShader* block = visual ? visual->shader.get() : nullptr;
    if (!block) return;
    char path[512];
    // Kinds 0 to 2 reload their livery pack when the block is flagged. For the model string
    // cars/rally/body.brres, the folder is cut at the last slash to graphics/cars/rally; the
    // graphics/ prefix guarantees a slash exists. A liveryNumber of 3 then gives
    // graphics/cars/rally/textures/livery3/batchTextures.brres.
    if (kind_ <= 2 && block->liveryTexturesDirty) {
        std::string folder = "graphics/" + std::string(visual->model.getString());
        folder.resize(folder.rfind('/'));
        wsVehicleTextures& textures = wsVehicleTextures::forLoad(*block);
        formatString(path, sizeof path, "%s/textures/livery%d/batchTextures.brres", folder.c_str(),
                     block->liveryNumber);
        textures.livery.load(path, "livery");
        // Only kind 0 also loads the folder-wide effects pack, which applyBlock binds on stage 0.
        if (kind_ == 0) {
            formatString(path, sizeof path, "%s/textures/batchTextures.brres", folder.c_str());
            textures.effects.load(path, "effects");
        }
        // Clearing the flag keeps the packs from loading again until the block is flagged once
        // more.
        block->liveryTexturesDirty = 0;
    }
    // Paint-damage kinds 3 and 4 load the decal pack. A decalFolder of 7 gives the folder
    // decal_07, and the subfolder is the single letter that decalLetter returns for the variant.
    if ((kind_ == 3 || kind_ == 4) && block->decalDirty) {
        const char letter[2] = {wsVehicleTextures::decalLetter(block->decalVariant), 0};
        formatString(path, sizeof path,
                     "graphics/cars/decalfolders/decal_%02d/%s/batchTextures.brres",
                     block->decalFolder, letter);
        wsVehicleTextures::forLoad(*block).decal.load(path);
        block->decalDirty = 0;
    }
}

void wsShaderCarLivery::setObject(const pfMatrix& world, wsVisualContext* context,
                                  const wsModelMaterial* material, int32_t mesh) {
    setWorldMatrices(world, lit_);
    elVisualShader* block = blockOf(context);
    // Bits 0 to 2 of lightOverrideMask replace lights 0 to 2 with the block's own direction,
    // diffuse and specular. A mask of 5 overrides lights 0 and 2 and keeps light 1 from the view.
    const uint8_t mask = block ? block->lightOverrideMask : 0;
    // Light directions are rotated by the inverse world so the program receives them in model
    // space.
    const pfMatrix inverse = inverseOf(world);
    pfVector4 diffuse[3], specular[3];
    for (uint32_t i = 0; i < 3; ++i) {
        pfVector4 direction = lightDirections_[i];
        diffuse[i] = lightDiffuse_[i];
        specular[i] = lightSpecular_[i];
        if (mask & (1u << i)) {
            const elVec4& d = block->overrideLightDirections[i];
            direction = {-d.x, -d.y, -d.z, 0.0f};
            diffuse[i] = vector(block->overrideLightDiffuse[i]);
            specular[i] = vector(block->overrideLightSpecular[i]);
        }
        set(vertexTable_, modelLight_[i], rotate(direction, inverse));
    }
    if (lit_.lightDiffuse) pixelTable_->setVectorArray(device(), lit_.lightDiffuse, diffuse, 3);
    if (lit_.lightSpecular) pixelTable_->setVectorArray(device(), lit_.lightSpecular, specular, 3);
    // The second argument is true when this object's block differs from the previous object's;
    // lastBlock_ is updated right after.
    applyMaterialParameters(material, block != lastBlock_);
    lastBlock_ = block;
    // The reflection on stage 7 is effect_, unless the block names a capture layer. In that case
    // the layer's capture replaces it, or null when no sources are registered.
    pfBaseTexture* reflection = effect_.get();
    if (block) {
        applyBlock(*block, context, material, mesh);
        if (block->reflectionLayer != -1) {
            wsShaderSources* sources = wsShaderSources::get();
            reflection = sources ? sources->captureTexture(block->reflectionLayer) : nullptr;
        }
    }
    bindClampedLinear(7, reflection);
    bindShadowMap(casterOf(context));
}

void wsShaderCarLivery::applyBlock(elVisualShader& block, wsVisualContext* context,
                                   const wsModelMaterial* material, int32_t mesh) {
    // Paint values apply only to kinds 0 to 4. The reflection and specular overrides also need
    // paintReflection, and their strength is scaled by layerFloat_ as in begin.
    if (block.paint && kind_ < 5) {
        set(pixelTable_, colour0_, vector(block.paintColours[0]));
        set(pixelTable_, colour1_, vector(block.paintColours[1]));
        set(pixelTable_, colour2_, vector(block.paintColours[2]));
        set(pixelTable_, tightness_, block.tightness);
        set(pixelTable_, tightness2_, block.tightness2);
        if (block.paintReflection) {
            set(pixelTable_, reflectionStrength_, block.reflectionStrength * layerFloat_);
            set(pixelTable_, reflectionAmbient_, block.reflectionAmbient);
            set(pixelTable_, reflectionFalloff_, block.reflectionFalloff);
            set(pixelTable_, specularScale_, block.paintSpecularScale);
            set(pixelTable_, specularColour_, vector(block.paintSpecularColour));
            set(pixelTable_, specularPower_, block.paintSpecularPower);
        }
    }
    // Metal kinds 5 to 8 take the block's metal colours, unless the material carries the
    // material-index flag.
    if (block.metalColour && kind_ >= 5 && !materialFlagSet(material)) {
        set(pixelTable_, colour0_, vector(block.metalColourA));
        set(pixelTable_, colour1_, vector(block.metalColourB));
        set(pixelTable_, tightness_, block.metalBlend);
    }
    set(pixelTable_, dirtColour_, vector(block.dirtColour));
    // Programs without mud and scratch arrays get one mud and one scratch value for the whole
    // mesh; a mesh missing from the block's lists leaves the value at 0. Skinned programs get
    // per-mesh arrays from setSkinMatrices instead.
    if (!mudArray_ && !scratchArray_) {
        float m = 0.0f, s = 0.0f;
        meshValue(block.meshDirt, mesh, m);
        meshValue(block.meshScratch, mesh, s);
        set(pixelTable_, mudScratchBlend_, m, s, 0.5f, 0.0f);
        set(vertexTable_, mudScratch_, m, s, 0.5f, 0.0f);
    }
    const wsVehicleTextures* textures = wsVehicleTextures::of(block);
    wsRenderer* renderer = wsRenderer::get();
    // Kind 0 binds effects on stage 0 and livery on stage 1, even when they are null. Kinds 1 and
    // 2 set stage 0 only when a livery is loaded, and kinds 3 and 4 only when a decal is loaded;
    // otherwise stage 0 keeps its earlier texture.
    if (kind_ == 0) {
        renderer->setTexture(0, textures ? textures->effects.texture() : nullptr);
        renderer->setTexture(1, textures ? textures->livery.texture() : nullptr);
    } else if (kind_ <= 2) {
        if (pfBaseTexture* livery = textures ? textures->livery.texture() : nullptr)
            renderer->setTexture(0, livery);
    } else if (kind_ <= 4) {
        setNoiseScale(context, material);
        if (pfBaseTexture* decal = textures ? textures->decal.texture() : nullptr)
            renderer->setTexture(0, decal);
    }
    set(pixelTable_, reflectionHdr_, block.reflectionHdr[0], block.reflectionHdr[1], 1.0f, 1.0f);
}

void wsShaderCarLivery::setNoiseScale(wsVisualContext* context, const wsModelMaterial* material) {
    // Needs a material, the constant and a positive view size before any division.
    if (!material || !noiseScale_ || !(viewWidth_ > 0.0f) || !(viewHeight_ > 0.0f)) return;
    auto* context3d = dynamic_cast<wsVisual3dContext*>(context);
    const wsModel* model = context3d ? context3d->drawnModel() : nullptr;
    const wsModelMaterial* first = model ? model->materials : nullptr;
    // The material's offset in the drawn model's array selects the material whose slot 4 texture
    // gives the noise size.
    if (!first || material < first || material >= first + model->header->materialCount) return;
    const wsTextureRecord* noise =
        model->materialTexture(static_cast<uint32_t>(material - first), 4);
    // The scale is 32 divided by the ratio of texture size to view size: a noise 256 pixels wide
    // on a 1280-pixel view gives 32 / 0.2 = 160.
    if (noise && noise->width > 0.0f && noise->height > 0.0f)
        set(pixelTable_, noiseScale_, 32.0f / (noise->width / viewWidth_),
            32.0f / (noise->height / viewHeight_), 0.0f, 0.0f);
}

void wsShaderCarLivery::setSkinMatrices(const pfMatrix* matrices, uint32_t count, int32_t palette,
                                        wsVisualContext* context) {
    wsShader::setSkinMatrices(matrices, count, palette, context);
    // Static, so these buffers are shared by every instance of the class.
    static float mud[kArraySlots] = {};
    static float scratch[kArraySlots] = {};
    elVisualShader* block = blockOf(context);
    // Without a block, or without both array handles, zeros go to whichever array the program
    // declares.
    if (!block || !mudArray_ || !scratchArray_) {
        const float zeros[kArraySlots] = {};
        if (mudArray_) vertexTable_->setFloatArray(device(), mudArray_, zeros, kArraySlots);
        if (scratchArray_) vertexTable_->setFloatArray(device(), scratchArray_, zeros, kArraySlots);
        return;
    }
    const auto& palettes = block->paletteMeshes;
    // An out-of-range palette returns without uploading, so the arrays keep what an earlier draw
    // set.
    if (palette < 0 || static_cast<size_t>(palette) >= palettes.size()) return;
    const vectorfast<uint32_t>& meshes = palettes[static_cast<size_t>(palette)];
    // At most 64 meshes are written and only the first n floats are uploaded; a palette of 70
    // meshes fills all 64 slots and drops the rest.
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(meshes.size()), kArraySlots);
    for (uint32_t i = 0; i < n; ++i) {
        meshValue(block->meshDirt, int32_t(meshes[i]), mud[i]);
        meshValue(block->meshScratch, int32_t(meshes[i]), scratch[i]);
    }
    vertexTable_->setFloatArray(device(), mudArray_, mud, n);
    vertexTable_->setFloatArray(device(), scratchArray_, scratch, n);
}

// Takes effect_ again after a device reset; releaseResources drops it.
bool wsShaderCarLivery::onResetDevice() {
    effect_.take();
    return true;
}

// variant & 3 picks one of four paint texture names of the block.
wsShaderCarPaint::wsShaderCarPaint(const wsShaderProgramRecord& program, uint32_t variant)
    : wsShader(program),
      variant_(variant & 3),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      inverseView_(vertexConstant("matInvView")),
      vCameraPos_(vertexConstant("vCameraPos")) {
    lookupBaseConstants();
}

void wsShaderCarPaint::releaseResources() {
    effect_.drop();
    paintPack_.release();
}

void wsShaderCarPaint::classify(wsModelMaterial& /*material*/) {
    // Held once: a pack already held is not asked for again.
    if (paintPack_.isLoaded()) return;
    // A pack that fails to load is not kept, so the next classify asks for it again.
    wsTextureSetHandle pack(elTextureResource("graphics/paint/batchTextures.brres"), false);
    if (pack.isLoaded()) paintPack_ = std::move(pack);
}

void wsShaderCarPaint::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
    const elVec3& eye = view.cameraTransform.translation();
    set(vertexTable_, vCameraPos_, eye.x, eye.y, eye.z, 0.0f);
    setReposition(view);
    setMatrix(vertexTable_, inverseView_, inverseOf(view.view));
}

void wsShaderCarPaint::setObject(const pfMatrix& world, wsVisualContext* context,
                                 const wsModelMaterial* /*material*/, int32_t /*mesh*/) {
    setWorldViewProjection(worldViewProjection_, world);
    wsRenderer* renderer = wsRenderer::get();
    // Stage 1 always gets effect_. Stage 0 changes only when the pack is loaded, the context has a
    // block and the pack holds a texture under the block's name for this variant.
    renderer->setTexture(1, effect_.get());
    elVisualShader* block = blockOf(context);
    if (!paintPack_.isLoaded() || !block) return;
    const std::string& name = block->paintTextureNames[variant_];
    if (wsTextureRecord* paint = paintPack_->findTexture(name.c_str()))
        renderer->setTexture(0, paint->texture.load());
}

bool wsShaderCarPaint::onResetDevice() {
    effect_.take();
    return true;
}

wsShaderCarGlass::wsShaderCarGlass(const wsShaderProgramRecord& program, bool dark, bool black)
    : wsShader(program),
      dark_(dark),
      black_(black),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      inverseView_(vertexConstant("matInvView")),
      vCameraPos_(vertexConstant("vCameraPos")),
      diffuse_(pixelConstant("diffuse")),
      reflectiveness_(pixelConstant("reflectiveness")) {
    lookupBaseConstants();
}

void wsShaderCarGlass::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
    const elVec3& eye = view.cameraTransform.translation();
    set(vertexTable_, vCameraPos_, eye.x, eye.y, eye.z, 0.0f);
    setReposition(view);
    // Black takes precedence over dark. Black glass gets a reflectiveness of 0.125, while dark and
    // plain glass get 0.09375.
    if (black_) {
        set(pixelTable_, diffuse_, 0.0f, 0.0f, 0.0f, 1.0f);
    } else if (dark_) {
        set(pixelTable_, diffuse_, 0.0f, 0.0f, 0.0f, 0.875f);
    } else {
        set(pixelTable_, diffuse_, 1.0f, 1.0f, 1.0f, 0.0859375f);
    }
    set(pixelTable_, reflectiveness_, black_ ? 0.125f : 0.09375f);
    setMatrix(vertexTable_, inverseView_, inverseOf(view.view));
    setFogConstants(0, view);
}

void wsShaderCarGlass::setObject(const pfMatrix& world, wsVisualContext* /*context*/,
                                 const wsModelMaterial* /*material*/, int32_t /*mesh*/) {
    setWorldViewProjection(worldViewProjection_, world);
    wsRenderer::get()->setTexture(0, effect_.get());
}

bool wsShaderCarGlass::onResetDevice() {
    effect_.take();
    return true;
}

// light & 3 selects one of four packed lamp colours.
wsShaderCarLights::wsShaderCarLights(const wsShaderProgramRecord& program, uint32_t light)
    : wsShader(program),
      light_(light & 3),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      lightColour_(pixelConstant("lightColour")) {
    lookupBaseConstants();
}

void wsShaderCarLights::classify(wsModelMaterial& material) { material.renderBucket = 3; }

void wsShaderCarLights::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
    setFogConstants(0, view);
}

void wsShaderCarLights::setObject(const pfMatrix& world, wsVisualContext* context,
                                  const wsModelMaterial* /*material*/, int32_t /*mesh*/) {
    setWorldViewProjection(worldViewProjection_, world);
    if (elVisualShader* block = blockOf(context)) {
        // The colour is packed as 0xRRGGBBAA and premultiplied by alpha. 0xFF800080 gives about 1,
        // 0.502, 0 and 0.502, uploaded as 0.502, 0.252, 0 and 0.502.
        const uint32_t c = block->lampColours[light_];
        const float r = float(c >> 24 & 0xFF) / 255.0f, g = float(c >> 16 & 0xFF) / 255.0f;
        const float b = float(c >> 8 & 0xFF) / 255.0f, a = float(c & 0xFF) / 255.0f;
        set(pixelTable_, lightColour_, r * a, g * a, b * a, a);
    }
    wsRenderer* renderer = wsRenderer::get();
    // Additive source-colour blending for the lamp. Without a block, the lamp colour keeps its
    // last uploaded value.
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcColor);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::one);
}

// Sets the blend back to source alpha and inverse source alpha after the lamps.
void wsShaderCarLights::end() {
    wsRenderer* renderer = wsRenderer::get();
    renderer->setRenderState(pfRenderState::srcBlend, pfBlend::srcAlpha);
    renderer->setRenderState(pfRenderState::destBlend, pfBlend::invSrcAlpha);
}

// wheel & 1 picks one of the two wheelBlur bytes.
wsShaderCarWheelBlur::wsShaderCarWheelBlur(const wsShaderProgramRecord& program, uint32_t wheel)
    : wsShader(program),
      wheel_(wheel & 1),
      textureTranslation_(vertexConstant("textureTranslation")),
      lightColour_(pixelConstant("lightColour")),
      dirtScale_(pixelConstant("g_dirtScale")),
      dirtColour_(pixelConstant("g_dirtColor")) {
    lookupLit(lit_);
    lookupBaseConstants();
}

void wsShaderCarWheelBlur::classify(wsModelMaterial& material) { material.renderBucket = 3; }

void wsShaderCarWheelBlur::bindMaterialParameters(wsModelMaterial& material) {
    markMaterialIndex(material);
    wsShader::bindMaterialParameters(material);
}

void wsShaderCarWheelBlur::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
    // The camera position goes up with y negated for this program.
    const elVec3& t = view.cameraTransform.translation();
    set(vertexTable_, lit_.cameraPos, t.x, -t.y, t.z, 0.0f);
    const elVec3& d = view.lightDirections[0];
    set(vertexTable_, lit_.lightDir, -d.x, -d.y, -d.z, 0.0f);
    // Only light 0 is used, with ambient, diffuse and specular taken from its colour row.
    const elVec4* colours = view.lightColours[0];
    set(pixelTable_, lit_.lightAmbient, colours[0].x, colours[0].y, colours[0].z, colours[0].w);
    set(pixelTable_, lit_.lightDiffuse, colours[1].x, colours[1].y, colours[1].z, colours[1].w);
    set(pixelTable_, lit_.lightSpecular, colours[2].x, colours[2].y, colours[2].z, colours[2].w);
    set(pixelTable_, dirtColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, dirtScale_, 0.0f);
    set(vertexTable_, textureTranslation_, 0.0f, 0.0f, 0.0f, 0.0f);
    setFogConstants(0, view);
}

void wsShaderCarWheelBlur::setObject(const pfMatrix& world, wsVisualContext* context,
                                     const wsModelMaterial* material, int32_t mesh) {
    setWorldMatrices(world, lit_);
    elVisualShader* block = blockOf(context);
    // Without a block only the world matrices are set; colour, dirt and texture translation keep
    // their values from begin or from the last object.
    if (!block) return;
    // The blur byte becomes the colour's alpha: 128 gives about 0.502.
    const float w = float(block->wheelBlur[wheel_]) / 255.0f;
    pfVector4 colour{1.0f, 1.0f, 1.0f, w};
    // With metal colours and no material-index flag, the colour blends metalColourA toward
    // metalColourB by metalBlend and keeps the blur alpha.
    if (block->metalColour && !materialFlagSet(material)) {
        const elVec4 c = lerp4(block->metalColourA, block->metalColourB, block->metalBlend);
        colour = {c.x, c.y, c.z, w};
    }
    set(pixelTable_, lightColour_, colour);
    set(pixelTable_, dirtColour_, vector(block->dirtColour));
    float dirt = 0.0f;
    // The dirt scale changes only when the mesh has a dirt value; otherwise the last upload stays,
    // either 0 from begin or an earlier object's value.
    if (meshValue(block->meshDirt, mesh, dirt)) set(pixelTable_, dirtScale_, dirt);
    set(vertexTable_, textureTranslation_, block->wheelTextureOffset[0],
        block->wheelTextureOffset[1], 0.0f, 0.0f);
}
