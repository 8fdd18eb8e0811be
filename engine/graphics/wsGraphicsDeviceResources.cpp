// The graphics device's resource operations: thin layers over the scene resource caches (texture
// sets, animations, models and model groups). Game thread only; purges first make sure that no
// frame in flight refers to what they free.
#include <cmath>
#include <cstring>

#include "engine/core/elTokenTable.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsAnimationSampling.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPVS.h"

namespace {

// Converts between frames and seconds. getAnimationInfo rounds a length to frames (2.5 s gives 75)
// and sampleAnimation divides a frame by it (frame 45 is 1.5 s).
constexpr float kFramesPerSecond = 30.0f;

// The cache slot of a token: its id + 1.
template <class Token>
int32_t slotOf(const Token& token) {
    return token.getId() + 1;
}

// Empties the texture-set slot of a path; true when nothing of that name is cached.
bool purgeTextureSetByName(const std::string& path) {
    elTokenTable& table = elTextureResource::getTable();
    // The path is normalised before the lookup, so different spellings of one path find the same
    // token; -1 means the table has no such name.
    const int32_t id = table.find(table.normalise(path.c_str()).c_str());
    wsTextureSetCache& cache = wsTextureSetCache::instance();
    // A known name whose slot lies past the cache's slot count has nothing cached: id 9 is slot
    // 10, and with 10 slots that is out of range, so the answer is true without a purge.
    if (id == -1 || static_cast<size_t>(id + 1) >= cache.slotCount()) return true;
    return cache.purgeEntry(id + 1);
}

}  // namespace

std::string wsGraphicsDevice::texturePackPath(const elTextureResource& set) {
    return std::string("graphics/") + set.getString() + "/batchTextures.brres";
}

void wsGraphicsDevice::loadModel(const elModelResource& model, uint8_t asynchronous) {
    // A model with a loaded group loads the group's parts instead of itself; otherwise the
    // temporary handle's construction is the whole load request.
    if (loadGroupModels(model)) return;
    wsModelHandle(model, asynchronous != 0);
}

bool wsGraphicsDevice::isModelLoaded(const elModelResource& model) {
    const wsModelCache::Slot* slot = wsModelCache::instance().findSlot(model);
    // A model with no slot, or a slot with no valid name, answers false before any handle is
    // built.
    if (!slot || !slot->name.isValid()) return false;
    return wsModelHandle(model, true).isLoaded();
}

void wsGraphicsDevice::unloadModelGroup(const elModelResource& model, uint8_t alsoTextures) {
    // The same bracket wraps every purge here: asynchronous work paused, then purging_ held at 1
    // until the caches are done.
    pauseAsync();
    purging_ = 1;
    {
        // The block ends the group handle's life before the group's own entries are purged below.
        wsPVSHandle group(model, false);
        if (group.isLoaded()) {
            for (const elModelResource& part : group->parts) {
                // Parts with invalid tokens are skipped.
                if (part.isValid()) wsModelCache::instance().purgeEntry(slotOf(part));
            }
        }
    }
    // One slot number serves both the model cache and the group cache.
    wsModelCache::instance().purgeEntry(slotOf(model));
    wsPVSCache::instance().purgeEntry(slotOf(model));
    if (alsoTextures) {
        const std::string text = model.getString();
        // The texture pack sits beside the model's directory: "cars/red/body" gives
        // "graphics/cars/red/textures/batchTextures.brres"; a name without a slash gives
        // "graphics//textures/batchTextures.brres". The purge result is ignored.
        const size_t slash = text.rfind('/');
        const std::string directory = slash == std::string::npos ? "" : text.substr(0, slash);
        purgeTextureSetByName("graphics/" + directory + "/textures/batchTextures.brres");
    }
    purging_ = 0;
}

void wsGraphicsDevice::purgeModels(uint8_t alsoTextures) {
    pauseAsync();
    purging_ = 1;
    // Models go before groups; texture sets go last and only when asked for.
    wsModelCache::instance().purge();
    wsPVSCache::instance().purge();
    if (alsoTextures) wsTextureSetCache::instance().purge();
    purging_ = 0;
}

bool wsGraphicsDevice::loadGroupModels(const elModelResource& model) {
    wsPVSHandle group(model, false);
    if (!group.isLoaded()) return false;
    // Each part is requested synchronously; the result is true once the group is loaded, whatever
    // its parts do.
    for (const elModelResource& part : group->parts) wsModelHandle(part, false);
    return true;
}

