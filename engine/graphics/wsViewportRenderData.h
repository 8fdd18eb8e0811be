#pragma once

#include <cfloat>
#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/wsRenderLayerSettings.h"
#include "engine/scene/elVisualContext.h"
#include "engine/scene/wsDrawEntry.h"
#include "platform/graphics/pfMatrix.h"

class wsVisualContext;
class wsVisualShadowContext;

// What one viewport hands the renderer for one frame: its camera, rectangle, fog, lights and
// layer values, and the draw lists that the visuals' contexts fill. Records are made once and
// recycled through the graphics device's free list; their lists keep their room.
struct wsViewportRenderData {
    // Statistics counters.
    enum Counter { kVisuals3d = 1 };
    static constexpr uint32_t kDrawRoom3d = 4096;
    static constexpr uint32_t kDrawRoom2d = 512;
    static constexpr uint32_t kContextRoom = 2048;
    static constexpr uint32_t kShadowRoom = 2048;
    static constexpr uint32_t kFlareRoom = 256;
    static constexpr uint32_t kLightRoom = 256;
    static constexpr uint8_t kAlphaReference = 128;

    struct Fog {
        float start = 0.0f;
        float end = 0.0f;
        float spare = FLT_MAX;
        float height = FLT_MAX;
        elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
        uint8_t enabled = 0;
    };
    // The fog constants the renderer computes for the shaders.
    struct FogConstants {
        pfVector4 params{0, 0, 0, 0};
        pfVector4 colour{1, 1, 1, 1};
        pfVector4 height{FLT_MAX, FLT_MAX, 0, 0};
    };

    // With reserve, the lists take their room (the renderer's temporary views take none).
    explicit wsViewportRenderData(bool reserve = true);
    // Back to the state of a record taken from the free list: lists empty (the contexts let go),
    // layer float 1, not sorted, no view fade, first blended 0, alpha reference 128.
    void reset();

    uint32_t statistics[8] = {};
    wsDrawList drawList3d;
    wsDrawList drawList2d;
    // Every context that drew into this record, each holding a reference until the packet is
    // taken back.
    vectorfast<elSSP<elVisualContext>> contexts;
    vectorfast<wsVisualShadowContext*> shadowList;
    vectorfast<wsVisualContext*> flares;
    vectorfast<wsVisualContext*> lights;
    uint8_t orthographic = 0;
    float orthoHalfHeight = 1.0f;
    // The viewport's inclusive pixel rectangle, and its size.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    float width = 0.0f, height = 0.0f;
    elMatrix34 cameraTransform;
    elMatrix34 previousCameraTransform;
    float fov = 0.0f;
    float previousFov = 0.0f;
    float aspect = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    Fog fogs[2];
    uint32_t flags = 0;
    elVec3 lightDirections[4];
    // Per light: ambient, diffuse, specular.
    elVec4 lightColours[4][3] = {{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
                                 {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
                                 {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
                                 {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}};
    char name[64] = {};
    wsRenderLayerSettings layerSettings;
    int32_t layer = 0;
    // 3: an off-screen capture view; 1 the second screen; else the first.
    int32_t screen = 0;
    float fade3d = 0.0f;
    float fade2d = 0.0f;
    float layerFloat = 1.0f;
    // Written by the renderer's sort.
    uint32_t firstTransparent = 0;
    uint8_t sorted = 0;
    uint8_t viewportFadeEnabled = 0;
    float viewportFade = 0.0f;
    uint8_t alphaReference = kAlphaReference;

    // Computed by the renderer before drawing (row-vector matrices).
    pfMatrix view{};
    pfMatrix projection{};
    pfMatrix viewProjection{};
    pfMatrix inverseViewProjection{};
    pfMatrix inverseProjection{};
    pfMatrix previousView{};
    pfMatrix previousProjection{};
    pfMatrix previousViewProjection{};
    FogConstants fogConstants[2];
    // Width and height over the back buffer's, then left and top over the same.
    pfVector4 reposition{1, 1, 0, 0};
};
