#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPVS.h"
#include "engine/scene/wsTextureSet.h"
#include "tests/fuzz/nullDevice.h"
#include "tests/support/memoryFileManager.h"

// The renderer the scene resources hand their textures and buffers to, on the null device, made
// once for the whole run. renderPass is the render thread's pass over the texture queue.
inline wsRenderer& fuzzRenderer() {
    static wsRenderer* renderer = [] {
        auto* made = new wsRenderer();
        made->device = fuzzNullDevice();
        made->textureQueue.attach(made->device);
        return made;
    }();
    return *renderer;
}

inline void renderPass() { fuzzRenderer().textureQueue.processTextureQueue(); }

// Resources of one input must not meet those of the next: the caches forget everything.
inline void purgeSceneCaches() {
    wsModelCache::instance().purge();
    wsPVSCache::instance().purge();
    wsAnimationCache::instance().purge();
    wsTextureSetCache::instance().purge();
}

// Files in memory whose queued reads finish at once (delivering what the file holds) and whose
// load queue runs as the file manager's does: every queued resource updated each pump, one
// started once nothing is current.
class QueuedMemoryFileManager : public MemoryFileManager {
public:
    int32_t queueRead(elFile* file, void* destination, int32_t count, bool) override {
        const int32_t got = count > 0 ? file->read(destination, count) : 0;
        results_.emplace_back(nextId_, got == count ? elReadResult::done : elReadResult::shortRead);
        return nextId_++;
    }
    int32_t pollRead(int32_t id) override {
        for (auto it = results_.begin(); it != results_.end(); ++it) {
            if (it->first == id) {
                const int32_t result = it->second;
                results_.erase(it);
                return result;
            }
        }
        return elReadResult::inFlight;
    }
    bool cancelRead(int32_t id, bool) override {
        pollRead(id);
        return true;
    }
    void addToLoadQueue(elResourceFileInstanceBase* resource) override {
        queue_.push_back(resource);
    }
    void removeFromLoadQueue(elResourceFileInstanceBase* resource) override {
        if (current_ == resource) current_ = nullptr;
        if (priority_ == resource) priority_ = nullptr;
        for (auto& entry : queue_) {
            if (entry == resource) entry = nullptr;
        }
    }
    void pumpLoadQueue() override {
        for (size_t i = 0; i < queue_.size(); ++i) {
            if (queue_[i]) queue_[i]->updateLoad();
        }
        std::erase(queue_, nullptr);
        if (priority_) {
            std::erase(queue_, priority_);
            queue_.insert(queue_.begin(), priority_);
            priority_ = nullptr;
        }
        if (!current_ && !queue_.empty()) {
            current_ = queue_.front();
            current_->startLoad();
        }
    }
    void setCurrentResource(elResourceFileInstanceBase* resource) override { current_ = resource; }
    void setPriorityResource(elResourceFileInstanceBase* resource) override {
        priority_ = resource;
    }
    elResourceFileInstanceBase* getCurrentResource() override { return current_; }
    bool idle() const { return queue_.empty(); }

private:
    std::vector<std::pair<int32_t, int32_t>> results_;
    std::vector<elResourceFileInstanceBase*> queue_;
    elResourceFileInstanceBase* current_ = nullptr;
    elResourceFileInstanceBase* priority_ = nullptr;
    int32_t nextId_ = 1;
};

// Frames of queued loading until the queue is empty, at most limit of them.
inline void pumpUntilIdle(QueuedMemoryFileManager& files, int limit) {
    for (int frame = 0; frame < limit && !files.idle(); ++frame) {
        files.pumpLoadQueue();
        renderPass();
    }
}

// Everything the scene reads of a loaded model: its device buffers made, meshes, their primitive
// lists and primitives, materials and their textures, skin groups, mesh lookups and a material's
// mip bias.
inline void walkModel(wsModel& model) {
    if (!model.loaded) return;
    model.createDeviceBuffers();
    const wsModelHeader& header = *model.header;
    for (uint32_t m = 0; m < header.meshCount; ++m) {
        const wsModelMesh& mesh = model.meshes[m];
        model.isMeshVisible(m);
        for (const int16_t* entry = model.primitiveList(mesh); *entry != -1; ++entry) {
            const wsModelPrimitive& primitive = model.primitives[*entry];
            for (uint32_t slot = 0; slot < wsModelMaterial::kTextureSlots; ++slot)
                model.materialTexture(primitive.material(), slot);
        }
        // The posing walk up the parents ends: a cycle was refused at load.
        uint32_t depth = 0;
        for (int32_t parent = mesh.parent; parent != -1; parent = model.meshes[parent].parent)
            ++depth;
        if (depth >= header.meshCount) __builtin_trap();
        const uint32_t bones = model.skinBoneCount(mesh.skinGroup);
        for (uint32_t bone = 0; bone < bones; ++bone) {
            model.skinBoneMesh(mesh.skinGroup, bone);
            model.skinInverseBinds(mesh.skinGroup)[bone].getScale();
        }
        elVec3 position, first, second;
        model.findMesh(std::string(mesh.name, strnlen(mesh.name, sizeof mesh.name)).c_str(),
                       position, first, second);
    }
    const wsModelMaterial& material = model.materials[0];
    model.setMaterialMipBias(std::string(material.name, strnlen(material.name, 64)).c_str(), 1.0f);
}

inline std::string bytesOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
