/*
 * Computes every mesh's local transform for one evaluation, either from the model's own animation
 * at a given time or by sampling each active skeletal layer and taking the weight-normalised sum
 * per mesh, then composes locals along parent chains into world_. The constructor sizes all
 * per-mesh arrays from the model and records parents, rest locals and each skin group's bone
 * meshes. Layer tracks are bound by mesh name when blendLayers sees the layer count change. blend
 * must run before writePalette, which reads world_. The skeletal's callbacks see layer samples,
 * then blended locals, then world transforms and the skeleton, in that order.
 */
#include "engine/scene/wsAnimationBlender.h"

#include <cstring>
#include <string>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elSkeletal.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/wsAnimationSampling.h"
#include "engine/scene/wsModel.h"
#include "platform/graphics/pfMatrix.h"

namespace {

// Layer times and frame counts are kept in frames at this rate, while sampling takes seconds, so
// layer times are divided by it before sampling.
constexpr float kFramesPerSecond = 30.0f;

// Scales all four rows, translation included, so the weighted sum blends translation linearly
// along with the rotation part.
void scaleMatrix(elMatrix34& m, float s) {
    for (elVec3& row : m.rows) row *= s;
}

void addMatrix(elMatrix34& m, const elMatrix34& b) {
    for (int r = 0; r < 4; ++r) m.rows[r] += b.rows[r];
}

}  // namespace

wsAnimationBlender::wsAnimationBlender(wsModel* model) : model_(model) {
    // A null model leaves every per-mesh array empty, so the loop below never dereferences it.
    const uint32_t meshes = model ? model->meshCount() : 0;
    world_.resize(meshes);
    local_.resize(meshes);
    totalWeight_.resize(meshes, 0.0f);
    worldCache_.resize(meshes);
    parents_.resize(meshes, -1);
    // One bit per mesh, set by evaluateParents once that mesh's world transform is in worldCache_.
    evaluated_.allocate(meshes);
    for (uint32_t i = 0; i < meshes; ++i) {
        parents_[i] = model->meshes[i].parent;
        local_[i] = model->meshes[i].localTransform();
    }
    const uint32_t groups = model && model->header ? model->header->skinGroupCount : 0;
    skinBones_.resize(groups);
    for (uint32_t g = 0; g < groups; ++g) {
        // Entry j of a group is the mesh index of bone j, which writePalette uses to index world_.
        const uint32_t bones = model->skinBoneCount(static_cast<int32_t>(g));
        skinBones_[g].resize(bones);
        for (uint32_t j = 0; j < bones; ++j)
            skinBones_[g][j] =
                static_cast<uint32_t>(model->skinBoneMesh(static_cast<int32_t>(g), j));
    }
}

void wsAnimationBlender::blend(const elVisual3d* visual, const wsAnimation* animation, float time) {
    const elSkeletal* skeletal = visual ? visual->skeletal.get() : nullptr;
    // With a skeletal, the animation and time arguments are ignored and the layers drive local_.
    if (skeletal) {
        blendLayers(*skeletal);
    } else {
        const uint32_t meshes = static_cast<uint32_t>(local_.size());
        for (uint32_t i = 0; i < meshes; ++i) {
            const wsModelMesh& mesh = model_->meshes[i];
            // Each local is reset to rest first; sampleAnimation leaves it untouched when the
            // channel has no node, so the rest pose stands. Sampling always loops and passes no
            // binding, so no axis quaternions are cached on this path.
            local_[i] = mesh.localTransform();
            if (animation && mesh.animationNode != -1)
                sampleAnimation(mesh.animationNode, *animation, time, true, nullptr, local_[i]);
        }
    }
    // World transforms are recomputed on both paths, from whatever local_ now holds.
    evaluateParents();
    if (!skeletal || !skeletal->callback) return;
    elSkeletalCallback* callback = skeletal->callback;
    if (callback->wantsBones()) {
        for (uint32_t o = 0; o < world_.size(); ++o)
            callback->onBone(model_->meshes[o], static_cast<int32_t>(o), world_[o]);
    }
    // parents_ holds -1 for roots, so the callback gets the hierarchy alongside the world
    // transforms.
    if (callback->wantsSkeleton())
        callback->onSkeleton(world_.data(), parents_.data(), static_cast<uint32_t>(world_.size()));
}

