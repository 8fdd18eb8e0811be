/*
 * Renders a 3D visual built either from one model or from a group whose parts are picked by a
 * per-view visibility set, with one Instance per model. Instances load lazily: the constructor,
 * isCulled and update each call setupInstance until a model loads or fails. On the game thread,
 * update runs in a fixed order for packet fb (0 or 1): it copies the shader block, advances the
 * animation clock, poses meshes once per device frame, then appendEntries posts one or more
 * sort-keyed entries per primitive. On the render thread, draw and drawDepth read only that
 * packet's matrices, alphas, palettes and shader copy through drawPrimitive, so each per-packet
 * array is written by update and read by draw for the same fb.
 */
#include "engine/scene/wsVisual3dContext.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/elBlockPoolWarmList.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsMatrix4.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/wsAnimationSampling.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

const elBlockPoolWarmEntry kWarm{20, &wsVisual3dContext::warm};

// Animation times are in frames at this rate. The clock gains animationRate * (30 / display rate)
// * ticks each frame; for example, at 60 Hz, rate 1 and one tick it gains 0.5.
constexpr float kFramesPerSecond = 30.0f;
constexpr uint32_t kMaterialSlots = wsModelMaterial::kTextureSlots;
// The sort key's shader-id byte of a primitive's shader key; the low 12 bits name the shader
// whose material textures a negative key asks for.
constexpr int32_t kShaderKeyIndexMask = 0xFFF;

// Blend classes of a material.
enum BlendClass { kByTexture, kOpaque, kAlphaTested, kTransparent, kClassFour, kClassFive };

// The colour-pass shader's flags for this id, or 0 when there is no manager or no entry;
// appendEntries shifts them into the key of every non-transparent entry.
uint64_t shaderSortByte(uint32_t id) {
    wsShaderManager* manager = wsShaderManager::get();
    wsShader* shader = manager ? manager->tableEntry(wsShaderManager::kColourPass, id) : nullptr;
    return shader ? shader->flags() : 0;
}

// Decides whether an opaque entry gets an extra depth-prepass entry; false when the manager or the
// colour-pass entry is missing.
bool shaderWantsPrepass(uint32_t id) {
    wsShaderManager* manager = wsShaderManager::get();
    wsShader* shader = manager ? manager->tableEntry(wsShaderManager::kColourPass, id) : nullptr;
    return shader && shader->wantsDepthPrepass();
}

// The mesh name field need not end in a null, so its length is bounded by the size of the array.
std::string meshName(const wsModelMesh& mesh) {
    return std::string(mesh.name, strnlen(mesh.name, sizeof mesh.name));
}

// The largest axis scale of a matrix, which makes a scaled cull sphere cover the mesh; for
// example, row lengths 1, 2 and 0.5 turn a radius of 3 into 6.
float largestAxis(const elMatrix34& m) {
    return std::max(m.rows[0].length(), std::max(m.rows[1].length(), m.rows[2].length()));
}

}  // namespace

// Tries the name as a group first, making one instance per part; failing that, the name is a
// single model held in instances[0].
wsVisual3dContext::wsVisual3dContext(const elModelResource& modelName, elVisual3d* visual,
                                     uint8_t shadowModel, uint8_t groundShadow,
                                     uint8_t perspectiveShadow)
    : visual(visual), model(modelName), variantFlags{shadowModel, groundShadow, perspectiveShadow} {
    // A group that is not loaded yet is not waited for: the name is then treated as a plain model.
    wsPVSHandle group(model, false);
    if (group.isLoaded()) {
        modelGroup = std::move(group);
        isGroup = 1;
        instances.reserve(modelGroup->parts.size());
        for (const elModelResource& part : modelGroup->parts) {
            instances.emplace_back();
            instances.back().model = part;
        }
        // A part that is still loading stays unloaded and is set up again by update when that part
        // is visible.
        for (uint32_t i = 0; i < instances.size(); ++i) setupInstance(i);
        return;
    }
    instances.reserve(1);
    instances.emplace_back();
    instances.back().model = model;
    setupInstance(0);
}

// Extra contexts go first, then the instances that hold the model handles, then the group and the
// name, then both shader copies.
wsVisual3dContext::~wsVisual3dContext() {
    for (elSSP<wsVisual3dContext>& extra : extraContexts) extra.release();
    instances.clear();
    modelGroup.release();
    model.release();
    for (elSSP<elVisualShader>& copy : shaderCopy) copy.release();
}