bool wsGraphicsDevice::getModelBounds(const elModelResource& model, elVec3& size, elVec3& centre,
                                      uint8_t sync) {
    // A sync of 0 makes the handle asynchronous, so the answer can be false until the load
    // finishes.
    wsModelHandle handle(model, sync == 0);
    if (!handle.isLoaded()) return false;
    const wsModelHeader& header = *handle->header;
    size = elVec3(header.boundsSize[0], header.boundsSize[1], header.boundsSize[2]);
    centre = elVec3(header.boundsCentre[0], header.boundsCentre[1], header.boundsCentre[2]);
    return true;
}

bool wsGraphicsDevice::findModelMesh(const elModelResource& model, const char* mesh,
                                     elVec3& position, elVec3& first, elVec3& second,
                                     uint8_t sync) {
    wsModelHandle handle(model, sync == 0);
    // findMesh runs only on a loaded model.
    return handle.isLoaded() && handle->findMesh(mesh, position, first, second);
}

float wsGraphicsDevice::getModelAnimationLength(const elModelResource& model) {
    wsModelHandle handle(model, false);
    // 0 when either the model or its animation is not loaded.
    if (!handle.isLoaded() || !handle->animation.isLoaded()) return 0.0f;
    return handle->animation->getLength();
}

void wsGraphicsDevice::appendMeshes(const wsModel& model, int32_t modelIndex,
                                    vectorfast<wsModelMeshRecord>& list) {
    for (uint32_t i = 0; i < model.meshCount(); ++i) {
        const wsModelMesh& mesh = model.meshes[i];
        wsModelMeshRecord record;
        // The fixed name buffer may be full with no terminator; strnlen keeps the length within
        // the buffer.
        record.name.assign(mesh.name, strnlen(mesh.name, sizeof mesh.name));
        record.transform = mesh.localTransform();
        // The part's index in its group, or -1 for a lone model from listModelMeshes.
        record.modelIndex = modelIndex;
        record.meshIndex = record.meshIndexAgain = static_cast<int32_t>(i);
        record.flags = mesh.flags;
        list.push_back(record);
    }
}

void wsGraphicsDevice::listModelGroupMeshes(const elModelResource& group,
                                            vectorfast<wsModelMeshRecord>& list) {
    // Emptied first, so every failure leaves an empty list.
    list.clear();
    wsPVSHandle set(group, false);
    if (!set.isLoaded()) return;
    for (size_t i = 0; i < set->parts.size(); ++i) {
        wsModelHandle model(set->parts[i], false);
        // Parts that are not loaded add no records but still use up their index, so a record's
        // modelIndex stays the index into parts that setGroupMeshVisible takes.
        if (model.isLoaded()) appendMeshes(*model.get(), static_cast<int32_t>(i), list);
    }
}

void wsGraphicsDevice::listModelMeshes(const elModelResource& model,
                                       vectorfast<wsModelMeshRecord>& list) {
    list.clear();
    wsModelHandle handle(model, false);
    if (handle.isLoaded()) appendMeshes(*handle.get(), -1, list);
}

void wsGraphicsDevice::setGroupMeshVisible(const elModelResource& group, int32_t modelIndex,
                                           uint32_t mesh, uint8_t visible) {
    wsPVSHandle set(group, false);
    // Negative or out-of-range indices do nothing: with 3 parts, index 3 returns here.
    if (!set.isLoaded() || modelIndex < 0 || static_cast<size_t>(modelIndex) >= set->parts.size())
        return;
    wsModelHandle model(set->parts[static_cast<size_t>(modelIndex)], false);
    if (model.isLoaded()) model->setMeshVisible(mesh, visible != 0);
}

void wsGraphicsDevice::loadTextureSet(const elTextureResource& set, uint8_t asynchronous) {
    // The set's name becomes its pack path, "graphics/<name>/batchTextures.brres", under a new
    // token.
    wsTextureSetHandle(elTextureResource(texturePackPath(set).c_str()), asynchronous != 0);
}

void wsGraphicsDevice::unloadTextureSet(const elTextureResource& set) {
    pauseAsync();
    purging_ = 1;
    purgeTextureSetByName(texturePackPath(set));
    purging_ = 0;
}

