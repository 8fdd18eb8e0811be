#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/vectorfast.h"
#include "engine/physics/wsCollisionModel.h"

// The collision models in use, shared by name: one slot per model name (slot = token id + 1)
// with a use count, the name and the model. A model is made and loaded the first time its name
// is acquired, and stays in its slot (also when its load failed) until a purge finds it unused.
// Process-wide, made on first use; game thread only.
class wsCollisionModelCache {
public:
    static wsCollisionModelCache& instance();

    // Room for that many slots.
    void reserve(size_t slots) { slots_.reserve(slots); }
    // One more use of the name's model, loading it on the first use of an empty slot. Null only
    // when the model's memory is not there.
    elSSP<wsCollisionModel> acquire(const elModelResource& name);
    // One use less of the model's slot; the holder lets go of the model.
    void release(elSSP<wsCollisionModel>& model);
    // Every slot whose model has no use left drops its model and its name.
    void purge();

    // The use count of the name's slot (0 when it has none).
    int32_t useCount(const elModelResource& name) const;
    // The model in the name's slot, or null.
    wsCollisionModel* cached(const elModelResource& name) const;

private:
    struct Slot {
        int32_t uses = 0;
        elModelResource name;
        elSSP<wsCollisionModel> model;
    };

    static size_t slotOf(const elModelResource& name) {
        return static_cast<size_t>(name.getId() + 1);
    }

    vectorfast<Slot> slots_;
};