// With no visual the shadow is placed at the origin.
elVec3 wsVisual3dContext::getShadowPosition() {
    return visual ? visual->transform.translation() : elVec3();
}

// Marks the instance failed when its name is invalid or its load has ended without a model. On
// success it binds mesh names to the hooks, sizes the per-packet arrays, lays out the bone
// palettes and prepares animation sampling. It also copies the model's radii into context-wide
// fields.
void wsVisual3dContext::setupInstance(uint32_t index) {
    Instance& instance = instances[index];
    if (!instance.model.isValid()) {
        instance.failed = 1;
        return;
    }
    wsModelHandle handle(instance.model, false);
    if (!handle || !handle.isLoaded()) {
        // A load still on its way is tried again by the next update.
        if (!handle || !handle->isPending()) instance.failed = 1;
        return;
    }
    // A load still pending returns above without setting failed, which is what makes the callers
    // try again.
    instance.modelHandle = std::move(handle);
    instance.loaded = 1;
    instance.failed = 0;
    wsModel& m = *instance.modelHandle.get();
    const uint32_t meshes = m.meshCount();

    elVisual3d::nodeCallback* hook = visual ? visual->nodeHook : nullptr;
    // Ground-shadow variants never bind nodes. The strings live in names, so the pointers handed
    // to the hook are valid only until this function returns.
    if (!variantFlags[kGroundShadow] && hook && hook->wantsNodes()) {
        vectorfast<std::string> names(meshes);
        vectorfast<const char*> namePointers(meshes);
        vectorfast<int32_t> indices(meshes);
        vectorfast<elMatrix34> locals(meshes);
        for (uint32_t i = 0; i < meshes; ++i) {
            names[i] = meshName(m.meshes[i]);
            namePointers[i] = names[i].c_str();
            indices[i] = static_cast<int32_t>(i);
            locals[i] = m.meshes[i].localTransform();
        }
        // The shadow-model variant binds through its own hook call with the same arrays.
        if (variantFlags[kShadowModel]) {
            hook->bindShadowNodes(namePointers.data(), indices.data(), locals.data(), 0);
        } else {
            hook->bindNodes(namePointers.data(), indices.data(), locals.data(), 0);
        }
    }

    // Both packets get one matrix and one alpha per mesh; alpha 255 means fully opaque, and
    // appendEntries skips meshes at 0.
    for (int fb = 0; fb < 2; ++fb) {
        instance.meshMatrices[fb].resize(meshes);
        instance.meshAlpha[fb].resize(meshes, 255);
    }
    // skinStarts holds running sums of the bone counts. For example, counts 3, 5 and 2 give starts
    // 0, 3 and 8 into a palette of 10 matrices.
    const uint32_t skins = m.header->skinGroupCount;
    int32_t bones = 0;
    for (uint32_t j = 0; j < skins; ++j) {
        const int32_t count = static_cast<int32_t>(m.skinBoneCount(static_cast<int32_t>(j)));
        instance.skinStarts.push_back(bones);
        instance.skinBoneCounts.push_back(count);
        bones += count;
    }
    pfMatrix identity;
    pfMatrixIdentity(&identity);
    // Palettes start as identity so a skin draws unposed before the first clock step.
    for (int fb = 0; fb < 2; ++fb) instance.bonePalettes[fb].resize(size_t(bones), identity);

    // A blender for a skinned model, and for one whose visual carries animation layers (the
    // model viewer's), which pose its meshes in place of the model's own animation.
    if (skins > 0 || (visual && visual->skeletal)) {
        // A first blend with no animation at time 0 gives the blender its locals before any pose.
        instance.blender = new wsAnimationBlender(&m);
        if (instance.blender) {
            instance.blender->blend(visual, nullptr, 0.0f);
            const elSkeletal* skeletal = visual ? visual->skeletal.get() : nullptr;
            elSkeletalCallback* setUp = skeletal ? skeletal->callback : nullptr;
            // The skeleton callback gets each mesh's name, local transform and parent index, again
            // valid only during this call.
            if (setUp && setUp->wantsSkeletonBinding()) {
                vectorfast<std::string> names(meshes);
                vectorfast<const char*> namePointers(meshes);
                vectorfast<elMatrix34> locals(meshes);
                vectorfast<int32_t> parents(meshes);
                for (uint32_t i = 0; i < meshes; ++i) {
                    names[i] = meshName(m.meshes[i]);
                    namePointers[i] = names[i].c_str();
                    locals[i] = m.meshes[i].localTransform();
                    parents[i] = m.meshes[i].parent;
                }
                setUp->bindSkeleton(namePointers.data(), locals.data(), parents.data());
            }
        }
    }

    // Only an animated model gets the sampling cache; localOf reads an empty sampledLocals as "use
    // the static transform".
    if (m.animation.isLoaded()) {
        instance.sampledLocals.resize(meshes);
        instance.sampledValid.allocate(meshes);
        instance.channelBindings.resize(meshes);
        for (uint32_t j = 0; j < meshes; ++j)
            m.animation->bindChannel(m.meshes[j].animationNode, instance.channelBindings[j]);
    }
    // These fields are shared by all instances, so in a group they hold the values of the last
    // part set up; isCulled reads them only for a single model.
    modelRadius = m.header->halfLargestExtent;
    modelValue = m.boundsRadius;
    instance.boundsCentre =
        elVec3(m.header->boundsCentre[0], m.header->boundsCentre[1], m.header->boundsCentre[2]);
}