// Binds a layer's animation to this model: per mesh, the channel of the mesh's name (or -1) and
// its sampling state. An unloaded animation leaves the track empty and its handle unloaded, so
// blendLayers never activates it.
void wsAnimationBlender::setUpTrack(uint32_t index, elSkeletalBlendLayer& layer) {
    wsBlendTrack& track = tracks_[index];
    wsAnimationHandle animation(layer.animation, false);
    if (!animation.isLoaded()) return;
    const uint32_t meshes = static_cast<uint32_t>(local_.size());
    track.nodes.resize(meshes, -1);
    track.sampled.resize(meshes);
    track.hasSample.allocate(meshes);
    track.weights.resize(meshes, 0.0f);
    track.samplingState.resize(meshes);
    for (uint32_t o = 0; o < meshes; ++o) {
        track.nodes[o] = animation->findChannel(model_->meshes[o].nameString().c_str());
        animation->bindChannel(track.nodes[o], track.samplingState[o]);
    }
    // Length times 30, truncated: a length of 2.5 gives 75 frames.
    layer.frameCount = static_cast<int32_t>(animation->getLength() * kFramesPerSecond);
    // Moved in last, so a loaded track.animation means the per-mesh arrays above were all filled.
    track.animation = std::move(animation);
}

void wsAnimationBlender::blendLayers(const elSkeletal& skeletal) {
    const uint32_t layers = static_cast<uint32_t>(skeletal.layers.size());
    const uint32_t meshes = static_cast<uint32_t>(local_.size());
    // Tracks are created only when the layer count changes, and then only for indices past the old
    // count; tracks at lower indices keep their existing binding.
    if (tracks_.size() != layers) {
        const uint32_t kept = static_cast<uint32_t>(tracks_.size());
        tracks_.resize(layers);
        activeTracks_.allocate(layers);
        for (uint32_t k = kept; k < layers; ++k) {
            if (skeletal.layers[k]) setUpTrack(k, *skeletal.layers[k]);
        }
    }
    activeTracks_.clearAll();
    // A track is active only when its layer exists, is enabled, has positive weight and its
    // animation loaded.
    for (uint32_t k = 0; k < layers; ++k) {
        const elSkeletalBlendLayer* layer = skeletal.layers[k].get();
        if (layer && layer->enabled && layer->weight > 0.0f && tracks_[k].animation.isLoaded())
            activeTracks_.set(k);
    }
    // Only active tracks are reset; every later loop skips inactive ones, so their old samples and
    // weights are never read.
    for (float& weight : totalWeight_) weight = 0.0f;
    for (uint32_t k = 0; k < layers; ++k) {
        if (!activeTracks_.test(k)) continue;
        tracks_[k].hasSample.clearAll();
        for (float& weight : tracks_[k].weights) weight = 0.0f;
    }

    // Play positions advance by the display periods the last frame took.
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    // For example, at a display rate of 60, two ticks advance a layer by one frame. With no device
    // the step is 0.
    const float step = device ? static_cast<float>(device->getTicks()) *
                                    (kFramesPerSecond / device->getDisplayRate())
                              : 0.0f;
    // Playing, enabled layers advance even at zero weight or with no loaded animation, so they
    // keep time while inactive.
    for (const elSSP<elSkeletalBlendLayer>& layer : skeletal.layers) {
        if (layer && layer->playing && layer->enabled) layer->time += step;
    }

    for (uint32_t o = 0; o < meshes; ++o) {
        const wsModelMesh& mesh = model_->meshes[o];
        for (uint32_t k = 0; k < layers; ++k) {
            if (!activeTracks_.test(k)) continue;
            elSkeletalBlendLayer& layer = *skeletal.layers[k];
            wsBlendTrack& track = tracks_[k];
            const bool report = layer.callback && layer.callback->wantsLayerSamples();
            // Excluded meshes and meshes without a channel add nothing to the total, so the
            // weights below are normalised only over layers that actually sampled the mesh.
            if (layer.excludes(o) || o >= track.nodes.size() || track.nodes[o] == -1) continue;
            // Starts from the rest local, which stays as is when the channel has no node.
            elMatrix34 transform = mesh.localTransform();
            sampleAnimation(track.nodes[o], *track.animation.get(), layer.time / kFramesPerSecond,
                            layer.looping != 0, &track.samplingState[o], transform);
            // The callback sees the unweighted sample before it is stored.
            if (report)
                layer.callback->onLayerSample(static_cast<int32_t>(k), mesh,
                                              static_cast<int32_t>(o), transform);
            track.sampled[o] = transform;
            track.hasSample.set(o);
            track.weights[o] = layer.weight;
            totalWeight_[o] += layer.weight;
        }
    }

    for (uint32_t o = 0; o < meshes; ++o) {
        const float total = totalWeight_[o];
        // Meshes no layer sampled, or whose total is NaN, fall back to their rest pose.
        if (!(total > 0.0f)) {
            local_[o] = model_->meshes[o].localTransform();
            continue;
        }
        elMatrix34 sum;
        for (elVec3& row : sum.rows) row.setZero();
        for (uint32_t k = 0; k < layers; ++k) {
            wsBlendTrack& track = tracks_[k];
            if (!activeTracks_.test(k) || !track.hasSample.test(o)) continue;
            // The normalised weight is written back, so tracks() exposes fractions that sum to 1
            // per mesh: raw weights 0.6 and 0.2 give a total of 0.8 and fractions 0.75 and 0.25.
            const float w = track.weights[o] / total;
            track.weights[o] = w;
            elMatrix34 part = track.sampled[o];
            if (w != 1.0f) scaleMatrix(part, w);
            addMatrix(sum, part);
        }
        // Re-orthonormalised only when the raw weights do not total exactly 1; with 0.6 and 0.2 it
        // runs, while a single layer at weight 1 is copied as sampled.
        if (total != 1.0f) sum.orthonormalise();
        local_[o] = sum;
    }

    // Locals are reported after blending and before composition into world space.
    elSkeletalCallback* callback = skeletal.callback;
    if (callback && callback->wantsLocalTransforms()) {
        for (uint32_t o = 0; o < meshes; ++o)
            callback->onLocalTransform(model_->meshes[o], static_cast<int32_t>(o), local_[o]);
    }
}

