/*
 * Implements the shader base: constant lookup by name, setters that skip absent constants, and the
 * shared per-draw steps that subclasses combine. A subclass looks up its handles once; beginLit
 * then copies the view-projection that setWorldViewProjection multiplies on each later draw, and
 * setObjectLit sends world matrices, the shadow map and material parameters. Each material
 * parameter record carries four handle slots, vertex then pixel by handle set: bindNamed fills
 * them and applyMaterialParameters reads them back, skipping repeats through a process-wide
 * last-material cache that resetMaterialCache clears. Fog switching swaps between the full and
 * fog-free pixel program.
 */
#include "engine/shaders/wsShader.h"

#include <strings.h>

#include <cfloat>
#include <cstring>

#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsAnimationSampling.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsVisual3dContext.h"
#include "engine/shaders/wsShaderSources.h"

namespace {

// The channel component of an animated alpha.
constexpr uint32_t kAlphaComponent = 3;
// Parameter kinds: one float, or a vector of four.
constexpr uint32_t kFloatKind = 2;
// Vector kinds run from 3 to 5 inclusive; applyMaterialParameters writes these and the float kind,
// and skips any other kind.
constexpr uint32_t kFirstVectorKind = 3;
constexpr uint32_t kLastVectorKind = 5;
// Handle slots of a parameter record: vertex by handle set, then pixel by handle set.
constexpr uint32_t kPixelSlots = 2;

uint32_t linear() { return static_cast<uint32_t>(pfTextureFilter::linear); }

}  // namespace

void wsShader::resetMaterialCache() {
    // handleSet_ is only ever 0 or 1, so a last handle set of -1 matches no shader and the next
    // applyMaterialParameters call applies its material whatever it is.
    s_lastMaterial = nullptr;
    s_lastHandleSet = -1;
}

pfConstantHandle wsShader::findConstant(const char* name, pfConstantTable* table) {
    if (!table || !name) return 0;
    pfConstantTableDesc desc;
    if (pfFailed(table->getDesc(desc))) return 0;
    // Scans the top-level constants in order and returns the first exact, case-sensitive match; a
    // constant whose description fails to read is skipped rather than ending the scan.
    for (uint32_t i = 0; i < desc.constants; ++i) {
        pfConstantHandle handle = table->getConstant(0, i);
        pfConstantDesc constant;
        uint32_t count = 1;
        if (pfFailed(table->getConstantDesc(handle, &constant, &count))) continue;
        if (constant.name && std::strcmp(constant.name, name) == 0) return handle;
    }
    return 0;
}

// Any handle set other than 1 becomes 0, so handleSet_ always picks one of two slots per table in
// a parameter record.
wsShader::wsShader(const wsShaderProgramRecord& program, int32_t handleSet)
    : vertexProgram_(program.vertexProgram),
      vertexTable_(program.vertexTable),
      pixelProgram_(program.pixelProgram),
      pixelTable_(program.pixelTable),
      fogFreePixelProgram_(program.fogFreePixelProgram),
      handleSet_(handleSet == 1 ? 1 : 0) {}

pfDevice* wsShader::device() { return wsRenderer::get()->device; }

pfMatrix wsShader::identity() {
    pfMatrix m;
    pfMatrixIdentity(&m);
    return m;
}

pfConstantHandle wsShader::vertexConstant(const char* name) const {
    return findConstant(name, vertexTable_);
}

pfConstantHandle wsShader::pixelConstant(const char* name) const {
    return findConstant(name, pixelTable_);
}

void wsShader::lookupBaseConstants() {
    repositionVertex_ = vertexConstant("g_repositionParams");
    repositionPixel_ = pixelConstant("g_repositionParams");
    fogParams_ = pixelConstant("gFogParams");
    fogColour_ = pixelConstant("gFogColour");
    fogHeight_ = pixelConstant("gFogHeightParams");
    shadowMapPos_ = vertexConstant("shadowMapPos");
    alpha_ = pixelConstant("alphaValue");
    specularScale_ = pixelConstant("g_specularScale");
    specularPower_ = pixelConstant("g_specularPower");
    ambientColour_ = pixelConstant("g_ambientColor");
    diffuseColour_ = pixelConstant("g_diffuseColor");
    specularColour_ = pixelConstant("g_specularColor");
    maskColour_ = pixelConstant("maskColor");
    shadowColour_ = pixelConstant("shadowColor");
    skinMatrices_ = vertexConstant("skinMatrixArray");
}

void wsShader::lookupLit(LitHandles& lit) const {
    lit.worldViewProjection = vertexConstant("matWorldViewProj");
    lit.world = vertexConstant("matWorld");
    lit.worldInverse = vertexConstant("matWorldInverse");
    lit.cameraPos = vertexConstant("cameraPos");
    lit.lightDir = vertexConstant("lightDir");
    lit.lightAmbient = pixelConstant("lightAmbient");
    lit.lightDiffuse = pixelConstant("lightDiffuse");
    lit.lightSpecular = pixelConstant("lightSpecular");
}