// Every shader table's entry for this id loads the visual's material textures; nothing happens
// without a manager or a visual.
void wsVisual3dContext::loadShaderTextures(uint32_t id) {
    wsShaderManager* manager = wsShaderManager::get();
    if (!manager || !visual) return;
    for (uint32_t table = 0; table < wsShaderManager::kTables; ++table) {
        if (wsShader* shader = manager->tableEntry(table, id)) shader->loadMaterialTextures(visual);
    }
}

// Material textures are loaded ahead only for a loaded single model. The two shader copies are
// made once, with shaderCopy[0] serving as the guard.
void wsVisual3dContext::prepareMaterials() {
    if (!isGroup && !instances.empty() && instances[0].loaded) {
        const wsModel& m = *instances[0].modelHandle.get();
        for (uint32_t i = 0; i < m.meshCount(); ++i) {
            for (const int16_t* entry = m.primitiveList(m.meshes[i]); *entry != -1; ++entry) {
                const int32_t key = m.primitives[*entry].shaderId;
                if (key < 0) loadShaderTextures(static_cast<uint32_t>(key & kShaderKeyIndexMask));
            }
        }
    }
    if (visual && visual->shader && !shaderCopy[0]) {
        for (elSSP<elVisualShader>& copy : shaderCopy) {
            copy = new elVisualShader();
            if (copy) *copy = *visual->shader;
        }
    }
}

// Refreshes packet fb's copy of the visual's shader block; the copy is dropped when the visual has
// none.
void wsVisual3dContext::copyShaderBlock(uint32_t fb) {
    if (!visual || !visual->shader) {
        shaderCopy[fb].release();
        return;
    }
    elVisualShader& block = *visual->shader;
    if (!shaderCopy[fb]) shaderCopy[fb] = new elVisualShader();
    if (!shaderCopy[fb]) return;
    // The palette mesh lists are filled once, from the first instance's blender, into the visual's
    // own block, so every later copy carries them.
    if (block.paletteMeshes.empty() && !instances.empty() && instances[0].blender) {
        const vectorfast<vectorfast<uint32_t>>& bones = instances[0].blender->skinBones();
        block.paletteMeshes.resize(bones.size());
        for (size_t i = 0; i < bones.size(); ++i) block.paletteMeshes[i] = bones[i];
    }
    // This packet's copy holds what the render thread wrote when it last drew this packet; the
    // other packet's copy may be in use on that thread right now.
    block.occlusionResult = shaderCopy[fb]->occlusionResult;
    *shaderCopy[fb] = block;
}

