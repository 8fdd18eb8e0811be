#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/vectorfast.h"
#include "engine/scene/elBitArray.h"
#include "engine/scene/wsAnimation.h"

class elVisual3d;
class wsModel;
struct pfMatrix;

// The samples of one skeletal layer: its animation, the channel that drives each mesh, and this
// evaluation's sample and weight per mesh.
struct wsBlendTrack {
    wsAnimationHandle animation;
    // Per mesh: the channel of the mesh's name, -1 for none.
    vectorfast<int32_t> nodes;
    vectorfast<elMatrix34> sampled;
    elBitArray hasSample;
    // The layer's weight, then the normalised one.
    vectorfast<float> weights;
    vectorfast<wsAnimationBinding> samplingState;
};

// Turns a model's animation state into mesh transforms: either the model's own animation at one
// time, or, when the visual carries a skeletal, every active layer sampled, weighted by layer and
// summed (normalised per mesh) with the skeletal's callbacks looking on. Then every mesh is
// composed with its parent chain into model space, and the skins' palettes are written from
// that. One blender per model instance of a 3D context; game thread.
class wsAnimationBlender : public elSSPBase {
public:
    explicit wsAnimationBlender(wsModel* model);
    ~wsAnimationBlender() override = default;

    // Evaluates the meshes for the visual at time seconds (the skeletal's layers keep their own
    // times). animation may be null.
    void blend(const elVisual3d* visual, const wsAnimation* animation, float time);
    // Skin group g's palette: per bone, inverse bind x model-space transform, as a transposed
    // 4x4 matrix. Nothing for a group out of range.
    void writePalette(int32_t group, pfMatrix* destination) const;

    const wsModel& model() const { return *model_; }
    // Blended local transforms (used in place of the meshes' own) and model-space transforms.
    const vectorfast<elMatrix34>& locals() const { return local_; }
    const vectorfast<elMatrix34>& worlds() const { return world_; }
    // Per skin group, the mesh index of each bone.
    const vectorfast<vectorfast<uint32_t>>& skinBones() const { return skinBones_; }
    const vectorfast<wsBlendTrack>& tracks() const { return tracks_; }

private:
    void blendLayers(const class elSkeletal& skeletal);
    void setUpTrack(uint32_t index, class elSkeletalBlendLayer& layer);
    void evaluateParents();

    elSSP<wsModel> model_;
    vectorfast<wsBlendTrack> tracks_;
    elBitArray activeTracks_;
    vectorfast<elMatrix34> world_;
    vectorfast<elMatrix34> local_;
    vectorfast<float> totalWeight_;
    vectorfast<vectorfast<uint32_t>> skinBones_;
    vectorfast<elMatrix34> worldCache_;
    vectorfast<int32_t> parents_;
    elBitArray evaluated_;
};