// Each setter returns without touching the table for a 0 handle, which findConstant gives for a
// constant the program lacks, so callers may set optional constants unconditionally.
void wsShader::set(pfConstantTable* table, pfConstantHandle handle, float x, float y, float z,
                   float w) {
    if (!handle) return;
    const pfVector4 v{x, y, z, w};
    table->setVector(device(), handle, &v);
}

void wsShader::set(pfConstantTable* table, pfConstantHandle handle, const pfVector4& v) {
    if (handle) table->setVector(device(), handle, &v);
}

void wsShader::set(pfConstantTable* table, pfConstantHandle handle, float value) {
    if (handle) table->setFloat(device(), handle, value);
}

void wsShader::setInt(pfConstantTable* table, pfConstantHandle handle, int32_t value) {
    if (handle) table->setInt(device(), handle, value);
}

void wsShader::setMatrix(pfConstantTable* table, pfConstantHandle handle, const pfMatrix& m) {
    if (handle) table->setMatrix(device(), handle, &m);
}

void wsShader::setMatrixTransposed(pfConstantTable* table, pfConstantHandle handle,
                                   const pfMatrix& m) {
    if (handle) table->setMatrixTranspose(device(), handle, &m);
}

void wsShader::setReposition(const wsViewportRenderData& view) {
    set(vertexTable_, repositionVertex_, view.reposition);
    set(pixelTable_, repositionPixel_, view.reposition);
}

void wsShader::setPrograms() {
    pfDevice* d = device();
    d->setVertexProgram(vertexProgram_);
    d->setPixelProgram(pixelProgram_);
}

void wsShader::setFloat(float alpha) { set(pixelTable_, alpha_, alpha); }

void wsShader::setLayerFloat(const wsAnimation* animation, int32_t channel, float time,
                             float alpha) {
    if (!alpha_) return;
    // With no animation, a channel out of range or an unanimated alpha component, value stays 1
    // and alpha goes up unchanged; a sampled 0.5 with alpha 0.8 sets 0.4.
    float value = 1.0f;
    if (animation && channel >= 0 && channel < animation->channelCount()) {
        // A component without keys is not animated: its mask bit alone would sample 0 and hide
        // the material.
        const wsAnimationChannel& keyed = animation->channel(channel);
        if (wsAnimation::isAnimated(keyed, kAlphaComponent))
            value = sampleAnimationCurve(kAlphaComponent, keyed, *animation, time, true);
    }
    set(pixelTable_, alpha_, value * alpha);
}

void wsShader::setSkinMatrices(const pfMatrix* matrices, uint32_t count, int32_t /*palette*/,
                               wsVisualContext* /*context*/) {
    // Palette and context are not used here; a missing constant, a null array or a count of 0 sets
    // nothing.
    if (!skinMatrices_ || !matrices || count == 0) return;
    vertexTable_->setMatrixTransposeArray(device(), skinMatrices_, matrices, count);
}

void wsShader::bindNamed(wsModelMaterial& material, std::initializer_list<Binding> bindings) {
    wsModelParameter* parameters = wsModel::parametersOf(material);
    if (!parameters) return;
    for (uint32_t i = 0; i < material.parameterCount; ++i) {
        wsModelParameter& record = parameters[i];
        // Record names are fixed-size arrays that need not end in a terminator, so strnlen bounds
        // the length; equal lengths plus strncasecmp make a whole-name, case-insensitive match:
        // "MaskColor" matches "maskColor", "maskColor2" does not.
        const size_t length = strnlen(record.name, sizeof record.name);
        for (const Binding& binding : bindings) {
            if (std::strlen(binding.name) != length ||
                strncasecmp(record.name, binding.name, length) != 0)
                continue;
            // A 0 handle leaves the record's slot as it was, yet the break below still ends the
            // search at the first matching binding.
            if (binding.handle) {
                // Vertex handles go to slot handleSet_, pixel ones to 2 + handleSet_: with handle
                // set 1 a pixel binding lands in slot 3.
                const uint32_t slot = (binding.vertex ? 0 : kPixelSlots) + uint32_t(handleSet_);
                record.handles[slot] = binding.handle;
            }
            break;
        }
    }
}

void wsShader::bindMaterialParameters(wsModelMaterial& material) {
    bindNamed(material, {{"g_specularPower", specularPower_, false},
                         {"g_specularScale", specularScale_, false},
                         {"g_ambientColor", ambientColour_, false},
                         {"g_diffuseColor", diffuseColour_, false},
                         {"g_specularColor", specularColour_, false},
                         {"maskColor", maskColour_, false},
                         {"shadowColor", shadowColour_, false}});
}

