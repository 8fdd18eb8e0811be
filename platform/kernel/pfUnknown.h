#pragma once

#include <atomic>
#include <cstdint>

// Base of every graphics object: counted references in the manner the engine's code expects.
// The owner's references are counted by addRef and release (release returns how many remain);
// the device's own references (an object bound to the device, a surface held by its device)
// are counted apart, so an object released while bound lives on until it is unbound, and the
// counts the owner sees are never raised by a binding. An object is destroyed when both counts
// are 0. Counts may change on any thread.
class pfUnknown {
public:
    pfUnknown() = default;
    pfUnknown(const pfUnknown&) = delete;
    pfUnknown& operator=(const pfUnknown&) = delete;

    virtual uint32_t addRef();
    virtual uint32_t release();

    // The device's references.
    virtual void holdInternal();
    virtual void releaseInternal();

    // References held by the owner (not the device).
    uint32_t ownerReferences() const;

protected:
    virtual ~pfUnknown() = default;
    // Called once when both counts reach 0.
    virtual void destroy() { delete this; }

private:
    // Owner references in the high 32 bits, the device's in the low 32, so that one atomic
    // operation decides whether the object dies.
    std::atomic<uint64_t> counts_{uint64_t(1) << 32};
};

// Releases an object and clears the pointer; nothing when it is null.
template <typename T>
inline void pfSafeRelease(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
}
