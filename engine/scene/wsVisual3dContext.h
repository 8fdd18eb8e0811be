#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/vectorfast.h"
#include "engine/scene/elBitArray.h"
#include "engine/scene/elVisualShader.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsAnimationBlender.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPVS.h"
#include "engine/scene/wsVisualShadowContext.h"
#include "platform/graphics/pfMatrix.h"

class elCamera;
class elVisual3d;

// The render context of a 3D visual. Once per built frame, on the game thread, it poses every
// mesh of its model (animation or blender, parent chain, the visual's transform and node hook),
// copies the visual's shader block, and appends one sort-keyed entry per primitive to the
// viewport's draw list; on the render thread it draws those entries in the colour and depth
// passes from the copies of that frame's packet.
//
// A model with a visibility set is a model group: one model instance per part of the set, of
// which each viewport draws the parts the set declares visible from its camera.
class wsVisual3dContext : public wsVisualShadowContext, public elPooled<wsVisual3dContext, 21504> {
public:
    using elPooled<wsVisual3dContext, 21504>::operator new;
    using elPooled<wsVisual3dContext, 21504>::operator delete;

    // Key bits of the entries (of the whole 64-bit key).
    static constexpr int kSortByteShift = 46;
    static constexpr int kTransparentOrderShift = 24;
    static constexpr uint64_t kExtraBit = 1ull << 54;
    static constexpr uint64_t kOpaqueBit = 1ull << 55;
    static constexpr uint64_t kAlphaTestedBit = 1ull << 56;
    static constexpr uint64_t kClassFourBit = 1ull << 57;
    static constexpr uint64_t kClassFourSecondBit = 1ull << 58;
    static constexpr uint64_t kFadedBit = 1ull << 59;
    static constexpr uint64_t kTransparentBit = 1ull << 60;
    static constexpr uint64_t kSortByteMask = 0xFFull << kSortByteShift;
    static constexpr uint64_t kShaderMask = 0xFFull << 16;

    // Variant flags.
    enum Variant { kShadowModel, kGroundShadow, kPerspectiveShadow };

    // One model of the context: the visual's, or one part of its group.
    struct Instance {
        elModelResource model;
        wsModelHandle modelHandle;
        uint8_t loaded = 0;
        // Set up for good without a model: never retried.
        uint8_t failed = 0;
        // Per packet: every mesh's world matrix and alpha byte (255 opaque, 0 hidden), and the
        // skins' bone matrices.
        vectorfast<elMatrix34> meshMatrices[2];
        vectorfast<uint8_t> meshAlpha[2];
        vectorfast<pfMatrix> bonePalettes[2];
        vectorfast<int32_t> skinStarts;
        vectorfast<int32_t> skinBoneCounts;
        // This pass's samples of the model's animation, each mesh sampled at most once.
        vectorfast<elMatrix34> sampledLocals;
        elBitArray sampledValid;
        elSSP<wsAnimationBlender> blender;
        vectorfast<wsAnimationBinding> channelBindings;
        float textureAnimTime[2] = {};
        float materialAnimTime[2] = {};
        float meshAnimTime = 0.0f;
        elVec3 boundsCentre;
        uint32_t posedFrame[2] = {0xFFFFFFFF, 0xFFFFFFFF};
        uint8_t alphaFilled[2] = {};
    };

    // visual is null for a shadow proxy of another kind of context. The flags make the extra
    // shadow contexts of a visual (a shadow model, a ground shadow, a perspective shadow).
    wsVisual3dContext(const elModelResource& model, elVisual3d* visual, uint8_t shadowModel,
                      uint8_t groundShadow, uint8_t perspectiveShadow);
    ~wsVisual3dContext() override;

    bool update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) override;
    void draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) override;
    void drawDepth(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry,
                   wsShader* shader) override;
    bool hasModel() override { return true; }
    bool isShadowProxy() override { return variantFlags[kGroundShadow] != 0; }
    bool usesPerspectiveShadow() override { return variantFlags[kPerspectiveShadow] != 0; }
    // The radius stored in the model file.
    float getShadowRadius() override { return modelRadius; }
    // The translation of the visual's transform.
    elVec3 getShadowPosition() override;
    // Poses the caster as the colour pass would and lists its primitives for the shadow map, with
    // the viewport's light, the visual's place and size, and the collision device's triangle
    // meshes as receivers. A proxy takes its place and size from its owner.
    bool prepareShadow(uint32_t fb, elViewport& viewport, int32_t shadowKey,
                       int32_t proxyShadowKey) override;
    // The listed primitives with the shadow-generation shaders under the shadow view's camera.
    void drawShadowCaster(wsViewportRenderData& shadowView, uint32_t fb) override;

    // True while the model is not loaded, or when the visual's bounding sphere is outside the
    // viewport's camera view or too small on screen. A model group is never culled as a whole.
    bool isCulled(uint32_t fb, elViewport& viewport);
    // Right after construction: the material textures of the shaders that want them, and the
    // first copy of the visual's shader block.
    void prepareMaterials();
    void setupInstance(uint32_t index);

    // The visibility test of a sphere (centre, radius) against a camera, for a viewport of that
    // height in pixels: outside the view, or projecting to fewer pixels than the camera's
    // smallest screen size. Nothing is culled against an orthographic camera.
    static bool isSphereCulled(const elVec3& centre, float radius, const elCamera& camera,
                               float viewportHeight);

    elVisual3d* visual;
    // The visual's shader block as each packet's draws see it.
    elSSP<elVisualShader> shaderCopy[2];
    // The shader block copy of the packet being drawn, for the shaders (render thread).
    elVisualShader* shaderBlock() const { return drawnBlock_; }
    // The model of the primitive being drawn (render thread).
    const wsModel* drawnModel() const { return drawnModel_; }
    wsPVSHandle modelGroup;
    elModelResource model;
    vectorfast<Instance> instances;
    // The first shadow context, the shadow proxy and the third extra context.
    elSSP<wsVisual3dContext> extraContexts[3];
    uint32_t clockFrame[2] = {};
    float modelRadius = 0.0f;
    // The model's cull radius: half the length of its bounds size.
    float modelValue = 0.0f;
    uint8_t variantFlags[3];
    uint8_t isGroup = 0;
    // Frames at 30 a second.
    float clock = 0.0f;

private:
    // The entries of prepareShadow's update, before they become draw items.
    wsDrawList shadowScratch_;
    elVisualShader* drawnBlock_ = nullptr;
    const wsModel* drawnModel_ = nullptr;
    void copyShaderBlock(uint32_t fb);
    void advanceClock(uint32_t fb);
    // The meshes' world matrices of packet fb, with W the visual's transform.
    void poseMeshes(Instance& instance, const elMatrix34& world, uint32_t fb);
    // A mesh's local transform: the blender's, else this pass's sample of the animation (each
    // mesh sampled once), else the model's.
    elMatrix34 localOf(Instance& instance, uint32_t mesh);
    // Appends the instance's entries; per-mesh culling for the parts of a group.
    void appendEntries(uint32_t index, bool cullMeshes, uint32_t fb, elViewport& viewport,
                       wsDrawList& drawList);
    // Binds one entry's material textures and draws it with the shader.
    void drawPrimitive(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry,
                       wsShader* shader, bool depthPass);
    void loadShaderTextures(uint32_t id);
};
