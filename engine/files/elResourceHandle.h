#pragma once

#include "engine/core/elSSP.h"
#include "engine/files/elResourceManager.h"

// A counted reference to a cached resource that also stands for one use of its slot in the
// kind's manager: taking a resource adds a use, letting go gives it back. A copy is one more use
// of the same resource; assigning another resource gives back the old use first. Game thread
// only.
template <class InstanceT, class TokenT>
class elResourceHandle {
public:
    using Manager = elResourceManager<InstanceT, TokenT>;

    elResourceHandle() = default;
    // One use of the name's resource, acquired from its manager.
    elResourceHandle(const TokenT& name, bool asynchronous)
        : instance_(Manager::instance().acquire(name, asynchronous)) {}
    elResourceHandle(const elResourceHandle& other) { take(other); }
    elResourceHandle(elResourceHandle&& other) noexcept = default;
    ~elResourceHandle() { release(); }

    elResourceHandle& operator=(const elResourceHandle& other) {
        if (other.instance_ != instance_) {
            release();
            take(other);
        }
        return *this;
    }
    elResourceHandle& operator=(elResourceHandle&& other) noexcept {
        if (this != &other) {
            release();
            instance_ = std::move(other.instance_);
        }
        return *this;
    }

    // Gives the use back and drops the reference.
    void release() {
        if (!instance_) return;
        Manager::instance().release(instance_->name);
        instance_.release();
    }

    InstanceT* get() const { return instance_.get(); }
    InstanceT* operator->() const { return instance_.get(); }
    explicit operator bool() const { return static_cast<bool>(instance_); }
    // The handle is set and its resource has loaded.
    bool isLoaded() const { return instance_ && instance_->loaded != 0; }

private:
    void take(const elResourceHandle& other) {
        if (other.instance_) instance_ = Manager::instance().acquire(other.instance_->name, true);
    }

    elSSP<InstanceT> instance_;
};
