#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/vectorfast.h"

struct wsModelMesh;

// Observes or edits a model's transforms while the animation blender evaluates them. Each hook is
// called only while its query answers true; every default does nothing and answers false.
class elSkeletalCallback {
public:
    virtual ~elSkeletalCallback() = default;
    // Once, when a 3D context sets up a skinned model for the visual: every mesh's name, local
    // transform and parent index in model order. The blender calls neither.
    virtual void bindSkeleton(const char* const* /*names*/, const elMatrix34* /*locals*/,
                              const int32_t* /*parents*/) {}
    virtual bool wantsSkeletonBinding() { return false; }
    // The transform one layer sampled for a mesh (it may be edited).
    virtual void onLayerSample(int32_t /*layer*/, const wsModelMesh& /*mesh*/, int32_t /*index*/,
                               elMatrix34& /*transform*/) {}
    virtual bool wantsLayerSamples() { return false; }
    // A mesh's blended local transform (it may be edited).
    virtual void onLocalTransform(const wsModelMesh& /*mesh*/, int32_t /*index*/,
                                  elMatrix34& /*transform*/) {}
    virtual bool wantsLocalTransforms() { return false; }
    // A mesh's final transform in model space.
    virtual void onBone(const wsModelMesh& /*mesh*/, int32_t /*index*/,
                        const elMatrix34& /*world*/) {}
    virtual bool wantsBones() { return false; }
    // Every mesh's final transform with the parent indices.
    virtual void onSkeleton(const elMatrix34* /*world*/, const int32_t* /*parents*/,
                            uint32_t /*count*/) {}
    virtual bool wantsSkeleton() { return false; }
};

// One animation layer of a skeletal: the animation, its weight and play position (frames at 30 a
// second), and the meshes it leaves alone. A new layer is disabled, weightless and stopped.
class elSkeletalBlendLayer : public elSSPBase, public elPooled<elSkeletalBlendLayer, 512> {
public:
    static constexpr uint32_t kExcludedMeshBits = 128;

    ~elSkeletalBlendLayer() override = default;

    // Bit m keeps the layer off mesh m; meshes 128 and above are never excluded.
    bool excludes(uint32_t mesh) const {
        return mesh < kExcludedMeshBits && (excludedMeshes[mesh / 32] >> (mesh % 32) & 1);
    }

    elSkeletalCallback* callback = nullptr;
    elAnimationResource animation;
    // Layers of weight 0 or less take no part.
    float weight = 0.0f;
    float time = 0.0f;
    // The animation's length in whole frames, set when the blender first sets the layer up.
    int32_t frameCount = 0;
    uint32_t excludedMeshes[4] = {};
    uint8_t enabled = 0;
    // Samples wrap around the animation's length.
    uint8_t looping = 0;
    // The blender advances time every frame.
    uint8_t playing = 0;
};

// The skeletal state of a 3D visual: animation layers that the blender samples, weights and
// sums into the model's mesh transforms, and an optional observer. Only the model viewer makes
// one; game visuals animate without.
class elSkeletal : public elSSPBase, public elPooled<elSkeletal, 64> {
public:
    ~elSkeletal() override = default;

    // A new layer appended to the list; the caller gets its own reference.
    elSSP<elSkeletalBlendLayer> addBlendLayer();

    elSkeletalCallback* callback = nullptr;
    vectorfast<elSSP<elSkeletalBlendLayer>> layers;
    uint8_t unused = 0;
};
