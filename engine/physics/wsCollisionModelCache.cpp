/*
 * Keeps one slot per model name, indexed by token id plus one, each holding the name, the model
 * and a use count. acquire grows the slot array on demand and makes and loads a model only for an
 * empty slot. release lowers the count of the model's own slot, and purge drops the models and
 * names whose count has reached zero.
 */
#include "engine/physics/wsCollisionModelCache.h"

#include <new>

wsCollisionModelCache& wsCollisionModelCache::instance() {
    static wsCollisionModelCache cache;
    return cache;
}

elSSP<wsCollisionModel> wsCollisionModelCache::acquire(const elModelResource& name) {
    const size_t index = slotOf(name);
    // For example, token id 4 gives index 5, which needs six slots.
    if (index >= slots_.size()) slots_.resize(index + 1);
    Slot& slot = slots_[index];
    if (!slot.model) {
        auto* model = new (std::nothrow) wsCollisionModel(name);
        if (model == nullptr) return elSSP<wsCollisionModel>();
        slot.model = model;
        slot.name = name;
        model->load(name.getString());
    }
    ++slot.uses;
    return slot.model;
}

void wsCollisionModelCache::release(elSSP<wsCollisionModel>& model) {
    if (!model) return;
    const size_t index = slotOf(model->name());
    // The count goes down only when the slot still holds this very model and has uses, so it never
    // drops below zero.
    if (index < slots_.size() && slots_[index].model == model && slots_[index].uses > 0) {
        --slots_[index].uses;
    }
    model.release();
}

void wsCollisionModelCache::purge() {
    for (Slot& slot : slots_) {
        if (slot.model && slot.uses == 0) {
            slot.model.release();
            slot.name.release();
        }
    }
}

int32_t wsCollisionModelCache::useCount(const elModelResource& name) const {
    const size_t index = slotOf(name);
    return index < slots_.size() ? slots_[index].uses : 0;
}

wsCollisionModel* wsCollisionModelCache::cached(const elModelResource& name) const {
    const size_t index = slotOf(name);
    return index < slots_.size() ? slots_[index].model.get() : nullptr;
}