// Processes meshes in index order; each world is its local followed by each ancestor's local,
// child to root, stopping at the first ancestor already evaluated, whose cached world already
// covers the rest of its chain.
void wsAnimationBlender::evaluateParents() {
    // Cleared every evaluation so no world from earlier locals is reused.
    evaluated_.clearAll();
    const uint32_t meshes = static_cast<uint32_t>(local_.size());
    for (uint32_t i = 0; i < meshes; ++i) {
        world_[i] = local_[i];
        int32_t a = parents_[i];
        // Roots keep their local as world and are neither cached nor marked, so their children
        // reach them through local_, which holds the same matrix.
        if (a == -1) continue;
        // Models are checked at load for parents in range and chains without a cycle.
        while (a != -1) {
            if (evaluated_.test(static_cast<uint32_t>(a))) {
                elMatrix34::concatenate(world_[i], worldCache_[a]);
                break;
            }
            elMatrix34::concatenate(world_[i], local_[a]);
            a = parents_[a];
        }
        worldCache_[i] = world_[i];
        evaluated_.set(i);
    }
}

// Does nothing when the group is out of range or the model has no inverse binds for it; otherwise
// destination must hold one matrix per bone of the group.
void wsAnimationBlender::writePalette(int32_t group, pfMatrix* destination) const {
    if (group < 0 || static_cast<size_t>(group) >= skinBones_.size()) return;
    const vectorfast<uint32_t>& bones = skinBones_[static_cast<size_t>(group)];
    const elMatrix34* inverseBinds = model_->skinInverseBinds(group);
    if (!inverseBinds) return;
    for (size_t j = 0; j < bones.size(); ++j) {
        // Each bone's inverse bind is followed by the world transform of that bone's mesh.
        elMatrix34 m = inverseBinds[j];
        elMatrix34::concatenate(m, world_[bones[j]]);
        float* d = &destination[j].m[0][0];
        // Output row c takes column c of the four-row matrix, so the translation row lands in
        // elements 3, 7 and 11.
        for (int c = 0; c < 3; ++c) {
            d[c * 4 + 0] = m.rows[0][c];
            d[c * 4 + 1] = m.rows[1][c];
            d[c * 4 + 2] = m.rows[2][c];
            d[c * 4 + 3] = m.rows[3][c];
        }
        // The bottom row is always 0 0 0 1.
        d[12] = 0.0f;
        d[13] = 0.0f;
        d[14] = 0.0f;
        d[15] = 1.0f;
    }
}
