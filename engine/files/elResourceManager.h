#pragma once

#include <cstdint>
#include <new>

#include "engine/core/elSSP.h"
#include "engine/core/vectorfast.h"

// The resources of one kind, one use-counted slot per name, indexed by the name token's id + 1
// (slot 0 belongs to the id -1 and never holds a resource). The first use of a name creates its
// instance (InstanceT::create, given the asynchronous flag when the kind takes one) and, unless
// the request is asynchronous, loads it; an instance nobody uses stays loaded in its slot until
// the manager is purged. Game thread only; nothing locks.
template <class InstanceT, class TokenT>
class elResourceManager {
public:
    struct Slot {
        int32_t useCount = 0;
        TokenT name;
        elSSP<InstanceT> instance;
    };

    // The kind's manager, made on first use and kept for the whole run.
    static elResourceManager& instance() {
        static elResourceManager* const manager = new elResourceManager();
        return *manager;
    }

    void reserve(uint32_t slots) { slots_.reserve(slots); }

    // A holder of the name's instance, counted as one use; null for an invalid name. A new
    // instance is created on the slot's first use. A synchronous request loads an instance that
    // is not loaded yet; an asynchronous one returns at once and the instance loads through the
    // file manager's load queue.
    elSSP<InstanceT> acquire(const TokenT& name, bool asynchronous = false) {
        const size_t index = static_cast<size_t>(name.getId() + 1);
        if (index >= slots_.size() || !slots_[index].name.isValid()) {
            if (index >= slots_.size()) slots_.resize(index + 1);
            slots_[index].name = name;
        }
        if (!name.isValid()) return {};
        if (slots_[index].useCount++ == 0) {
            if (!slots_[index].instance) {
                // Creating may acquire other resources of this kind: no slot reference is kept
                // across it.
                const TokenT slotName = slots_[index].name;
                elSSP<InstanceT> created = create(slotName, asynchronous);
                Slot& slot = slots_[index];
                slot.instance = created;
                if (slot.instance) {
                    slot.instance->name = slot.name;
                    if (!asynchronous) slot.instance->ensureLoaded();
                }
            }
            if (slots_[index].instance) slots_[index].instance->onUsed();
        }
        elSSP<InstanceT> held = slots_[index].instance;
        if (held && held->loaded == 0 && !asynchronous) held->ensureLoaded();
        return held;
    }

    // Gives one use of the name back; the instance stays in its slot.
    void release(const TokenT& name) {
        const size_t index = static_cast<size_t>(name.getId() + 1);
        if (index >= slots_.size() || slots_[index].useCount <= 0) return;
        if (--slots_[index].useCount == 0 && slots_[index].instance) {
            slots_[index].instance->onUnused();
        }
    }

    // Lets go of every instance nobody uses; the names keep their slots.
    void purgeUnused() {
        for (Slot& slot : slots_) {
            if (slot.instance && slot.useCount == 0) slot.instance.release();
        }
    }

    // Lets go of the slot's instance when nobody uses it; when the slot then holds none, its
    // name is released too and the result is true.
    bool purgeEntry(int32_t index) {
        if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return false;
        Slot& slot = slots_[static_cast<size_t>(index)];
        if (slot.instance && slot.useCount == 0) slot.instance.release();
        if (slot.instance) return false;
        slot.name.release();
        return true;
    }

    // purgeEntry on every slot.
    void purge() {
        for (size_t index = 0; index < slots_.size(); ++index) {
            purgeEntry(static_cast<int32_t>(index));
        }
    }

    // Empties every slot whatever its use count, at the end of the run. The manager lets go of
    // its own reference only: an instance that something else still holds lives on until that
    // holder lets go, instead of being destroyed under it. Uses given back later are ignored.
    void forceFree() {
        for (Slot& slot : slots_) {
            slot.instance.release();
            slot.name.release();
            slot.useCount = 0;
        }
        vectorfast<Slot>().swap(slots_);
    }

    size_t slotCount() const { return slots_.size(); }
    // The slot of a name, or null when it has none.
    const Slot* findSlot(const TokenT& name) const {
        const size_t index = static_cast<size_t>(name.getId() + 1);
        return index < slots_.size() ? &slots_[index] : nullptr;
    }
    // Every slot in index order, for walks over the cached instances.
    const vectorfast<Slot>& slots() const { return slots_; }

private:
    elResourceManager() = default;

    static elSSP<InstanceT> create(const TokenT& name, bool asynchronous) {
        if constexpr (requires { InstanceT::create(name, asynchronous); }) {
            return InstanceT::create(name, asynchronous);
        } else {
            return InstanceT::create(name);
        }
    }

    vectorfast<Slot> slots_;
};