// Runs at most once per device frame for each packet. A stored frame of 0 means not yet run, so a
// device reporting frame 0 advances the clock on every call.
void wsVisual3dContext::advanceClock(uint32_t fb) {
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    const uint32_t frame = device ? device->getFrameNumber() : 0;
    if (clockFrame[fb] != 0 && clockFrame[fb] == frame) return;
    clockFrame[fb] = frame;
    // Channels driven by the internal clock take the value from before this frame's step.
    const float before = clock;
    if (device && !device->animationPaused)
        clock += device->animationRate * (kFramesPerSecond / device->getDisplayRate()) *
                 static_cast<float>(device->getTicks());
    if (!visual) return;
    const float* times = visual->animationTime;
    const uint8_t flags = visual->flags;
    for (Instance& instance : instances) {
        if (!instance.loaded) continue;
        // With kOwnTimes, each channel takes either the internal clock or its own time from the
        // visual; otherwise all three share the common time. Times are frames, so 45 becomes 1.5
        // seconds.
        if (flags & elVisual3d::kOwnTimes) {
            const bool textureClock = flags & elVisual3d::kTextureClock;
            const bool materialClock = flags & elVisual3d::kMaterialClock;
            const bool nodeClock = flags & elVisual3d::kNodeClock;
            instance.textureAnimTime[fb] =
                (textureClock ? before : times[elVisual3d::kTextureTime]) / kFramesPerSecond;
            instance.materialAnimTime[fb] =
                (materialClock ? before : times[elVisual3d::kMaterialTime]) / kFramesPerSecond;
            // meshAnimTime is shared by both packets, unlike the texture and material times.
            instance.meshAnimTime =
                (nodeClock ? before : times[elVisual3d::kNodeTime]) / kFramesPerSecond;
        } else {
            const float common = times[elVisual3d::kCommonTime] / kFramesPerSecond;
            instance.textureAnimTime[fb] = common;
            instance.materialAnimTime[fb] = common;
            instance.meshAnimTime = common;
        }
        // The blender poses from the model's animation when one is loaded, and from the visual's
        // layers alone when not.
        if (instance.blender) {
            const wsModel& m = *instance.modelHandle.get();
            instance.blender->blend(visual, m.animation.isLoaded() ? m.animation.get() : nullptr,
                                    instance.meshAnimTime);
        }
        // Each skin group's slice of the packet's palette is rewritten; without a blender it is
        // reset to identity.
        vectorfast<pfMatrix>& palette = instance.bonePalettes[fb];
        if (palette.empty()) continue;
        for (size_t j = 0; j < instance.skinStarts.size(); ++j) {
            pfMatrix* first = palette.data() + instance.skinStarts[j];
            if (instance.blender) {
                instance.blender->writePalette(static_cast<int32_t>(j), first);
            } else {
                for (int32_t b = 0; b < instance.skinBoneCounts[j]; ++b)
                    pfMatrixIdentity(first + b);
            }
        }
    }
}

// Picks a mesh's local transform: the blender's local when there is a blender, the static
// transform for an unanimated mesh or model, and otherwise a sample taken once per pose and
// cached, because ancestors are reached again from every descendant.
elMatrix34 wsVisual3dContext::localOf(Instance& instance, uint32_t mesh) {
    if (instance.blender) return instance.blender->locals()[mesh];
    const wsModel& m = *instance.modelHandle.get();
    const wsModelMesh& record = m.meshes[mesh];
    if (record.animationNode == -1 || instance.sampledLocals.empty())
        return record.localTransform();
    if (!instance.sampledValid.test(mesh)) {
        elMatrix34& sampled = instance.sampledLocals[mesh];
        sampled = record.localTransform();
        sampleAnimation(record.animationNode, *m.animation.get(), instance.meshAnimTime, true,
                        &instance.channelBindings[mesh], sampled);
        instance.sampledValid.set(mesh);
    }
    return instance.sampledLocals[mesh];
}

// Builds each mesh's matrix as its local, then each ancestor's local up to the root, then the
// world. Ground-shadow variants skip the world. Clearing the valid bits first makes every sample
// belong to this pose.
void wsVisual3dContext::poseMeshes(Instance& instance, const elMatrix34& world, uint32_t fb) {
    instance.sampledValid.clearAll();
    const wsModel& m = *instance.modelHandle.get();
    const uint32_t meshes = m.meshCount();
    vectorfast<elMatrix34>& matrices = instance.meshMatrices[fb];
    for (uint32_t i = 0; i < meshes; ++i) {
        elMatrix34 local = localOf(instance, i);
        // Models are checked at load: parents lie in range and no chain loops.
        for (int32_t a = m.meshes[i].parent; a != -1; a = m.meshes[a].parent)
            elMatrix34::concatenate(local, localOf(instance, static_cast<uint32_t>(a)));
        if (!variantFlags[kGroundShadow]) elMatrix34::concatenate(local, world);
        matrices[i] = local;
    }
}

// An orthographic camera never culls. The sphere is culled when it lies wholly beyond radius on
// the positive side of the camera's third axis, or wholly outside a side plane, or when it is in
// front and too small on screen. For example, a height of 720, tanHalfFov 1, radius 1 and d = -36
// give 360 / 36 = 10 pixels.
bool wsVisual3dContext::isSphereCulled(const elVec3& centre, float radius, const elCamera& camera,
                                       float viewportHeight) {
    if (camera.orthographic) return false;
    const elVec3 toEye = camera.position() - centre;
    const float d = elVec3::dot(camera.transform.rows[2], toEye);
    if (d > radius) return true;
    for (const elVec3& side : camera.sidePlanes) {
        if (elVec3::dot(side, toEye) < -radius) return true;
    }
    if (d < 0.0f && camera.tanHalfFov > 0.0f) {
        const float pixels = viewportHeight * 0.5f / camera.tanHalfFov * (radius / -d);
        if (camera.minScreenSize > pixels) return true;
    }
    return false;
}

