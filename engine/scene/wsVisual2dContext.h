#pragma once

#include <cstdint>
#include <mutex>

#include "engine/core/elMatrix34.h"
#include "engine/core/elPooled.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec4.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/scene/elVisual2d.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/scene/wsVisualContext.h"
#include "platform/graphics/pfMatrix.h"

class pfBaseTexture;
struct wsTextureRecord;

// The render context of a 2D visual: sprites, images and text (whose glyphs are the visual's
// child quads). On the game thread it steps the sprite's frame animation, copies the visual into
// the frame record of the packet being built and posts one sort-keyed entry; on the render
// thread it turns that record into coloured, textured quads (or the visual's own triangles) in
// the renderer's dynamic geometry ring and draws them in one draw. A movie sprite would hold
// default-pool textures, hence the device-loss callbacks; nothing supplies a movie player, so
// movie sprites draw nothing.
class wsVisual2dContext : public wsVisualContext,
                          public wsLostDeviceCallback,
                          public elPooled<wsVisual2dContext, 678> {
public:
    using elPooled<wsVisual2dContext, 678>::operator new;
    using elPooled<wsVisual2dContext, 678>::operator delete;

    // Key fields of the entries (of the whole 64-bit key).
    static constexpr int kClassShift = 60;
    static constexpr uint64_t kAlphaTestedBit = 1ull << 56;
    static constexpr int kPriorityShift = 24;
    static constexpr uint32_t kPriorityMask = 0x3FFFFF;
    static constexpr uint64_t kOpaqueClass = 2;
    static constexpr uint64_t kBlendedClass = 3;
    static constexpr uint32_t kChildRoom = 64;
    // Below this alpha a sprite without its own triangles is not drawn.
    static constexpr float kInvisibleAlpha = 0.0001f;

    struct Child {
        float uv[4] = {};  // u0, v0, u1, v1, each plus half a texel
        elVec2 offset;
        elVec2 size;  // fractions of the texture
        uint8_t newLine = 0;
    };

    // What one packet's draw needs of the visual.
    struct Frame {
        uint8_t additive = 0;
        uint8_t passFlagA = 0;
        uint8_t scaleAboutPivot = 0;
        uint8_t rotateAboutPoint = 0;
        uint8_t placed3d = 0;
        uint8_t projected3d = 0;
        uint8_t mirrored = 0;
        uint8_t extraFlags[2] = {};
        uint8_t depthTest = 0;
        uint8_t cullClockwise = 0;
        uint8_t cullCounterClockwise = 0;
        int32_t priority = 0;
        elVec2 position;
        elVec2 cellSize;
        elVec2 scale;
        elVec2 pivot;
        elVec2 rotationPoint;
        elVec2 uvMin;
        elVec2 uvMax;
        int32_t anchor = 0;
        float angle = 0.0f;
        int32_t colourMode = 0;
        elVec4 colour;
        elVec4 secondColour;
        elVec4 tint{1.0f, 1.0f, 1.0f, 1.0f};
        elMatrix34 placementMatrix;
        pfMatrix viewProjection{};
        vectorfast<Child> children;
        vectorfast<elVisual2dVertex> vertices;
        int32_t primitiveMode = 0;
        // Cosine and sine of the texture rotation.
        float shaderRotation[2] = {1.0f, 0.0f};
        elVec2 shaderPivotTo;
        elVec2 shaderPivotFrom;
        int32_t wrapU = 0;
        int32_t wrapV = 0;
        int32_t blendMode = 0;
        uint32_t blendParameter = 0;
        float fade = 0.0f;
        wsTextureRecord* drawnTexture = nullptr;
        // The texture's size in pixels at this update.
        float textureWidth = 0.0f;
        float textureHeight = 0.0f;
    };

    // The visual's texture set (its name is taken from the visual as well) is loaded at once.
    wsVisual2dContext(const elTextureResource& set, elVisual2d* visual);
    ~wsVisual2dContext() override;

    bool update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) override;
    void draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) override;
    void onLostDevice() override;
    bool onResetDevice() override;

    // One step of the visual's frame animation (it changes the visual's frame).
    void advanceAnimation();
    // The shader kind of a blend mode: 1 (4 additive), 5 (6 additive) for mode 3, 44 and 45 for
    // the modes drawn with the view's own pixel projection; 46 and 47 for movies.
    static uint32_t shaderKind(const Frame& frame, bool movie, int32_t movieKind);
    // The quad of a size placed by an anchor (left, top, right, bottom); no size for an anchor
    // outside 0-8.
    static void anchorRect(int32_t anchor, float width, float height, float rect[4]);

    elTextureResource textureSetName;
    elTextureResource textureName;
    elVisual2d* visual;
    wsTextureSetHandle textureSet;
    wsTextureRecord* texture = nullptr;
    Frame frames[2];
    float animationTime = 0.0f;
    int32_t animationFrame = -1;
    uint8_t isMovie = 0;
    uint8_t movieTexturesLost = 0;
    uint8_t movieFinished = 0;
    // The movie player's frame source; nothing supplies one.
    void* movie = nullptr;
    int32_t movieKind = 0;
    pfBaseTexture* movieTextures[4] = {};

private:
    void drawVertices(const Frame& frame, pfBaseTexture* texture);

    // Guards the movie textures against the device-loss callbacks.
    std::mutex lock_;
};
