/*
 * Three shaders that sample an environment cube share wsEnvironmentCube. It loads one pack per
 * level on the first successful loadMaterialTextures call and gives it up on releaseResources. The
 * sea animates a bump-mapped surface from the renderer's shader time and lights it from the view's
 * first light. The glass family binds the cube on stage 13 and a post-processing effect texture on
 * stage 14, and sends a light direction turned into each object's space. The shiny shader needs
 * only the camera position and the cube on stage 1. Each begin sets per-view constants and
 * programs before the pass's setObject calls.
 */
#include "engine/shaders/wsShaderEnvironment.h"

#include <utility>

#include "engine/core/elFileManager.h"
#include "engine/core/elFormat.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/wsModelFormat.h"
#include "engine/shaders/wsShaderSources.h"

namespace {

// Fallback pack used when the model's own pack is absent or fails to load.
constexpr const char* kDefaultCubes = "graphics/misc/cubemaps/default/batchTextures.brres";
constexpr uint32_t kMaskedShadowGlass = 145;

// Sampler filters are passed to the renderer as plain integers.
uint32_t filter(pfTextureFilter f) { return static_cast<uint32_t>(f); }

}  // namespace

bool wsEnvironmentCube::load(elVisual3d* visual, bool checkExists) {
    if (visual) {
        const std::string model = visual->model.getString();
        // Only the text after the last slash names the pack. For example, a model "props/barrel"
        // gives the path "graphics/misc/cubemaps/barrel/batchTextures.brres".
        const size_t slash = model.rfind('/');
        const std::string leaf = slash == std::string::npos ? model : model.substr(slash + 1);
        char path[256];
        formatString(path, sizeof path, "graphics/misc/cubemaps/%s/batchTextures.brres",
                     leaf.c_str());
        elFileManager* files = elFileManager::getInstance();
        // With checkExists, the model's pack is tried only when the file manager exists and
        // reports the file. Any failure falls through to the default pack.
        if ((!checkExists || (files && files->fileExists(path))) && take(path)) return true;
    }
    // Without a visual the default pack is the only candidate.
    return take(kDefaultCubes);
}

bool wsEnvironmentCube::take(const char* path) {
    wsTextureSetHandle set(elTextureResource(path), false);
    // A set that does not load leaves the held cube untouched.
    if (!set.isLoaded()) return false;
    wsTextureRecord* first = set->getTexture(0);
    // The set is moved into the holder together with its first texture.
    cube_.take(std::move(set), first);
    return true;
}

wsShaderSea::wsShaderSea(const wsShaderProgramRecord& program)
    : wsShader(program),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      world_(vertexConstant("matWorld")),
      timer_(vertexConstant("gTimer")),
      bumpScale_(vertexConstant("gBumpScale")),
      textureScale_(vertexConstant("gTextureScale")),
      waveScale_(vertexConstant("gWaveScale")),
      bumpSpeed_(vertexConstant("gBumpSpeed")),
      eyePosition_(pixelConstant("eyePositionWS")),
      sunAngle_(pixelConstant("g_sunAng")) {
    // These two handles are assigned into the shared base members after the initializer list.
    ambientColour_ = pixelConstant("g_ambientColor");
    specularColour_ = pixelConstant("g_specularColor");
    lookupBaseConstants();
}

void wsShaderSea::releaseResources() {
    cube_.release();
    // Clearing the flag lets the next level search for a cube again.
    failed_ = false;
}

// Every sea material goes to bucket 1.
void wsShaderSea::classify(wsModelMaterial& material) { material.renderBucket = 1; }

void wsShaderSea::bindMaterialParameters(wsModelMaterial& material) {
    bindNamed(material, {{"gBumpScale", bumpScale_, true},
                         {"gTextureScale", textureScale_, true},
                         {"gBumpSpeed", bumpSpeed_, true}});
    wsShader::bindMaterialParameters(material);
}

void wsShaderSea::loadMaterialTextures(elVisual3d* visual) {
    if (cube_.held() || failed_) return;
    // Only a pack that cannot be had stops the sea from asking again; an empty one does not.
    if (!cube_.load(visual, true)) failed_ = true;
}