void wsShader::applyMaterialParameters(const wsModelMaterial* material, bool force) {
    // A forced call skips both checks, applying even the last material again, and still updates
    // the cache.
    if (!force) {
        if (!material || material->parameterCount == 0) return;
        if (material == s_lastMaterial && handleSet_ == s_lastHandleSet) return;
    }
    // The cache is updated before the null check below, so a forced call with a null material
    // records null as the last one.
    s_lastMaterial = material;
    s_lastHandleSet = handleSet_;
    const wsModelParameter* parameters = material ? wsModel::parametersOf(*material) : nullptr;
    if (!parameters) return;
    for (uint32_t i = 0; i < material->parameterCount; ++i) {
        const wsModelParameter& record = parameters[i];
        const bool isFloat = record.kind == kFloatKind;
        if (!isFloat && (record.kind < kFirstVectorKind || record.kind > kLastVectorKind)) continue;
        // A handle of another shader's table sets nothing here: handles carry their table.
        for (pfConstantTable* table : {pixelTable_, vertexTable_}) {
            // Pixel table reads slot 2 + handleSet_, vertex table slot handleSet_, the same layout
            // bindNamed stores.
            const uint32_t slot = (table == pixelTable_ ? kPixelSlots : 0) + uint32_t(handleSet_);
            const pfConstantHandle handle = record.handles[slot];
            if (!handle || !table) continue;
            if (isFloat) {
                // A float parameter sends only value[0]; a vector one sends all four components.
                table->setFloat(device(), handle, record.value[0]);
            } else {
                const pfVector4 v = vector(record.value);
                table->setVector(device(), handle, &v);
            }
        }
    }
}

void wsShader::setFogConstants(uint32_t set, const wsViewportRenderData& view) {
    // Only the lowest bit of set picks the fog set: 2 reads set 0, 3 reads set 1.
    const wsViewportRenderData::FogConstants& fog = view.fogConstants[set & 1];
    wsShader::set(pixelTable_, fogParams_, fog.params);
    wsShader::set(pixelTable_, fogColour_, fog.colour);
    wsShader::set(pixelTable_, fogHeight_, fog.height);
    // The factor is (distance - start) * params.y, clamped, times the colour's alpha: with
    // either at 0 it is 0 at every distance.
    useFogProgram(fog.params.y != 0.0f && fog.colour.w != 0.0f);
}

void wsShader::disableFog() {
    set(pixelTable_, fogParams_, 0.0f, 0.0f, 0.0f, 0.0f);
    set(pixelTable_, fogColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, fogHeight_, FLT_MAX, FLT_MAX, 0.0f, 0.0f);
    // With params.y at 0 the fog changes no colour, the case setFogConstants detects, so the
    // fog-free program is chosen directly.
    useFogProgram(false);
}

void wsShader::useFogProgram(bool fogged) {
    // Without a fog-free form there is nothing to swap, and the bound program stays.
    if (!fogFreePixelProgram_) return;
    pfDevice* d = device();
    pfPixelProgram* bound = nullptr;
    // A failed query or no bound program leaves the device as it is; the reference the query
    // returns is released at the end.
    if (pfFailed(d->getPixelProgram(&bound)) || !bound) return;
    if (bound == pixelProgram_ || bound == fogFreePixelProgram_)
        d->setPixelProgram(fogged ? pixelProgram_ : fogFreePixelProgram_);
    bound->release();
}

void wsShader::bindLinear(uint32_t stage, pfBaseTexture* texture, bool mips) {
    wsRenderer* renderer = wsRenderer::get();
    renderer->setTexture(stage, texture);
    // With mips the mip filter is linear too; without, mip filtering is none.
    renderer->setSamplerFilter(stage, linear(), linear(),
                               mips ? linear() : static_cast<uint32_t>(pfTextureFilter::none), 0.0f,
                               1);
}

wsVisualShadowContext* wsShader::casterOf(wsVisualContext* context) {
    // dynamic_cast yields null both for a null context and for a context of another kind.
    return dynamic_cast<wsVisualShadowContext*>(context);
}

elVisualShader* wsShader::blockOf(wsVisualContext* context) {
    auto* context3d = dynamic_cast<wsVisual3dContext*>(context);
    // Null for a null context or one that is not a 3D context; otherwise whatever block the
    // context holds.
    return context3d ? context3d->shaderBlock() : nullptr;
}

