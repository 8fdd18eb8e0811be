#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"

// A visual's block of shader parameters. The 3D context copies it every frame and the shaders
// read the members they need from the copy: the lit flag and four point-light slots the game
// fills from the nearest suns, the dynamic colour, the texture projection, the light intensity
// and the occlusion result that the render thread writes into the context's copy, and the
// vehicle inputs (liveries, decals, paint and metal colours, light overrides, mud and
// scratches, lamps and wheels). Members without a name of their use are parameters no shader
// of this engine reads; they keep their construction values. Copying copies every member
// (strings and arrays by value, extra by counted reference).
class elVisualShader : public elSSPBase, public elPooled<elVisualShader, 256> {
public:
    elVisualShader();
    elVisualShader(const elVisualShader& other) = default;
    elVisualShader& operator=(const elVisualShader& other) = default;
    ~elVisualShader() override = default;

    // The paint texture of the vehicle paint shader's variants 0 to 3.
    std::string paintTextureNames[4];
    int32_t textureKeys[5] = {-1, -1, -1, -1, 0};
    uint8_t switches[5] = {0, 1, 0, 0, 0};
    float factors0[3] = {0.0f, 1.0f, 0.0f};
    uint8_t bytes0[3] = {0, 64, 128};
    // Mud and scratch amounts of the model's meshes, by mesh index.
    vectorfast<float> meshDirt;
    vectorfast<float> meshScratch;
    uint32_t baseColour = 0xB8B8B8FF;
    uint8_t bytes1[3] = {0, 205, 0};
    // Packed 0xRRGGBBAA, one per lamp light index 0 to 3.
    uint32_t lampColours[4] = {0xFF000000, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00};
    // Blur of the front (0) and rear (1) wheel, 0 to 255.
    uint8_t wheelBlur[2] = {0, 0};
    // Texture offset of the wheels' blur.
    float wheelTextureOffset[2] = {0.0f, 0.0f};
    int32_t factor1Int = 0;
    uint8_t masks[7] = {255, 255, 255, 255, 255, 255, 255};
    float lightIntensity = 1.0f;
    uint8_t bytes3[4] = {65, 160, 75, 128};
    std::string label;
    // Bits 1, 2 and 4: the override light 0, 1 or 2 replaces the view's light of that index.
    uint8_t lightOverrideMask = 0;
    // The livery pack "livery<number>" of a vehicle body.
    int32_t liveryNumber = 0;
    // The decal pack "decal_<folder>/<variant letter>".
    int32_t decalFolder = 0;
    // 2 "b", 3 "c", 4 "d", any other "a".
    int32_t decalVariant = 0;
    int32_t values0[3] = {0, 0, 0};
    // The render layer whose capture a vehicle body reflects; -1 for none.
    int32_t reflectionLayer = -1;
    // Set by the game when the livery changes; cleared once its textures were loaded.
    uint8_t liveryTexturesDirty = 1;
    float values1[5] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    // Set by the game when the decal choice changes; cleared once its texture was loaded.
    uint8_t decalDirty = 0;
    uint8_t byte6 = 0;
    float factors2[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // Written on the render thread into the context's copy; never overwritten by the copy.
    int32_t occlusionResult = 0;
    // Vehicle paint (used while paint is set): three colours and how tightly they follow the
    // view angle; with paintReflection also the reflection and highlight below.
    elVec4 paintColours[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    elVec4 paintSpecularColour{1.0f, 1.0f, 1.0f, 1.0f};
    float tightness = 0.0f;
    float tightness2 = 0.0f;
    float paintSpecularPower = 0.0f;
    float paintSpecularScale = 0.0f;
    float reflectionStrength = 1.0f;
    float reflectionAmbient = 0.0f;
    float reflectionFalloff = 0.0f;
    float reflectionHdr[2] = {0.0f, 0.0f};
    uint8_t paint = 0;
    uint8_t paintReflection = 0;
    int32_t values2[2] = {-1, 0};
    // Vehicle metal parts and wheels take metalColourA blended towards metalColourB.
    uint8_t metalColour = 0;
    float factors3[11] = {0, -1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    uint8_t byte9 = 0;
    // What mud and dirt look like on this visual.
    elVec4 dirtColour{0.7f, 0.6f, 0.3f, 1.0f};
    elVec4 dynamicColour{1.0f, 1.0f, 1.0f, 1.0f};
    // 1 lit, 0 unlit: scales the point lights of the four-point-light surfaces.
    float litFlag = 1.0f;
    // The point lights: how far each reaches, its colours and where it is.
    float lightSlotRange[4] = {};
    elVec4 lightSlotDiffuse[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    elVec4 lightSlotSpecular[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    elVec3 lightSlotPosition[4];
    // Per skinning palette of a skinned vehicle, the mesh index of each bone slot; filled by
    // the 3D context from its blender.
    vectorfast<vectorfast<uint32_t>> paletteMeshes;
    elVec4 metalColourA{1.0f, 0.0f, 0.0f, 1.0f};
    elVec4 metalColourB{1.0f, 0.0f, 0.0f, 1.0f};
    float metalBlend = 0.0f;
    float factors6[5] = {0, 0, 1, 0, 0};
    uint8_t bytes10[2] = {0, 0};
    // A 2x2 matrix (row-major) and an offset applied to projected texture coordinates.
    float projectionTransform[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float projectionTranslation[2] = {0.0f, 0.0f};
    uint8_t byte11 = 0;
    // The override lights of lightOverrideMask: directions (x, y, z; w unused) and colours.
    elVec4 overrideLightDirections[3];
    elVec4 overrideLightDiffuse[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    elVec4 overrideLightSpecular[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float factors7[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // What shaders keep for the visual (a vehicle body's livery, effects and decal textures).
    elSSP<elSSPBase> extra;
};
