#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"

// A visual's block of shader parameters. The 3D context copies it every frame and the shaders
// read the members they need from the copy. The members named after their use have that meaning
// for every shader (lit flag, four point-light slots the game fills from the nearest suns, the
// dynamic colour, the texture projection, the light intensity, and the occlusion result that the
// render thread writes into the context's copy); the others are parameters whose meaning belongs
// to the shader that reads them. Copying copies every member (strings and arrays by value, extra
// by counted reference).
class elVisualShader : public elSSPBase, public elPooled<elVisualShader, 256> {
public:
    elVisualShader();
    elVisualShader(const elVisualShader& other) = default;
    elVisualShader& operator=(const elVisualShader& other) = default;
    ~elVisualShader() override = default;

    std::string names[4];
    int32_t textureKeys[5] = {-1, -1, -1, -1, 0};
    uint8_t switches[5] = {0, 1, 0, 0, 0};
    float factors0[3] = {0.0f, 1.0f, 0.0f};
    uint8_t bytes0[3] = {0, 64, 128};
    vectorfast<uint32_t> list0;
    vectorfast<uint32_t> list1;
    uint32_t baseColour = 0xB8B8B8FF;
    uint8_t bytes1[3] = {0, 205, 0};
    uint32_t colours[4] = {0xFF000000, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00};
    uint8_t bytes2[2] = {0, 0};
    float factors1[2] = {0.0f, 0.0f};
    int32_t factor1Int = 0;
    uint8_t masks[7] = {255, 255, 255, 255, 255, 255, 255};
    float lightIntensity = 1.0f;
    uint8_t bytes3[4] = {65, 160, 75, 128};
    std::string label;
    uint8_t byte4 = 0;
    int32_t values0[7] = {0, 0, 0, 0, 0, 0, -1};
    uint8_t byte5 = 1;
    float values1[5] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    uint8_t bytes6[2] = {0, 0};
    float factors2a[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // Written on the render thread into the context's copy; never overwritten by the copy.
    int32_t occlusionResult = 0;
    float factors2b[25] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                           1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    uint8_t bytes7[2] = {0, 0};
    int32_t values2[2] = {-1, 0};
    uint8_t byte8 = 0;
    float factors3[11] = {0, -1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    uint8_t byte9 = 0;
    float factors4[4] = {0.7f, 0.6f, 0.3f, 1.0f};
    elVec4 dynamicColour{1.0f, 1.0f, 1.0f, 1.0f};
    // 1 lit, 0 unlit.
    float litFlag = 1.0f;
    float lightSlotRange[4] = {};
    elVec4 lightSlotDiffuse[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    elVec4 lightSlotSpecular[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    elVec3 lightSlotPosition[4];
    // Per-bone value lists of a skinned model, filled by the 3D context from its blender.
    vectorfast<vectorfast<uint32_t>> list2;
    float factors6[14] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0};
    uint8_t bytes10[2] = {0, 0};
    // A 2x2 matrix (row-major) and an offset applied to projected texture coordinates.
    float projectionTransform[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float projectionTranslation[2] = {0.0f, 0.0f};
    uint8_t byte11 = 0;
    // Twelve 0.0, then thirty-two 1.0 (set by the constructor).
    float factors7[44];
    elSSP<elSSPBase> extra;
};