void wsShader::bindShadowMap(wsVisualShadowContext* caster) {
    if (!shadowMapPos_) return;
    wsShaderSources* sources = wsShaderSources::get();
    pfBaseTexture* map = nullptr;
    // Without a caster the position constant keeps what the last draw set; only stage 15 is reset,
    // to the blank texture.
    if (caster) {
        const elVec3& centre = *caster->getShadowCentre();
        const float radius = caster->getShadowExtent();
        set(vertexTable_, shadowMapPos_, centre.x, centre.y, centre.z,
            radius > 0.0f ? 1.0f / radius : 0.0f);
        // A stamp differing from the sources' current one, or no sources, leaves map null and the
        // blank texture is bound instead.
        if (sources && caster->getShadowStamp() == sources->shadowStamp())
            map = sources->shadowMap(caster->getShadowMapIndex());
    }
    wsRenderer* renderer = wsRenderer::get();
    bindLinear(15, map ? map : renderer->blankTexture, true);
    // Past its edges a map holds no caster: repeating it would repeat the shadow.
    renderer->setSamplerAddress(15, pfAddress::clamp, pfAddress::clamp);
}

void wsShader::setMaterialDefaults(float specularPower) {
    set(pixelTable_, specularScale_, 1.0f);
    set(pixelTable_, specularColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, specularPower_, specularPower);
    set(pixelTable_, maskColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, shadowColour_, 1.0f, 1.0f, 1.0f, 1.0f);
}

void wsShader::setViewLight(const wsViewportRenderData& view, const LitHandles& lit) {
    const elVec3& eye = view.cameraTransform.translation();
    set(vertexTable_, lit.cameraPos, eye.x, eye.y, eye.z, 0.0f);
    const elVec3& d = view.lightDirections[0];
    set(vertexTable_, lit.lightDir, -d.x, -d.y, -d.z, 0.0f);
    // lightColours[0] is read as three consecutive colours: ambient, diffuse, then specular.
    const elVec4* colours = view.lightColours[0];
    set(pixelTable_, lit.lightAmbient, colours[0].x, colours[0].y, colours[0].z, colours[0].w);
    set(pixelTable_, lit.lightDiffuse, colours[1].x, colours[1].y, colours[1].z, colours[1].w);
    set(pixelTable_, lit.lightSpecular, colours[2].x, colours[2].y, colours[2].z, colours[2].w);
}

void wsShader::setTextureAnimation(const wsAnimation* animation, int32_t channel, float time,
                                   pfConstantHandle transform, pfConstantHandle translation) {
    // Without an animation neither constant is written, so the previous draw's transform stays on
    // the table.
    if (!animation) return;
    // An identity 2x2 matrix and zero offset are the starting values passed to sampleAnimationUv
    // and sent as they are if it leaves them unchanged.
    float matrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    sampleAnimationUv(channel, *animation, time, matrix, offset);
    set(vertexTable_, transform, matrix[0], matrix[1], matrix[2], matrix[3]);
    set(vertexTable_, translation, offset[0], offset[1], 0.0f, 0.0f);
}

void wsShader::beginLit(const wsViewportRenderData& view, const LitHandles& lit,
                        float specularPower) {
    // Copied first: setWorldViewProjection multiplies against this copy on every draw of the
    // group.
    viewProjection_ = view.viewProjection;
    setPrograms();
    setViewLight(view, lit);
    setMaterialDefaults(specularPower);
    // Comes after setPrograms: useFogProgram swaps only when this shader's own pixel program is
    // bound, so with another shader's program still bound fog set 0 would choose no program.
    setFogConstants(0, view);
}

void wsShader::setWorldViewProjection(pfConstantHandle handle, const pfMatrix& world) {
    pfMatrix worldViewProjection;
    pfMatrixMultiply(&worldViewProjection, &world, &viewProjection_);
    // The product goes up untransposed, unlike the world and inverse matrices, which
    // setWorldMatrices sends transposed.
    setMatrix(vertexTable_, handle, worldViewProjection);
}

void wsShader::setWorldMatrices(const pfMatrix& world, const LitHandles& lit) {
    setWorldViewProjection(lit.worldViewProjection, world);
    setMatrixTransposed(vertexTable_, lit.world, world);
    if (lit.worldInverse) {
        pfMatrix inverse;
        // The inverse is computed only when the program has the constant; a singular world sends
        // identity instead.
        if (!pfMatrixInverse(&inverse, nullptr, &world)) pfMatrixIdentity(&inverse);
        setMatrixTransposed(vertexTable_, lit.worldInverse, inverse);
    }
}

void wsShader::setObjectLit(const pfMatrix& world, wsVisualContext* context,
                            const wsModelMaterial* material, const LitHandles& lit) {
    setWorldMatrices(world, lit);
    // A context that casts no shadow gives null, so the blank texture is bound and the position
    // constant stays as it was.
    bindShadowMap(casterOf(context));
    // Not forced: consecutive draws of one material under one handle set apply its parameters only
    // once until the cache is reset.
    applyMaterialParameters(material, false);
}