void wsShaderSea::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
    // The camera's world position feeds the pixel stage's eye vector.
    const elVec3& eye = view.cameraTransform.translation();
    set(pixelTable_, eyePosition_, eye.x, eye.y, eye.z, 0.0f);
    set(vertexTable_, timer_, wsRenderer::get()->shaderTime * 0.5f);
    set(vertexTable_, textureScale_, 10.0f, 10.0f, 0.0f, 0.0f);
    set(vertexTable_, bumpScale_, 1.0f);
    set(vertexTable_, waveScale_, 1.0f);
    set(vertexTable_, bumpSpeed_, -0.05f, 0.0f, 0.0f, 0.0f);
    // The first light's direction is negated, so the constant points toward the light.
    const elVec3& d = view.lightDirections[0];
    set(pixelTable_, sunAngle_, -d.x, -d.y, -d.z, 0.0f);
    // The first light's colour slot 0 serves as ambient and slot 2 as specular.
    const elVec4& ambient = view.lightColours[0][0];
    const elVec4& specular = view.lightColours[0][2];
    set(pixelTable_, ambientColour_, ambient.x, ambient.y, ambient.z, ambient.w);
    set(pixelTable_, specularColour_, specular.x, specular.y, specular.z, specular.w);
    // The sea always takes the non-sky fog set-up.
    setFogConstants(0, view);
}

void wsShaderSea::setObject(const pfMatrix& world, wsVisualContext* /*context*/,
                            const wsModelMaterial* material, int32_t /*mesh*/) {
    setWorldViewProjection(worldViewProjection_, world);
    setMatrixTransposed(vertexTable_, world_, world);
    wsRenderer* renderer = wsRenderer::get();
    // Stage 1 gets the cube with clamped addressing. texture() is null when no cube is held.
    renderer->setTexture(1, cube_.texture());
    renderer->setSamplerAddress(1, pfAddress::clamp, pfAddress::clamp);
    applyMaterialParameters(material, false);
}

wsShaderGlass::wsShaderGlass(const wsShaderProgramRecord& program, uint32_t programIndex,
                             const char16_t* name, int32_t handleSet)
    : wsShader(program, handleSet),
      name_(name),
      inverseView_(vertexConstant("matInvView")),
      reflectionStrength_(pixelConstant("s_reflectionStrength")),
      glassColour_(pixelConstant("s_glassColor")),
      cubeColour_(pixelConstant("s_cubeColor")),
      reflectionColour_(pixelConstant("g_reflectionColor")),
      illuminateColour_(pixelConstant("g_illuminateColor")),
      program_(programIndex) {
    lookupLit(lit_);
    lookupBaseConstants();
}

// The effect texture reference is taken here and dropped on releaseResources and device loss.
void wsShaderGlass::acquireResources() { effect_.take(); }

void wsShaderGlass::releaseResources() {
    cube_.release();
    effect_.drop();
    // Resets the failure flag so the next level can look for a cube again.
    failed_ = false;
}

void wsShaderGlass::classify(wsModelMaterial& material) {
    // Only program 145 is moved to bucket 1; the others keep their bucket.
    if (program_ == kMaskedShadowGlass) material.renderBucket = 1;
}

void wsShaderGlass::bindMaterialParameters(wsModelMaterial& material) {
    bindNamed(material, {{"s_reflectionStrength", reflectionStrength_, false},
                         {"s_glassColor", glassColour_, false},
                         {"s_cubeColor", cubeColour_, false},
                         {"g_reflectionColor", reflectionColour_, false},
                         {"g_illuminateColor", illuminateColour_, false}});
    wsShader::bindMaterialParameters(material);
}

void wsShaderGlass::loadMaterialTextures(elVisual3d* visual) {
    // Unlike the sea, glass stops asking after any attempt that leaves no cube held, including one
    // where a pack loaded without a texture.
    if (cube_.held() || failed_) return;
    cube_.load(visual, true);
    failed_ = !cube_.held();
}