// Groups are never culled whole; appendEntries culls their meshes one by one instead. A model that
// has not loaded counts as culled, so nothing is posted for it.
bool wsVisual3dContext::isCulled(uint32_t /*fb*/, elViewport& viewport) {
    if (isGroup) return false;
    Instance& instance = instances[0];
    if (!instance.loaded && !instance.failed) setupInstance(0);
    if (!instance.loaded) return true;
    if (!visual || !(visual->flags & elVisual3d::kCull) || !viewport.camera) return false;
    elVec3 centre = instance.boundsCentre;
    elMatrix34::transformPoint(centre, visual->transform);
    // The radius is scaled by the visual's bounds scale and, when kScaled is set, by its largest
    // axis scale.
    float radius = modelValue * visual->boundsScale;
    if (visual->flags & elVisual3d::kScaled)
        radius *= std::max(visual->scale.x, std::max(visual->scale.y, visual->scale.z));
    return isSphereCulled(centre, radius, *viewport.camera, viewport.height);
}

// Returns whether anything was posted. A single model returns false only while it is unloaded; a
// group returns false when no visible part is loaded.
bool wsVisual3dContext::update(uint32_t fb, elViewport& viewport, wsDrawList& drawList) {
    copyShaderBlock(fb);
    advanceClock(fb);
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    const uint32_t frame = device ? device->getFrameNumber() : 0;
    elVisual3d::nodeCallback* hook = visual ? visual->nodeHook : nullptr;

    if (isGroup) {
        // The viewport's layer picks the view's visibility set; a layer past kViews posts nothing.
        const uint32_t view = static_cast<uint32_t>(viewport.layer);
        if (viewport.camera) modelGroup->updateVisibility(view, viewport.camera->position());
        const elBitArray* visible =
            view < wsPVS::kViews ? &modelGroup->viewStates[view].visible : nullptr;
        bool drawn = false;
        for (uint32_t i = 0; i < instances.size(); ++i) {
            if (!visible || !visible->test(i)) continue;
            Instance& instance = instances[i];
            if (!instance.loaded && !instance.failed) setupInstance(i);
            if (!instance.loaded) continue;
            // A part is posed once per device frame for each packet, even when several viewports
            // update it, and its hook update is tied to that pose. The group path applies no
            // visual scale.
            if (instance.posedFrame[fb] != frame) {
                instance.posedFrame[fb] = frame;
                instance.meshMatrices[fb].resize(instance.modelHandle->meshCount());
                poseMeshes(instance, visual ? visual->transform : elMatrix34(), fb);
                if (hook)
                    hook->updateNodes(0, instance.meshMatrices[fb].data(),
                                      instance.meshAlpha[fb].data(),
                                      instance.modelHandle->meshCount());
            }
            appendEntries(i, true, fb, viewport, drawList);
            drawn = true;
        }
        return drawn;
    }

    Instance& instance = instances[0];
    if (!instance.loaded && !instance.failed) setupInstance(0);
    if (!instance.loaded) return false;
    // The single-model path folds the visual's scale into the world matrix before posing.
    if (instance.posedFrame[fb] != frame) {
        instance.posedFrame[fb] = frame;
        elMatrix34 world = visual ? visual->transform : elMatrix34();
        if (visual && (visual->flags & elVisual3d::kScaled))
            world.scaleAxes(visual->scale.x, visual->scale.y, visual->scale.z);
        poseMeshes(instance, world, fb);
    }
    // A visual alpha below 255 overwrites every mesh alpha. alphaFilled restores 255 once when the
    // visual turns opaque again, and leaves the hook's values alone otherwise.
    vectorfast<uint8_t>& alphas = instance.meshAlpha[fb];
    const uint8_t alpha = visual ? visual->alpha : 255;
    if (alpha == 255 && instance.alphaFilled[fb]) {
        std::fill(alphas.begin(), alphas.end(), uint8_t{255});
        instance.alphaFilled[fb] = 0;
    } else if (alpha != 255) {
        std::fill(alphas.begin(), alphas.end(), alpha);
        instance.alphaFilled[fb] = 1;
    }
    // The hook receives the alphas after this frame's fill and is skipped for ground-shadow
    // variants.
    if (!variantFlags[kGroundShadow] && hook)
        hook->updateNodes(0, instance.meshMatrices[fb].data(), alphas.data(),
                          instance.modelHandle->meshCount());
    appendEntries(0, false, fb, viewport, drawList);
    return true;
}

