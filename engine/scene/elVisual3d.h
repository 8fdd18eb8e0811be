#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elSkeletal.h"
#include "engine/scene/elVisual.h"
#include "engine/scene/elVisualShader.h"

// A 3D model visual. Game code writes its fields directly (model, transform, scale with flag 2,
// draw order, alpha, flags, node hook, shader block) and adds it to viewports; the 3D context
// reads it afresh every frame, and the graphics device makes a new context when the model token
// changes.
class elVisual3d : public elVisual, public elPooled<elVisual3d, 6144> {
public:
    using elPooled<elVisual3d, 6144>::operator new;
    using elPooled<elVisual3d, 6144>::operator delete;

    // Flags.
    static constexpr uint8_t kCull = 0x01;          // test against the view; clear: always drawn
    static constexpr uint8_t kScaled = 0x04;        // apply scale
    static constexpr uint8_t kOwnTimes = 0x08;      // channels use their own times (bits 4-6)
    static constexpr uint8_t kTextureClock = 0x10;  // with kOwnTimes: on the context's clock
    static constexpr uint8_t kMaterialClock = 0x20;
    static constexpr uint8_t kNodeClock = 0x40;
    static constexpr uint8_t kDefaultFlags = 0x79;

    // Animation times: the common one and the texture, material and node channels' own.
    enum Time { kCommonTime, kTextureTime, kMaterialTime, kNodeTime };

    // Binds to and moves the model's nodes (its meshes). One instance serves one visual; its
    // creator owns it.
    class nodeCallback {
    public:
        virtual ~nodeCallback() = default;
        virtual void reserved(void* /*a*/, void* /*b*/) {}
        // Each frame the context poses the meshes, after the matrices are computed and before
        // entries are made: the hook may rewrite matrices and alpha bytes. first is always 0.
        virtual void updateNodes(int32_t first, elMatrix34* matrices, uint8_t* alphas,
                                 uint32_t count) = 0;
        virtual void updateShadowNodes(int32_t /*first*/, elMatrix34* /*matrices*/,
                                       uint8_t* /*alphas*/, uint32_t /*count*/) {}
        // Once, when the model is set up: every node's name, index and local transform in model
        // order; last is always 0.
        virtual void bindNodes(const char* const* names, const int32_t* indices,
                               const elMatrix34* locals, int32_t last) = 0;
        virtual void bindShadowNodes(const char* const* /*names*/, const int32_t* /*indices*/,
                                     const elMatrix34* /*locals*/, int32_t /*last*/) {}
        // bindNodes is called only when this answers true.
        virtual bool wantsNodes() { return true; }
    };

    // Extra models that draw the visual's shadows: two shadow models and a third model, each
    // with its enable byte. No game visual has one.
    struct modelDescription : elSSPBase {
        elModelResource shadowModels[2];
        uint8_t shadowEnabled[2] = {};
        elModelResource thirdModel;
        uint8_t thirdEnabled = 0;
    };

    elVisual3d();
    ~elVisual3d() override;

    // All four animation times; a negative frame gives 0.
    void setAnimationFrame(float frames);
    elSSP<elSkeletal> getSkeletal() const { return skeletal; }
    void setSkeletal(elSkeletal* newSkeletal) { skeletal = newSkeletal; }
    elSSP<modelDescription> shadowSettings() const { return modelInfo; }

    // Not counted and not owned.
    nodeCallback* nodeHook = nullptr;
    elSSP<elVisualShader> shader;
    elModelResource model;
    elMatrix34 transform;
    elSSP<modelDescription> modelInfo;
    elSSP<elSkeletal> skeletal;
    elVec3 scale{1.0f, 1.0f, 1.0f};
    // Frames at 30 a second, by Time.
    float animationTime[4] = {};
    // Factor on the model's cull radius in the visibility test.
    float boundsScale = 1.0f;
    // Bit n: drawn in viewports of render layer n.
    uint32_t layerMask = 0xFFFFFFFF;
    // 255 leaves the nodes opaque; anything else draws every node transparent at alpha / 255.
    uint8_t alpha = 255;
    uint8_t flags = kDefaultFlags;
};