void wsShaderGlass::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    const elVec3& d = view.lightDirections[0];
    // Stored for setObject, which turns it into each object's space.
    light_ = {-d.x, -d.y, -d.z, 0.0f};
    pfMatrix inverseView;
    // A singular view matrix falls back to identity rather than passing an undefined inverse.
    if (!pfMatrixInverse(&inverseView, nullptr, &view.view)) pfMatrixIdentity(&inverseView);
    setMatrix(vertexTable_, inverseView_, inverseView);
    setPrograms();
    setViewLight(view, lit_);
    set(pixelTable_, reflectionStrength_, 1.0f);
    // These colours and the specular settings below are reset to white and defaults each pass,
    // before any material overrides them.
    for (pfConstantHandle white :
         {glassColour_, cubeColour_, reflectionColour_, maskColour_, shadowColour_})
        set(pixelTable_, white, 1.0f, 1.0f, 1.0f, 1.0f);
    setReposition(view);
    set(pixelTable_, specularScale_, 1.0f);
    set(pixelTable_, specularColour_, 1.0f, 1.0f, 1.0f, 1.0f);
    set(pixelTable_, specularPower_, 16.0f);
    wsRenderer* renderer = wsRenderer::get();
    const uint32_t linear = filter(pfTextureFilter::linear);
    // Stages 13 and 14 both get clamped addressing and linear filtering before the cube and effect
    // textures are bound.
    for (uint32_t stage : {13u, 14u}) {
        renderer->setSamplerAddress(stage, pfAddress::clamp, pfAddress::clamp);
        renderer->setSamplerFilter(stage, linear, linear, linear, 0.0f, 1);
    }
    renderer->setTexture(13, cube_.texture());
    renderer->setTexture(14, effect_.get());
    setFogConstants(0, view);
}

void wsShaderGlass::setObject(const pfMatrix& world, wsVisualContext* context,
                              const wsModelMaterial* material, int32_t /*mesh*/) {
    setWorldMatrices(world, lit_);
    pfMatrix inverse;
    if (!pfMatrixInverse(&inverse, nullptr, &world)) pfMatrixIdentity(&inverse);
    // The stored light direction goes through the upper 3x3 of the inverse world matrix, so
    // translation is ignored. Example: a world that scales uniformly by 2 has an inverse scale of
    // 0.5, so a light (0, 1, 0) becomes (0, 0.5, 0).
    const pfVector4 l{
        light_.x * inverse.m[0][0] + light_.y * inverse.m[1][0] + light_.z * inverse.m[2][0],
        light_.x * inverse.m[0][1] + light_.y * inverse.m[1][1] + light_.z * inverse.m[2][1],
        light_.x * inverse.m[0][2] + light_.y * inverse.m[1][2] + light_.z * inverse.m[2][2], 0.0f};
    set(vertexTable_, lit_.lightDir, l);
    bindShadowMap(casterOf(context));
    applyMaterialParameters(material, false);
}

// Releases the effect texture on device loss; onResetDevice takes it again.
void wsShaderGlass::onLostDevice() { effect_.drop(); }

bool wsShaderGlass::onResetDevice() {
    // Retakes the effect texture and always reports success.
    effect_.take();
    return true;
}

wsShaderShiny::wsShaderShiny(const wsShaderProgramRecord& program)
    : wsShader(program),
      worldViewProjection_(vertexConstant("matWorldViewProj")),
      world_(vertexConstant("matWorld")),
      cameraPos_(vertexConstant("vCameraPos")) {
    lookupBaseConstants();
}

void wsShaderShiny::classify(wsModelMaterial& material) { material.renderBucket = 1; }

void wsShaderShiny::loadMaterialTextures(elVisual3d* visual) {
    // No failure flag is kept, so each call without a cube tries again. The model pack is loaded
    // without an existence check.
    if (!cube_.held()) cube_.load(visual, false);
}

void wsShaderShiny::begin(wsViewportRenderData& view) {
    viewProjection_ = view.viewProjection;
    setPrograms();
    const elVec3& eye = view.cameraTransform.translation();
    set(vertexTable_, cameraPos_, eye.x, eye.y, eye.z, 0.0f);
    setFogConstants(0, view);
}

void wsShaderShiny::setObject(const pfMatrix& world, wsVisualContext* /*context*/,
                              const wsModelMaterial* /*material*/, int32_t /*mesh*/) {
    setWorldViewProjection(worldViewProjection_, world);
    // Binds the cube to stage 1 before the world matrix is set.
    wsRenderer::get()->setTexture(1, cube_.texture());
    setMatrix(vertexTable_, world_, world);
}