// Posts entries for each visible mesh with non-zero alpha. The depth is the squared eye distance
// to the mesh's origin. Each key packs the class bits, the shader byte at bit 16, the texture
// table slot at bit 8 and the primitive's ordinal in the low byte.
void wsVisual3dContext::appendEntries(uint32_t index, bool cullMeshes, uint32_t fb,
                                      elViewport& viewport, wsDrawList& drawList) {
    Instance& instance = instances[index];
    const wsModel& m = *instance.modelHandle.get();
    const elCamera* camera = viewport.camera.get();
    const elVec3 eye = camera ? camera->position() : elVec3();
    const uint64_t visualOrder = visual ? static_cast<uint64_t>(visual->drawOrder & 0xFF) : 0;
    const vectorfast<uint8_t>& alphas = instance.meshAlpha[fb];
    for (uint32_t i = 0; i < m.meshCount(); ++i) {
        const wsModelMesh& mesh = m.meshes[i];
        if (!m.isMeshVisible(i) || (!alphas.empty() && alphas[i] == 0)) continue;
        const elMatrix34& world = instance.meshMatrices[fb][i];
        // Only group parts are culled here, with the mesh's sphere moved and scaled by its world
        // matrix.
        if (cullMeshes && mesh.cullRadius > 0.0f && camera) {
            elVec3 centre(mesh.cullCentre[0], mesh.cullCentre[1], mesh.cullCentre[2]);
            elMatrix34::transformPoint(centre, world);
            if (isSphereCulled(centre, mesh.cullRadius * largestAxis(world), *camera,
                               viewport.height))
                continue;
        }
        const bool faded = !alphas.empty() && alphas[i] != 255;
        const float distance = elVec3::distanceSquared(eye, world.translation());
        uint32_t ordinal = 0;
        for (const int16_t* entry = m.primitiveList(mesh); *entry != -1; ++entry, ++ordinal) {
            const wsModelPrimitive& primitive = m.primitives[*entry];
            const uint32_t materialIndex = primitive.material();
            const wsModelMaterial& material = m.materials[materialIndex];
            const wsTextureRecord* descriptor = m.materialTexture(materialIndex, 0);
            uint64_t classBits = 0;
            // kByTexture decides from the primitive's top key bit and the first texture's kinds:
            // kindTwo or the top bit gives transparent, kindOne gives alpha-tested, and anything
            // else is opaque.
            switch (material.renderBucket) {
                case kByTexture:
                    if ((primitive.key & 0x80000000u) || (descriptor && descriptor->kindTwo)) {
                        classBits = kTransparentBit;
                    } else if (descriptor && descriptor->kindOne) {
                        classBits = kAlphaTestedBit;
                    } else {
                        classBits = kOpaqueBit;
                    }
                    break;
                case kOpaque: classBits = kOpaqueBit; break;
                case kAlphaTested: classBits = kAlphaTestedBit; break;
                case kTransparent:
                case kClassFive: classBits = kTransparentBit; break;
                case kClassFour: classBits = kClassFourBit; break;
                default: break;
            }
            // A partly faded mesh is drawn as transparent. One that was not transparent already
            // also gets a faded entry further down.
            bool fadedEntry = false;
            if (faded) {
                fadedEntry = !(classBits & kTransparentBit);
                classBits &= ~(kOpaqueBit | kAlphaTestedBit);
                classBits |= kTransparentBit;
            }
            // Negative shader ids load their material textures on every append.
            if (primitive.shaderId < 0)
                loadShaderTextures(static_cast<uint32_t>(primitive.shaderId & kShaderKeyIndexMask));
            const uint32_t shader = static_cast<uint32_t>(primitive.shaderId) & 0xFF;
            const uint64_t textureByte =
                descriptor ? static_cast<uint64_t>(descriptor->tableSlot & 0xFF) : 0;
            uint64_t key = classBits | uint64_t(shader) << 16 | textureByte << 8 | (ordinal & 0xFF);
            const uint64_t sortByte = shaderSortByte(shader) << kSortByteShift;
            // Transparent entries sort by material order, then visual order, then ordinal. For
            // example, 2, 3 and 18 give 8192 + 48 + 2 = 8242. The other classes sort by the
            // shader's sort byte.
            if (classBits & kTransparentBit) {
                const uint64_t order =
                    uint64_t(material.drawOrder & 0xFF) * 4096 + visualOrder * 16 + (ordinal & 15);
                key |= order << kTransparentOrderShift;
            } else {
                key |= sortByte;
            }
            // The viewport's switches for the opaque and the other classes.
            if ((classBits & kOpaqueBit) && !(viewport.flags & elViewportFlag::opaque)) continue;
            if ((classBits & (kTransparentBit | kAlphaTestedBit)) &&
                !(viewport.flags & elViewportFlag::transparent))
                continue;
            // drawPrimitive reads data[0] as the instance, data[1] as the mesh and data[3] as the
            // primitive index.
            wsDrawEntry drawEntry;
            drawEntry.depth = distance;
            drawEntry.context = this;
            drawEntry.data[0] = index;
            drawEntry.data[1] = i;
            drawEntry.data[2] = ordinal;
            drawEntry.data[3] = static_cast<uint32_t>(*entry);
            drawEntry.key = key;
            drawList.push_back(drawEntry);

            // Each extra entry starts from the previous one's key, so bits cleared for one stay
            // cleared for the next.
            uint64_t running = key;
            // The faded entry carries kFadedBit and the sort byte, and has no transparent bit;
            // drawDepth skips it.
            if (fadedEntry) {
                running = (running & ~(kTransparentBit | kSortByteMask)) | sortByte;
                drawEntry.key = running | kFadedBit;
                drawList.push_back(drawEntry);
            }
            // The prepass entry swaps the shader byte for the depth prepass and the opaque bit for
            // kExtraBit.
            if ((running & kOpaqueBit) && shaderWantsPrepass(shader)) {
                running = (running & ~(kShaderMask | kOpaqueBit)) |
                          uint64_t(wsShaderManager::kDepthPrepass) << 16 | kExtraBit;
                drawEntry.key = running;
                drawList.push_back(drawEntry);
            }
            // Class five gets an extra entry with its blend shader and no opaque or transparent
            // bit.
            if (material.renderBucket == kClassFive) {
                running = (running & ~(kShaderMask | kOpaqueBit | kTransparentBit)) |
                          uint64_t(wsShaderManager::kBlendClassFive) << 16 | kExtraBit;
                drawEntry.key = running;
                drawList.push_back(drawEntry);
            }
            // A class-four entry is posted twice, the second time with kClassFourSecondBit in
            // place of kClassFourBit.
            if (running & kClassFourBit) {
                running = (running & ~kClassFourBit) | kClassFourSecondBit;
                drawEntry.key = running;
                drawList.push_back(drawEntry);
            }
        }
    }
}