void wsGraphicsDevice::holdTextureSet(const elTextureResource& set) {
    wsTextureSetHandle handle(elTextureResource(texturePackPath(set).c_str()), false);
    // Only a loaded set is held; each call adds one more handle, even for a set already held,
    // until releaseHeldTextureSets drops them all.
    if (handle.isLoaded()) heldTextureSets_.push_back(handle);
}

void wsGraphicsDevice::releaseHeldTextureSets() { heldTextureSets_.clear(); }

bool wsGraphicsDevice::getTextureSize(const elTextureResource& set, const char* texture,
                                      float& width, float& height) {
    // Names under "movies/" never report a size here.
    if (std::strncmp(set.getString(), "movies/", 7) == 0) return false;
    wsTextureSetHandle handle(elTextureResource(texturePackPath(set).c_str()), false);
    if (!handle.isLoaded()) return false;
    wsTextureRecord* record =
        texture && texture[0] ? handle->findTexture(texture) : handle->getTexture(0);
    if (!record) return false;
    // width and height are written only on success.
    width = record->width;
    height = record->height;
    return true;
}

void wsGraphicsDevice::loadAnimation(const elAnimationResource& animation, uint8_t asynchronous) {
    wsAnimationHandle(animation, asynchronous != 0);
}

void wsGraphicsDevice::unloadAnimation(const elAnimationResource& animation) {
    pauseAsync();
    purging_ = 1;
    // An invalid token purges nothing, though asynchronous work has already been paused.
    if (animation.isValid()) wsAnimationCache::instance().purgeEntry(slotOf(animation));
    purging_ = 0;
}

void wsGraphicsDevice::purgeAnimations() {
    pauseAsync();
    purging_ = 1;
    wsAnimationCache::instance().purge();
    purging_ = 0;
}

bool wsGraphicsDevice::getAnimationInfo(const elAnimationResource& animation, int32_t& frames,
                                        float& duration, vectorfast<std::string>* names,
                                        uint8_t sync) {
    wsAnimationHandle handle(animation, sync == 0);
    if (!handle.isLoaded()) return false;
    duration = handle->getLength();
    // Rounded to the nearest frame: 1.01 s is 30.3 frames, plus 0.5 gives 30.8, floored to 30.
    frames = static_cast<int32_t>(std::floor(duration * kFramesPerSecond + 0.5f));
    if (names) {
        names->clear();
        // Names come in channel order, replacing what the list held.
        names->reserve(static_cast<size_t>(handle->channelCount()));
        for (int32_t i = 0; i < handle->channelCount(); ++i)
            names->push_back(handle->channelName(i));
    }
    return true;
}

void wsGraphicsDevice::setModelsMipBias(const char* material, float bias) {
    // Only slots with a live instance get the bias; a model instanced after this call does not
    // receive it.
    for (const wsModelCache::Slot& slot : wsModelCache::instance().slots()) {
        if (slot.instance) slot.instance->setMaterialMipBias(material, bias);
    }
}

bool wsGraphicsDevice::sampleAnimation(const elAnimationResource& animation, int32_t channel,
                                       float frame, uint8_t loop, elMatrix34& pose) {
    wsAnimationHandle handle(animation, false);
    if (!handle.isLoaded()) return false;
    ::sampleAnimation(channel, *handle.get(), frame / kFramesPerSecond, loop != 0, nullptr, pose);
    return true;
}

// The index is ignored: each index yields the same single cache, as in the two getters below.
elGraphicsDevice::ModelCache* wsGraphicsDevice::getModelCache(int32_t) {
    return &wsModelCache::instance();
}

elGraphicsDevice::TextureSetCache* wsGraphicsDevice::getTextureSetCache(int32_t) {
    return &wsTextureSetCache::instance();
}

elGraphicsDevice::AnimationCache* wsGraphicsDevice::getAnimationCache(int32_t) {
    return &wsAnimationCache::instance();
}

// Only makes sure the singleton exists; the result is always null, as in the two below.
void* wsGraphicsDevice::touchModelCache() {
    wsModelCache::instance();
    return nullptr;
}

void* wsGraphicsDevice::touchTextureSetCache() {
    wsTextureSetCache::instance();
    return nullptr;
}

void* wsGraphicsDevice::touchAnimationCache() {
    wsAnimationCache::instance();
    return nullptr;
}