// Draws one primitive from packet fb's state. It returns early when the instance index is out of
// range, or when the model, the renderer or the device buffers are missing.
void wsVisual3dContext::drawPrimitive(uint32_t fb, wsViewportRenderData& view,
                                      const wsDrawEntry& entry, wsShader* shader, bool depthPass) {
    if (entry.data[0] >= instances.size()) return;
    Instance& instance = instances[entry.data[0]];
    wsModel* m = instance.modelHandle.get();
    wsRenderer* renderer = wsRenderer::get();
    if (!m || !renderer || !m->createDeviceBuffers()) return;
    const uint32_t meshIndex = entry.data[1];
    const wsModelMesh& mesh = m->meshes[meshIndex];
    const wsModelPrimitive& primitive = m->primitives[entry.data[3]];
    const uint32_t materialIndex = primitive.material();
    const wsModelMaterial& material = m->materials[materialIndex];

    elMatrix34 world = instance.meshMatrices[fb][meshIndex];
    // A billboard looks at a point at the eye's x and z but its own height, so it turns only about
    // y.
    if (mesh.flags & wsModelMesh::kBillboard) {
        // Turned about y to face the eye, keeping the mesh's scale.
        const elVec3 scale = world.getScale();
        const elVec3 position = world.translation();
        const elVec3& eye = view.cameraTransform.translation();
        elMatrix34::lookAt(position, elVec3(eye.x, position.y, eye.z), elVec3(0.0f, 1.0f, 0.0f),
                           world);
        // lookAt rebuilds the matrix, so the saved scale is applied again.
        world.scaleAxes(scale.x, scale.y, scale.z);
    }

    // The colour pass binds every slot. The depth pass binds only slot 0, and only for kExtraBit
    // or alpha-tested entries, whose texture alpha can cut pixels.
    const bool bindTextures = !depthPass || (entry.key & (kExtraBit | kAlphaTestedBit));
    const uint32_t boundSlots = depthPass ? 1 : kMaterialSlots;
    for (uint32_t j = 0; j < boundSlots && bindTextures; ++j) {
        const wsTextureRecord* record = m->materialTexture(materialIndex, j);
        pfBaseTexture* texture = record ? record->texture.load() : nullptr;
        // The first stage samples white where the material has no texture.
        if (!texture && j == 0) texture = renderer->blankTexture;
        renderer->setTexture(j, texture);
        // Two address bits per slot, with a set bit meaning clamp. For slot 1, bit 3 controls u
        // and bit 2 controls v, so addressBits 0b1000 clamps u and wraps v.
        const uint32_t u =
            material.addressBits >> (2 * j + 1) & 1 ? pfAddress::clamp : pfAddress::wrap;
        const uint32_t v = material.addressBits >> (2 * j) & 1 ? pfAddress::clamp : pfAddress::wrap;
        renderer->setSamplerAddress(j, u, v);
    }
    // A cull value of 0 culls clockwise faces, 1 culls counter-clockwise faces, and any other
    // value culls none.
    const uint32_t cull = material.cull == 0   ? pfCull::cw
                          : material.cull == 1 ? pfCull::ccw
                                               : pfCull::none;
    renderer->setRenderState(pfRenderState::cullMode, cull);

    // Set before setObject hands this context to the shader.
    drawnBlock_ = shaderCopy[fb].get();
    drawnModel_ = m;
    if (shader) {
        shader->setObject(wsMatrix4From(world), this, &material, static_cast<int32_t>(meshIndex));
        // Without a material animation node the mesh alpha goes through directly; with one, the
        // texture transform and the layer value are sampled at the packet's times.
        if (!depthPass) {
            const float alpha = static_cast<float>(instance.meshAlpha[fb][meshIndex]) / 255.0f;
            const wsAnimation* animation = m->animation.isLoaded() ? m->animation.get() : nullptr;
            if (material.animationNode == -1 || !animation) {
                shader->setFloat(alpha);
            } else {
                shader->setTextureTransform(animation, material.animationNode,
                                            instance.textureAnimTime[fb]);
                shader->setLayerFloat(animation, material.animationNode,
                                      instance.materialAnimTime[fb], alpha);
            }
        }
        // Skin matrices are passed as the group's slice of the packet palette; a skin index
        // outside the layout binds none.
        const int32_t skin = mesh.skinGroup;
        if (skin >= 0 && static_cast<size_t>(skin) < instance.skinStarts.size()) {
            shader->setSkinMatrices(
                instance.bonePalettes[fb].data() + instance.skinStarts[static_cast<size_t>(skin)],
                static_cast<uint32_t>(instance.skinBoneCounts[static_cast<size_t>(skin)]), skin,
                this);
        }
    }
    renderer->bindGeometry(m->vertexBuffers[primitive.stream], primitive.stride, m->indexBuffer,
                           static_cast<int32_t>(primitive.declaration));
    // Triangle lists, so the triangle count is the index count divided by 3.
    renderer->device->drawIndexedPrimitive(pfPrimitiveType::triangleList, 0, primitive.firstVertex,
                                           primitive.vertexCount, primitive.firstIndex,
                                           primitive.indexCount / 3);
    // Any context with more than one instance counts its draws as PVS draws.
    renderer->countDraw(instances.size() > 1 ? wsRenderer::kDrawPvs : wsRenderer::kDrawModels,
                        primitive.indexCount / 3);
    if (shader) shader->end();
}

// Colour pass: the shader comes from the entry's shader id, and a missing manager or shader still
// draws the geometry.
void wsVisual3dContext::draw(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry) {
    wsShaderManager* manager = wsShaderManager::get();
    wsShader* shader = manager ? manager->getShader(entry.shaderId()) : nullptr;
    drawPrimitive(fb, view, entry, shader, false);
}

// The depth pass uses the shader it is given in place of the entry's own.
void wsVisual3dContext::drawDepth(uint32_t fb, wsViewportRenderData& view, const wsDrawEntry& entry,
                                  wsShader* shader) {
    // A faded entry keeps the depth of the mesh it fades out of the depth pass.
    if (entry.key & kFadedBit) return;
    drawPrimitive(fb, view, entry, shader, true);
}
